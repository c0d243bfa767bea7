// Starting another program on Windows: CreateProcessA with the command line the program
// would type, in the current folder, inheriting no handles, its handles closed at once so
// that nothing waits for it. A file the system cannot start goes to the shell's "open"
// action (ShellExecuteA) in the file's own folder, with the same parameters.
#include "platform/process.h"

#include "platform/win32/windows_api.h"

#include <shellapi.h>

namespace host {

bool LaunchProgram(const std::string& file, const std::string& parameters) {
    std::vector<std::string> tokens = SplitCommandLine(CommandLineFor(file, ""));
    if (tokens.empty() || tokens[0].empty()) return false;
    const std::string& program = tokens[0];
    std::string line = CommandLineFor(file, parameters);

    ::STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ::PROCESS_INFORMATION started{};
    if (::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &started)) {
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
        return true;
    }

    // A missing file, or a folder, is not handed to the shell.
    ::DWORD attributes = ::GetFileAttributesA(program.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    size_t cut = program.find_last_of("\\/:");
    std::string folder = cut == std::string::npos ? std::string() : program.substr(0, cut + 1);
    ::HINSTANCE result = ::ShellExecuteA(nullptr, "open", program.c_str(),
                                         parameters.empty() ? nullptr : parameters.c_str(),
                                         folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
    // A value above 32 is success, by the function's own rule.
    return reinterpret_cast<std::uintptr_t>(result) > 32;
}

} // namespace host
