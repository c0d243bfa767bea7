#pragma once
// The host's clocks and its random source.
#include <cstddef>
#include <cstdint>

namespace host {

// Milliseconds on a clock that only moves forward in real time (never set back or forward
// with the time of day), from an arbitrary origin. Limits on waits are measured with it.
std::int64_t ClockMilliseconds();

// Fills `buffer` with bytes from the host's random source.
void RandomBytes(void* buffer, std::size_t size);

} // namespace host
