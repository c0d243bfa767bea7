// The FLTK backend's message boxes and beep.
#include "platform/posix/fltk/backend.h"

#include <FL/fl_ask.H>

namespace tk {
namespace {
// FLTK's message box does not wrap its text as a Windows one does: long lines are broken
// at blanks here, so that a message fits on the screen.
std::string Wrapped(const std::string& utf8) {
    constexpr size_t kWidth = 80; // bytes; near enough to characters for German text
    std::string out;
    size_t lineStart = 0, lastBlank = std::string::npos;
    for (char c : utf8) {
        out += c;
        if (c == '\n') {
            lineStart = out.size();
            lastBlank = std::string::npos;
        } else if (c == ' ') {
            lastBlank = out.size() - 1;
        }
        if (out.size() - lineStart > kWidth && lastBlank != std::string::npos) {
            out[lastBlank] = '\n';
            lineStart = lastBlank + 1;
            lastBlank = std::string::npos;
        }
    }
    return out;
}
} // namespace

void ErrorMessage(const std::string& caption, const std::string& text) {
    using namespace fltk;
    if (!DisplayReady()) return;
    fl_message_title(caption.c_str());
    fl_alert("%s", Wrapped(text).c_str());
}

void Beep() {
    fl_beep(FL_BEEP_DEFAULT);
}

} // namespace tk
