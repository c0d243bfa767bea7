// Program paths on POSIX: "\" separators and cp1252 inside the program, "/" and UTF-8 on
// the host.
#include "platform/text.h"

namespace text {

std::string ToHostPath(std::string_view programPath) {
    std::string out = Cp1252ToUtf8(programPath);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string ShownPath(std::string_view programPath) {
    std::string out(programPath);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool ToProgramPath(std::string_view hostPath, std::string& out) {
    if (hostPath.find('\\') != std::string_view::npos) return false;
    if (!Utf8ToCp1252(hostPath, out)) return false;
    for (char& c : out)
        if (c == '/') c = '\\';
    return true;
}

} // namespace text
