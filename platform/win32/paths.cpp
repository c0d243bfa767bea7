// Program paths on Windows are the host's paths in UTF-8 with "\" separators; the host
// layer converts them to UTF-16 at every call. A "/" the system also takes as a separator is
// kept as written.
#include "platform/text.h"

namespace text {

std::string ToHostPath(std::string_view programPath) {
    return std::string(programPath);
}

std::string ShownPath(std::string_view programPath) {
    return std::string(programPath);
}

// What the host layer hands up is always UTF-8; anything else names no file.
bool ToProgramPath(std::string_view hostPath, std::string& out) {
    if (!IsUtf8(hostPath)) return false;
    out.assign(hostPath);
    return true;
}

} // namespace text
