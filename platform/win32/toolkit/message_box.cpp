// The Win32 backend's message boxes and beep.
#include "platform/win32/toolkit/backend.h"

namespace tk {

// Task-modal: every window of the program is disabled while the box is open.
void ErrorMessage(const std::string& caption, const std::string& text) {
    ::MessageBoxW(nullptr, win32::Wide(text).c_str(), win32::Wide(caption).c_str(),
                  MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void Beep() {
    ::MessageBeep(MB_OK);
}

} // namespace tk
