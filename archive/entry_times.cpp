// Entry times: DOS fields through the host's conversion with the bias at each instant, and
// the two UTC extra fields of the PKWARE application note and Info-ZIP.
#include "archive/entry_times.h"

namespace archive {
namespace {

// Ticks of 100 ns between the FILETIME epoch and the Unix epoch; subtracting it turns a FILETIME
// count into a Unix-based one, and adding it goes back.
constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL; // 1601 -> 1970
constexpr std::int64_t kTicksPerSecond = 10000000LL;
constexpr std::uint16_t kNtfsTag = 0x000A;
constexpr std::uint16_t kExtendedTimestampTag = 0x5455;
constexpr std::uint32_t kFirstDosTime = (1u << 5 | 1u) << 16; // 1980-01-01 00:00:00
// Packed as date in the high half (year-1980 << 9, month << 5, day) and time in the low half (hour
// << 11, minute << 5, seconds/2); year 127 is 2107, and second field 29 reads back as 58.
constexpr std::uint32_t kLastDosTime =
    ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u); // 2107-12-31 23:59:58
// The year from which a negative-looking extended timestamp counts as unsigned: a signed
// 32-bit count ends in January 2038.
constexpr unsigned kUnsignedFromYear = 2038;

// Joins the two 32-bit halves into one count of 100 ns ticks since 1601.
std::int64_t Ticks(const win::FILETIME& ft) {
    return static_cast<std::int64_t>((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

win::FILETIME FromTicks(std::uint64_t ticks) {
    return win::FILETIME{static_cast<win::DWORD>(ticks & 0xFFFFFFFFu),
                         static_cast<win::DWORD>(ticks >> 32)};
}

// Little-endian read of `width` bytes at `at`; the caller must check that they lie inside `bytes`.
// Bytes 0x55 0x54 with width 2 give 0x5455.
std::uint64_t Little(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

void PutLittle(std::string& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Floor division of a tick count into seconds since 1970.
std::int64_t UnixSeconds(const win::FILETIME& ft) {
    std::int64_t t = Ticks(ft) - kUnixEpochIn100ns;
    std::int64_t s = t / kTicksPerSecond;
    // C++ division truncates toward zero, so a negative remainder steps back one: one tick before
    // 1970 gives t = -1, s = 0, remainder -1, result -1.
    return (t % kTicksPerSecond < 0) ? s - 1 : s;
}

} // namespace

std::uint32_t DosTimeOf(const win::FILETIME& modified) {
    win::SYSTEMTIME utc{}, local{};
    if (!win::FileTimeToSystemTime(&modified, &utc) ||
        !win::SystemTimeToTzSpecificLocalTime(&utc, &local))
        return UnixSeconds(modified) < 0 ? kFirstDosTime : kLastDosTime;
    if (local.wYear < 1980) return kFirstDosTime;
    if (local.wYear > 2107) return kLastDosTime;
    std::uint32_t date =
        std::uint32_t(local.wYear - 1980) << 9 | std::uint32_t(local.wMonth) << 5 | local.wDay;
    std::uint32_t time = std::uint32_t(local.wHour) << 11 | std::uint32_t(local.wMinute) << 5 |
                         std::uint32_t(local.wSecond / 2);
    return date << 16 | time;
}

std::string TimeField(const win::FILETIME& modified) {
    std::string field;
    const std::int64_t seconds = UnixSeconds(modified);
    // Covers both readings of the 4-byte count: from the lowest signed value to the highest
    // unsigned one. A negative count is written as its low 32 bits in two's complement.
    if (seconds >= -0x80000000LL && seconds <= 0xFFFFFFFFLL) {
        PutLittle(field, kExtendedTimestampTag, 2);
        PutLittle(field, 5, 2);
        field.push_back(1); // the modification time follows
        PutLittle(field, static_cast<std::uint64_t>(seconds) & 0xFFFFFFFFu, 4);
        return field;
    }
    // The NTFS field: 4 reserved bytes, then attribute 1 with the modification, access and
    // creation times; the file's write time stands for all three.
    PutLittle(field, kNtfsTag, 2);
    // 32 = 4 reserved + 2 attribute tag + 2 attribute size + 24 for the three 8-byte times.
    PutLittle(field, 32, 2);
    PutLittle(field, 0, 4);
    PutLittle(field, 1, 2);
    PutLittle(field, 24, 2);
    for (int i = 0; i < 3; ++i)
        PutLittle(field, static_cast<std::uint64_t>(Ticks(modified)), 8);
    return field;
}

std::optional<win::FILETIME> ModifiedTimeIn(std::string_view extra, std::uint32_t dosDateTime) {
    std::optional<win::FILETIME> ntfs, extended;
    // Walks tag/size pairs and stops at the first field whose declared size runs past the end.
    // Only the first field of each kind is used.
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint64_t tag = Little(extra, at, 2);
        const std::size_t size = Little(extra, at + 2, 2);
        if (at + 4 + size > extra.size()) break;
        std::string_view body = extra.substr(at + 4, size);
        if (tag == kNtfsTag && !ntfs) {
            // Attributes after the 4 reserved bytes; attribute 1 holds the three times.
            for (std::size_t a = 4; a + 4 <= body.size();) {
                const std::uint64_t attribute = Little(body, a, 2);
                const std::size_t length = Little(body, a + 2, 2);
                if (a + 4 + length > body.size()) break;
                if (attribute == 1 && length >= 24) {
                    const std::uint64_t ticks = Little(body, a + 4, 8);
                    // A zero count or one with the top bit set is skipped: Ticks reads the count
                    // as signed, so a set top bit would make it negative.
                    if (ticks != 0 && ticks < (1ull << 63)) ntfs = FromTicks(ticks);
                    break;
                }
                a += 4 + length;
            }
        } else if (tag == kExtendedTimestampTag && !extended && size >= 5 && (body[0] & 1)) {
            std::int64_t seconds = static_cast<std::int64_t>(Little(body, 1, 4));
            const unsigned dosYear = 1980 + (dosDateTime >> 25);
            // DosTimeOf clamps times before 1980 to 1980, so a pre-1970 time was stored with a low
            // DOS year. Stored 0xFFFFFFFF with DOS year 1980 reads as -1 s (1969-12-31 23:59:59
            // UTC). With DOS year 2106 it stays 4294967295 s.
            if (seconds > 0x7FFFFFFF && dosYear < kUnsignedFromYear) seconds -= 0x100000000LL;
            extended = FromTicks(
                static_cast<std::uint64_t>(kUnixEpochIn100ns + seconds * kTicksPerSecond));
        }
        at += 4 + size;
    }
    // The NTFS time wins even when the extended field comes first in `extra`.
    return ntfs ? ntfs : extended;
}

std::optional<win::FILETIME> InstantOfLocalTime(int year, int month, int day, int hour, int minute,
                                                int second) {
    // The years span what SYSTEMTIME can hold. Day is checked only against 31 here.
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // The day of week and the milliseconds are left 0.
    win::SYSTEMTIME local{win::WORD(year),   win::WORD(month),  0, win::WORD(day), win::WORD(hour),
                          win::WORD(minute), win::WORD(second), 0};
    win::SYSTEMTIME utc{};
    win::FILETIME out{};
    if (!win::TzSpecificLocalTimeToSystemTime(&local, &utc) ||
        !win::SystemTimeToFileTime(&utc, &out))
        return std::nullopt;
    return out;
}

std::optional<win::FILETIME> InstantOfDosTime(std::uint32_t dosDateTime) {
    // For example, 0x00210000 splits into date 0x0021 (year 1980, month 1, day 1) and time 0
    // (midnight).
    const std::uint32_t date = dosDateTime >> 16, time = dosDateTime & 0xFFFF;
    return InstantOfLocalTime(int(1980 + (date >> 9)), int((date >> 5) & 0xF), int(date & 0x1F),
                              int(time >> 11), int((time >> 5) & 0x3F), int((time & 0x1F) * 2));
}

} // namespace archive
