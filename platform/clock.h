#pragma once
// The host's clocks and its random source.
#include <cstddef>
#include <cstdint>

namespace host {

// Milliseconds on a clock that only moves forward in real time (never set back or forward
// with the time of day), from an arbitrary origin. Limits on waits are measured with it.
std::int64_t ClockMilliseconds();

// Tests only: the instant, in seconds since 1970-01-01 UTC, that the conversions with the
// bias in force now (win::FileTimeToLocalFileTime, win::LocalFileTimeToFileTime) take for
// now; null returns them to the real clock. The program never calls it.
void SetNowForTests(const std::int64_t* unixSeconds);

// Fills `buffer` with bytes from the host's random source.
void RandomBytes(void* buffer, std::size_t size);

} // namespace host
