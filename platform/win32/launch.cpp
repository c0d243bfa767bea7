// Starting a held program on Windows: CreateProcessW with the command line the program
// would type, in the current folder, inheriting no handles, its handles closed at once so
// that nothing waits for it. The held handle denies writing, renaming and deleting until
// CreateProcessW has returned, by which time the new process has the file open itself.
#include "platform/held_program.h"
#include "platform/process.h"
#include "platform/step_hook.h"

#include "platform/win32/windows_api.h"

namespace host {

bool StartHeldProgram(HeldProgram& program, const std::string& parameters) {
    AtStep(steps::kProgramStart, program.path);
    Handle held = std::move(program.handle);
    std::vector<std::string> tokens = SplitCommandLine(CommandLineFor(program.path, ""));
    if (!held || tokens.empty() || tokens[0].empty()) return false;
    // The system opens the file by its name; a host that let the name change in spite of
    // the handle's share mode is caught here.
    HeldProgram check{std::move(held), program.path};
    if (!NameNamesHeld(check)) return false;
    // The file name and the command line in UTF-16; the line writable, as CreateProcessW
    // may change it.
    std::wstring file, line;
    if (!ToWide(tokens[0], file) || !ToWide(CommandLineFor(program.path, parameters), line))
        return false;
    ::STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::PROCESS_INFORMATION started{};
    if (!::CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &started))
        return false;
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return true;
}

} // namespace host
