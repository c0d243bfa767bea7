// Program paths on POSIX: the host's own UTF-8 paths, with "\" inside the program where the
// host has "/".
#include "platform/text.h"

#include <algorithm>

namespace text {

std::string ToHostPath(std::string_view programPath) {
    std::string out(programPath);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string ShownPath(std::string_view programPath) {
    return ToHostPath(programPath);
}

bool ToProgramPath(std::string_view hostPath, std::string& out) {
    if (hostPath.find('\\') != std::string_view::npos || !IsUtf8(hostPath)) return false;
    out.assign(hostPath);
    std::replace(out.begin(), out.end(), '/', '\\');
    return true;
}

} // namespace text
