// Times on Windows: the file times of an open file and the conversions between file
// times, local file times and calendar dates, all the system's own. The two structures
// have the same layout as the system's; they are copied field by field.
#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/win32/windows_api.h"

#include <atomic>

namespace win {
namespace {

// What the tests made "now" (host::SetNowForTests), and whether they did.
std::atomic<bool> nowFixed{false};
// Unix seconds set by SetNowForTests; read only while nowFixed is true, so a stale value left
// after clearing is never used.
std::atomic<std::int64_t> fixedNow{0};

// The Unix epoch as a FILETIME tick count, so a fixed time of 10 seconds becomes this plus 10 *
// kTicksPerSecond = 100000000 ticks.
constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

::SYSTEMTIME ToSystem(const SYSTEMTIME& s) {
    // Fields go in declaration order, so the braces must list them in the same order as both
    // structures.
    return ::SYSTEMTIME{s.wYear, s.wMonth,  s.wDayOfWeek, s.wDay,
                        s.wHour, s.wMinute, s.wSecond,    s.wMilliseconds};
}

SYSTEMTIME FromSystem(const ::SYSTEMTIME& s) {
    return SYSTEMTIME{s.wYear, s.wMonth,  s.wDayOfWeek, s.wDay,
                      s.wHour, s.wMinute, s.wSecond,    s.wMilliseconds};
}

::FILETIME ToSystem(const FILETIME& t) {
    return ::FILETIME{t.dwLowDateTime, t.dwHighDateTime};
}

FILETIME FromSystem(const ::FILETIME& t) {
    return FILETIME{t.dwLowDateTime, t.dwHighDateTime};
}

// Joins the halves with the high word on top: high 1, low 5 gives 4294967301.
std::int64_t Ticks(const ::FILETIME& t) {
    return static_cast<std::int64_t>((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

::FILETIME FromTicks(std::int64_t ticks) {
    // Splits the count back into the halves Ticks joins, so FromTicks(Ticks(t)) gives t again.
    auto u = static_cast<std::uint64_t>(ticks);
    return ::FILETIME{static_cast<::DWORD>(u & 0xFFFFFFFFu), static_cast<::DWORD>(u >> 32)};
}

// The bias in force at the instant the tests made now, in ticks to add to UTC.
bool FixedNowBias(std::int64_t& bias) {
    ::FILETIME now = FromTicks(kUnixEpochIn100ns + fixedNow.load() * kTicksPerSecond), back{};
    ::SYSTEMTIME utc{}, local{};
    // Converts the fixed instant to a UTC date, then to local time in the current zone (nullptr),
    // then back to ticks; any failing step gives false and the caller returns 0.
    if (!::FileTimeToSystemTime(&now, &utc) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
        !::SystemTimeToFileTime(&local, &back))
        return false;
    // In a zone one hour east of UTC, back is 3600 * 10000000 = 36000000000 ticks after now, so
    // the bias is positive.
    bias = Ticks(back) - Ticks(now);
    return true;
}

} // namespace

// Reads all three times into locals so that any output pointer may be null; on failure no output
// is written.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    ::FILETIME c{}, a{}, w{};
    if (!::GetFileTime(file, &c, &a, &w)) return 0;
    if (creation) *creation = FromSystem(c);
    if (lastAccess) *lastAccess = FromSystem(a);
    if (lastWrite) *lastWrite = FromSystem(w);
    return 1;
}

BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite) {
    ::FILETIME c{}, a{}, w{};
    // Only the times given are converted; a null pointer reaches the system as nullptr, which
    // leaves that time unchanged.
    if (creation) c = ToSystem(*creation);
    if (lastAccess) a = ToSystem(*lastAccess);
    if (lastWrite) w = ToSystem(*lastWrite);
    return ::SetFileTime(file, creation ? &c : nullptr, lastAccess ? &a : nullptr,
                         lastWrite ? &w : nullptr);
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    if (!utc || !local) return 0;
    ::FILETIME in = ToSystem(*utc), out{};
    std::int64_t bias = 0;
    // With a fixed now, one bias serves every input: the offset at the fixed instant, not at the
    // time converted, so results do not follow the real clock.
    if (nowFixed) {
        if (!FixedNowBias(bias)) return 0;
        out = FromTicks(Ticks(in) + bias);
    } else if (!::FileTimeToLocalFileTime(&in, &out)) {
        return 0;
    }
    *local = FromSystem(out);
    return 1;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    if (!utc || !local) return 0;
    ::FILETIME in = ToSystem(*local), out{};
    std::int64_t bias = 0;
    if (nowFixed) {
        if (!FixedNowBias(bias)) return 0;
        // Subtracting the same bias that FileTimeToLocalFileTime adds makes the two exact inverses
        // while the time is fixed.
        out = FromTicks(Ticks(in) - bias);
    } else if (!::LocalFileTimeToFileTime(&in, &out)) {
        return 0;
    }
    *utc = FromSystem(out);
    return 1;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    if (!fileTime || !systemTime) return 0;
    ::FILETIME in = ToSystem(*fileTime);
    ::SYSTEMTIME out{};
    if (!::FileTimeToSystemTime(&in, &out)) return 0;
    *systemTime = SYSTEMTIME{out.wYear, out.wMonth,  out.wDayOfWeek, out.wDay,
                             out.wHour, out.wMinute, out.wSecond,    out.wMilliseconds};
    return 1;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime) {
    if (!systemTime || !fileTime) return 0;
    const SYSTEMTIME& s = *systemTime;
    // A date calendar::IsValid refuses gives 0 before the system sees it.
    if (!calendar::IsValid(s)) return 0;
    ::SYSTEMTIME in{s.wYear, s.wMonth,  s.wDayOfWeek, s.wDay,
                    s.wHour, s.wMinute, s.wSecond,    s.wMilliseconds};
    ::FILETIME out{};
    if (!::SystemTimeToFileTime(&in, &out)) return 0;
    *fileTime = FromSystem(out);
    return 1;
}

BOOL SystemTimeToTzSpecificLocalTime(const SYSTEMTIME* utc, SYSTEMTIME* local) {
    // A null pointer, a date refused by calendar::IsValid, or a failing system conversion gives 0
    // and leaves the output unwritten.
    if (!utc || !local || !calendar::IsValid(*utc)) return 0;
    ::SYSTEMTIME in = ToSystem(*utc), out{};
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &in, &out)) return 0;
    *local = FromSystem(out);
    return 1;
}

BOOL TzSpecificLocalTimeToSystemTime(const SYSTEMTIME* local, SYSTEMTIME* utc) {
    if (!utc || !local || !calendar::IsValid(*local)) return 0;
    ::SYSTEMTIME in = ToSystem(*local), out{};
    if (!::TzSpecificLocalTimeToSystemTime(nullptr, &in, &out)) return 0;
    *utc = FromSystem(out);
    return 1;
}

} // namespace win

namespace host {
void SetNowForTests(const std::int64_t* unixSeconds) {
    // The time is stored before the flag is raised, so a reader that sees nowFixed true also sees
    // the new value; null only clears the flag.
    if (unixSeconds) win::fixedNow = *unixSeconds;
    win::nowFixed = unixSeconds != nullptr;
}
} // namespace host
