// The monotonic clock and the pause on Windows.
#include "platform/clock.h"

#include "platform/win32/windows_api.h"

namespace host {
std::int64_t ClockMilliseconds() {
    return std::int64_t(::GetTickCount64());
}
} // namespace host

namespace win {
void Sleep(DWORD milliseconds) {
    ::Sleep(milliseconds);
}
} // namespace win
