#pragma once
// An entry's last-write time in its three forms: the DOS date and time (local time, with
// the bias in force at that instant, in two-second steps, 1980 to 2107), the extended
// timestamp field 0x5455 (UTC seconds) and the NTFS field 0x000A (UTC, exact to 100 ns).
#include "platform/win.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace archive {

// The DOS date (high 16 bits) and time (low 16 bits) of the UTC time `modified` as local
// time. A time the field cannot hold is clamped to its first (1980-01-01 00:00:00) or last
// (2107-12-31 23:59:58) value; the seconds are rounded down to even.
std::uint32_t DosTimeOf(const win::FILETIME& modified);

// The extra field that keeps `modified` to the second, the same bytes in the local header
// and the central record: the extended timestamp 0x5455 with the modification time only
// (as a signed 32-bit count before 1970, unsigned from 1970 to 2106, which readers tell apart
// by the DOS year); for a time outside that range the NTFS field 0x000A instead, exact.
std::string TimeField(const win::FILETIME& modified);

// The modification time that the extra field `extra` of a central record gives, in the order
// of precision: the NTFS field, then the extended timestamp (`dosDateTime` tells a signed count
// from an unsigned one); none when neither holds one.
std::optional<win::FILETIME> ModifiedTimeIn(std::string_view extra, std::uint32_t dosDateTime);

// The UTC time of a DOS date and time taken as local time with the bias in force at that
// instant, seconds included; none when the fields form no date.
std::optional<win::FILETIME> InstantOfDosTime(std::uint32_t dosDateTime);

// The UTC time of local calendar values with the bias in force at that instant; none when
// they form no date.
std::optional<win::FILETIME> InstantOfLocalTime(int year, int month, int day, int hour, int minute,
                                                int second);

} // namespace archive
