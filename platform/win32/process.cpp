// Process and environment services on Windows: parameters as the runtime hands them over
// (already in the ANSI code page), the environment through GetEnvironmentVariableA (whose
// names ignore letter case by nature), the running executable through GetModuleFileNameA.
#include "platform/process.h"

#include "platform/win32/windows_api.h"

namespace host {
namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}

} // namespace

std::string GetEnv(std::string_view name) {
    std::string key(name);
    std::string value(256, '\0');
    for (;;) {
        ::DWORD n = ::GetEnvironmentVariableA(key.c_str(), value.data(), ::DWORD(value.size()));
        if (n == 0) return {};
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n); // n is the room needed, the end zero included
    }
}

void SetProgramArguments(int argc, char** argv) {
    auto& args = Arguments();
    args.clear();
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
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
    if (parameter.empty()) return {};
    std::string full(MAX_PATH, '\0');
    for (;;) {
        ::DWORD n =
            ::GetFullPathNameA(parameter.c_str(), ::DWORD(full.size()), full.data(), nullptr);
        if (n == 0) return parameter;
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n); // n is the room needed, the end zero included
    }
}

std::string ProgramFile() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        ::DWORD n = ::GetModuleFileNameA(nullptr, path.data(), ::DWORD(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2); // cut short: a longer buffer
    }
}

} // namespace host
