/*
 * A monotonic millisecond clock, and a Sleep that signals cannot cut short.
 */
#include "platform/clock.h"
#include "platform/win.h"

#include <cerrno>
#include <ctime>

namespace host {
std::int64_t ClockMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
} // namespace host

namespace win {
void Sleep(DWORD milliseconds) {
    timespec ts{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
    // On EINTR nanosleep leaves the remaining time in ts, so the retry waits only the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
} // namespace win
