// Program paths on Windows are host paths: cp1252 (the ANSI code page the program runs
// in) with "\" separators. A "/" the system also takes as a separator is kept as written.
#include "platform/text.h"

namespace text {

std::string ToHostPath(std::string_view programPath) {
    return std::string(programPath);
}

std::string ShownPath(std::string_view programPath) {
    return std::string(programPath);
}

bool ToProgramPath(std::string_view hostPath, std::string& out) {
    out.assign(hostPath);
    return true;
}

} // namespace text
