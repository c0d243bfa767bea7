// Times on Windows: the file times of an open file and the conversions between file
// times, local file times and calendar dates, all the system's own. The two structures
// have the same layout as the system's; they are copied field by field.
#include "platform/calendar.h"
#include "platform/win32/windows_api.h"

namespace win {
namespace {

::FILETIME ToSystem(const FILETIME& t) {
    return ::FILETIME{t.dwLowDateTime, t.dwHighDateTime};
}

FILETIME FromSystem(const ::FILETIME& t) {
    return FILETIME{t.dwLowDateTime, t.dwHighDateTime};
}

} // namespace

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
    if (creation) c = ToSystem(*creation);
    if (lastAccess) a = ToSystem(*lastAccess);
    if (lastWrite) w = ToSystem(*lastWrite);
    return ::SetFileTime(file, creation ? &c : nullptr, lastAccess ? &a : nullptr,
                         lastWrite ? &w : nullptr);
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    if (!utc || !local) return 0;
    ::FILETIME in = ToSystem(*utc), out{};
    if (!::FileTimeToLocalFileTime(&in, &out)) return 0;
    *local = FromSystem(out);
    return 1;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    if (!utc || !local) return 0;
    ::FILETIME in = ToSystem(*local), out{};
    if (!::LocalFileTimeToFileTime(&in, &out)) return 0;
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
    if (!calendar::IsValid(s)) return 0;
    ::SYSTEMTIME in{s.wYear, s.wMonth,  s.wDayOfWeek, s.wDay,
                    s.wHour, s.wMinute, s.wSecond,    s.wMilliseconds};
    ::FILETIME out{};
    if (!::SystemTimeToFileTime(&in, &out)) return 0;
    *fileTime = FromSystem(out);
    return 1;
}

} // namespace win
