// Times on POSIX: file times of an open file, the conversions between file times, local
// file times and calendar dates, and the calendar arithmetic behind them (proleptic
// Gregorian, as Windows counts). FileTimeToLocalFileTime and its way back apply the
// time-zone bias in force now, as Windows does; the TzSpecific pair applies the bias in
// force at the converted instant, as the C library's localtime_r and mktime do.
#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/posix/descriptors.h"
#include "platform/win.h"

#include <atomic>
#include <ctime>
#include <sys/stat.h>

namespace win {
namespace {

constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL; // 1601 -> 1970
constexpr std::int64_t kTicksPerSecond = 10000000LL;

std::int64_t Ticks(const FILETIME& ft) {
    return static_cast<std::int64_t>((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME FromTicks(std::int64_t ticks) {
    auto u = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32)};
}

FILETIME FromTimespec(const timespec& ts) {
    return FromTicks(kUnixEpochIn100ns + std::int64_t(ts.tv_sec) * kTicksPerSecond +
                     ts.tv_nsec / 100);
}

timespec ToTimespec(const FILETIME& ft) {
    std::int64_t t = Ticks(ft) - kUnixEpochIn100ns;
    std::int64_t sec = t / kTicksPerSecond, rest = t % kTicksPerSecond;
    if (rest < 0) rest += kTicksPerSecond, --sec;
    return timespec{static_cast<time_t>(sec), static_cast<long>(rest * 100)};
}

// What the tests made "now" (host::SetNowForTests), and whether they did.
std::atomic<bool> nowFixed{false};
std::atomic<std::int64_t> fixedNow{0};

// The bias of the time zone in force now, in seconds east of UTC.
long CurrentBias() {
    time_t now = nowFixed ? static_cast<time_t>(fixedNow.load()) : time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = std::int64_t(yoe) + era * 400 + (m <= 2);
}

// Seconds since 1970 of a valid SYSTEMTIME, taken as UTC (milliseconds left out).
std::int64_t SecondsOf(const SYSTEMTIME& st) {
    return DaysFromCivil(st.wYear, st.wMonth, st.wDay) * 86400 + st.wHour * 3600 + st.wMinute * 60 +
           st.wSecond;
}

} // namespace

BOOL SystemTimeToTzSpecificLocalTime(const SYSTEMTIME* utc, SYSTEMTIME* local) {
    if (!utc || !local || !calendar::IsValid(*utc)) return 0;
    time_t instant = static_cast<time_t>(SecondsOf(*utc));
    tm parts{};
    if (!localtime_r(&instant, &parts)) return 0;
    SYSTEMTIME out{};
    FILETIME shifted =
        FromTicks(kUnixEpochIn100ns + (SecondsOf(*utc) + parts.tm_gmtoff) * kTicksPerSecond);
    if (!FileTimeToSystemTime(&shifted, &out)) return 0;
    out.wMilliseconds = utc->wMilliseconds;
    *local = out;
    return 1;
}

BOOL TzSpecificLocalTimeToSystemTime(const SYSTEMTIME* local, SYSTEMTIME* utc) {
    if (!utc || !local || !calendar::IsValid(*local)) return 0;
    tm parts{};
    parts.tm_year = local->wYear - 1900;
    parts.tm_mon = local->wMonth - 1;
    parts.tm_mday = local->wDay;
    parts.tm_hour = local->wHour;
    parts.tm_min = local->wMinute;
    parts.tm_sec = local->wSecond;
    parts.tm_isdst = -1; // the rules in force at that date decide
    parts.tm_wday = -1;  // set by mktime only when it succeeds (-1 is also a valid result)
    time_t instant = mktime(&parts);
    if (parts.tm_wday < 0) return 0;
    SYSTEMTIME out{};
    FILETIME ft = FromTicks(kUnixEpochIn100ns + std::int64_t(instant) * kTicksPerSecond);
    if (!FileTimeToSystemTime(&ft, &out)) return 0;
    out.wMilliseconds = local->wMilliseconds;
    *utc = out;
    return 1;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    int fd = host::DescriptorOf(file);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return 0;
    if (creation) *creation = FromTimespec(st.st_ctim);
    if (lastAccess) *lastAccess = FromTimespec(st.st_atim);
    if (lastWrite) *lastWrite = FromTimespec(st.st_mtim);
    return 1;
}

BOOL SetFileTime(HANDLE file, const FILETIME* /*creation*/, const FILETIME* lastAccess,
                 const FILETIME* lastWrite) {
    int fd = host::DescriptorOf(file);
    if (fd < 0) return 0;
    timespec times[2];
    times[0] = lastAccess ? ToTimespec(*lastAccess) : timespec{0, UTIME_OMIT};
    times[1] = lastWrite ? ToTimespec(*lastWrite) : timespec{0, UTIME_OMIT};
    return futimens(fd, times) == 0;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    if (!utc || !local) return 0;
    *local = FromTicks(Ticks(*utc) + std::int64_t(CurrentBias()) * kTicksPerSecond);
    return 1;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    if (!utc || !local) return 0;
    *utc = FromTicks(Ticks(*local) - std::int64_t(CurrentBias()) * kTicksPerSecond);
    return 1;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* out) {
    if (!fileTime || !out) return 0;
    std::int64_t ticks = Ticks(*fileTime);
    if (ticks < 0) return 0;
    std::int64_t seconds = ticks / kTicksPerSecond - kUnixEpochIn100ns / kTicksPerSecond;
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) rest += 86400, --days;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    if (y > 30827) return 0;
    out->wYear = static_cast<WORD>(y);
    out->wMonth = static_cast<WORD>(m);
    out->wDay = static_cast<WORD>(d);
    out->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    out->wHour = static_cast<WORD>(rest / 3600);
    out->wMinute = static_cast<WORD>(rest / 60 % 60);
    out->wSecond = static_cast<WORD>(rest % 60);
    out->wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / 10000);
    return 1;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* fileTime) {
    if (!st || !fileTime) return 0;
    if (!calendar::IsValid(*st)) return 0;
    std::int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
    std::int64_t seconds = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    *fileTime = FromTicks(kUnixEpochIn100ns + seconds * kTicksPerSecond +
                          std::int64_t(st->wMilliseconds) * 10000);
    return 1;
}

} // namespace win

namespace host {
void SetNowForTests(const std::int64_t* unixSeconds) {
    if (unixSeconds) win::fixedNow = *unixSeconds;
    win::nowFixed = unixSeconds != nullptr;
}
} // namespace host
