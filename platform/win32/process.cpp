// Process and environment services on Windows, all through the "W" calls: the parameters
// from the command line in UTF-16, the environment through GetEnvironmentVariableW (whose
// names ignore letter case by nature), the running executable through GetModuleFileNameW.
#include "platform/process.h"

#include "platform/win32/windows_api.h"

#include <shellapi.h>

namespace host {

namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}

// The process's own parameters from its UTF-16 command line, the program's path first;
// empty when they cannot be had.
std::vector<std::wstring> WideArguments() {
    int count = 0;
    ::LPWSTR* list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!list) return {};
    std::vector<std::wstring> args(list, list + count);
    ::LocalFree(list);
    return args;
}

// What the C runtime made of a UTF-16 parameter for argv: its form in the ANSI code page.
std::string AnsiForm(const std::wstring& wide) {
    const int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), out.data(), n, nullptr,
                              nullptr);
    return out;
}

} // namespace

std::string GetEnv(std::string_view name) {
    std::wstring key;
    if (name.empty() || !ToWide(name, key)) return {};
    std::wstring value(256, L'\0');
    for (;;) {
        ::DWORD n = ::GetEnvironmentVariableW(key.c_str(), value.data(), ::DWORD(value.size()));
        if (n == 0) return {};
        if (n < value.size()) {
            value.resize(n);
            std::string out;
            return FromWide(value, out) ? out : std::string();
        }
        value.resize(n); // n is the room needed, the end zero included
    }
}

// The entry point's argv is the C runtime's: the command line in the ANSI code page, where a
// name without a form there has lost characters already. When argv is the process's own,
// its parameters are taken again from the UTF-16 command line, whole; any other list (a
// test's) is taken as given, as UTF-8.
void SetProgramArguments(int argc, char** argv) {
    auto& args = Arguments();
    args.clear();
    const std::vector<std::wstring> wide = WideArguments();
    bool own = argc > 0 && size_t(argc) == wide.size();
    for (int i = 0; own && i < argc; ++i)
        own = argv[i] && AnsiForm(wide[size_t(i)]) == argv[i];
    for (int i = 1; i < argc; ++i) {
        std::string parameter;
        if (!own || !FromWide(wide[size_t(i)], parameter)) parameter = argv[i] ? argv[i] : "";
        args.push_back(std::move(parameter));
    }
}

int ProgramParameterCount() {
    return int(Arguments().size());
}

std::string ProgramParameter(int index) {
    const auto& args = Arguments();
    if (index < 0 || size_t(index) >= args.size()) return {};
    return args[index];
}

std::string ParameterPath(const std::string& parameter) {
    std::wstring wide;
    if (parameter.empty() || !ToWide(parameter, wide)) return parameter;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        ::DWORD n = ::GetFullPathNameW(wide.c_str(), ::DWORD(full.size()), full.data(), nullptr);
        if (n == 0) return parameter;
        if (n < full.size()) {
            full.resize(n);
            std::string out;
            return FromWide(full, out) ? out : parameter;
        }
        full.resize(n); // n is the room needed, the end zero included
    }
}

std::string ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        ::DWORD n = ::GetModuleFileNameW(nullptr, path.data(), ::DWORD(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            std::string out;
            return FromWide(path, out) ? out : std::string();
        }
        path.resize(path.size() * 2); // cut short: a longer buffer
    }
}

} // namespace host
