// Process and environment services: parameters, environment, the running executable.
#include "platform/process.h"
#include "platform/text.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

extern char** environ;

namespace host {
namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}

std::string FromHost(const std::string& hostText) {
    std::string out;
    return text::ToProgramPath(hostText, out) ? out : text::ShownUtf8(hostText);
}

// The real environment, looked up ignoring letter case; nullptr when absent.
const char* FindEnv(std::string_view name) {
    for (char** e = environ; e && *e; ++e) {
        const char* eq = strchr(*e, '=');
        if (!eq || size_t(eq - *e) != name.size()) continue;
        if (strncasecmp(*e, name.data(), name.size()) == 0) return eq + 1;
    }
    return nullptr;
}

} // namespace

std::string GetEnv(std::string_view name) {
    if (const char* value = FindEnv(name)) {
        // Values of the three folder variables are paths; others are plain texts.
        return FromHost(value);
    }
    auto is = [&](const char* n) {
        return name.size() == strlen(n) && strncasecmp(name.data(), n, name.size()) == 0;
    };
    if (is("appdata")) {
        if (const char* xdg = FindEnv("XDG_CONFIG_HOME"); xdg && *xdg) return FromHost(xdg);
        if (const char* home = FindEnv("HOME"); home && *home)
            return FromHost(std::string(home) + "/.config");
        return {};
    }
    if (is("homedrive")) return {};
    if (is("homepath")) {
        if (const char* home = FindEnv("HOME")) return FromHost(home);
    }
    return {};
}

// Parameters are texts, not paths: they are taken as they are. Turning "/" into "\"
// would make the hand-over's "/update" unrecognisable; a host path given as a parameter
// still names its file, since the host layer turns "\" into "/" and leaves "/" alone.
// A parameter that is not UTF-8 becomes the empty text rather than a look-alike that
// could name another file.
void SetProgramArguments(int argc, char** argv) {
    auto& args = Arguments();
    args.clear();
    for (int i = 1; i < argc; ++i) {
        args.push_back(text::IsUtf8(argv[i]) ? std::string(argv[i]) : std::string());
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
    if (parameter.empty()) return {};
    std::string full = parameter;
    if (full.front() != '/') {
        std::string here;
        if (char* cwd = getcwd(nullptr, 0)) {
            here = FromHost(cwd);
            std::free(cwd);
        }
        for (char& c : here)
            if (c == '\\') c = '/';
        full = here + "/" + full;
    }
    // The parts by name: "." goes, ".." takes the part before it with it.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& part : parts)
        out += "\\" + part;
    return out.empty() ? std::string("\\") : out;
}

std::string ProgramFile() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return FromHost(std::string(buffer, size_t(n)));
}

} // namespace host
