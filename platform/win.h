#pragma once
// The Windows services the program's logic relies on. On Windows they are the system's own
// calls in their "W" forms (platform/win32/): the UTF-8 path becomes UTF-16 at the call (a
// text that is not UTF-8 names nothing), an absolute path too long for the plain form takes
// the extended \\?\ form, and the few refusals of Windows that Wine does not make are
// checked first. On Linux, platform/posix/ emulates them.
//
// Names, arguments and results follow what the program expects of the Windows calls of
// the same name; every path is a program path (UTF-8, "\" separators), which the
// emulation converts to the host form inside. Emulation rules on POSIX:
//  - Attributes: read-only <-> no write permission bits; directory from stat; the whole
//    attribute word is kept in the extended attribute "user.DOSATTRIB" as text "0x..."
//    where the file system allows it. Without it a regular file reads as archive (0x20),
//    and a name beginning with "." is hidden as well.
//  - A read-only file refuses to be opened for writing, even for root.
//  - FileTimeToLocalFileTime and LocalFileTimeToFileTime apply the time-zone bias in force
//    now, as Windows does; the TzSpecific pair applies the bias in force at the converted
//    instant, through the C library's localtime_r and mktime.
#include <cstdint>

namespace win {

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BOOL = int;
using HANDLE = void*;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// 100-nanosecond intervals since 1601-01-01, UTC (or local, for "local file times").
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1-12
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// Files. Returns INVALID_HANDLE_VALUE on failure. Share modes are the system's on Windows;
// on Linux they are accepted and not enforced (nothing in the program depends on them for
// these files). Only regular files open: a FIFO, a pipe, a device or a socket is refused at
// once, without waiting for its other end.
HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode,
                   DWORD creationDisposition, DWORD flagsAndAttributes);
BOOL CloseHandle(HANDLE handle);
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written);
// Moves the file position by `distance` from the start, the current position or the end
// (FILE_BEGIN, FILE_CURRENT, FILE_END); the new position goes to `newPosition` when given.
BOOL SetFilePointerEx(HANDLE file, std::int64_t distance, std::int64_t* newPosition,
                      DWORD moveMethod);
// The file's size in bytes.
BOOL GetFileSizeEx(HANDLE file, std::int64_t* size);
// Makes the file end at its current position.
BOOL SetEndOfFile(HANDLE file);
// Returns once what was written to the file is on the storage device.
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite);

// Time conversions. These two apply the bias in force now (tests may fix "now":
// host::SetNowForTests in platform/clock.h).
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
// The local time of the UTC time `utc` with the bias of the system's time zone in force at
// that instant (daylight saving time included), and back; what every zip tool does with a
// DOS time. The time zone is always the system's own (Windows' first argument, always
// null here, is left out). A local time that a change of the clock skips or repeats
// is taken as one of the instants it could be.
BOOL SystemTimeToTzSpecificLocalTime(const SYSTEMTIME* utc, SYSTEMTIME* local);
BOOL TzSpecificLocalTimeToSystemTime(const SYSTEMTIME* local, SYSTEMTIME* utc);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);

// Attributes. GetFileAttributesA returns INVALID_FILE_ATTRIBUTES for a missing file.
DWORD GetFileAttributesA(const char* fileName);
BOOL SetFileAttributesA(const char* fileName, DWORD attributes);

// Creates every folder of `path` up to its last "\" (the part after it is ignored).
BOOL MakeSureDirectoryPathExists(const char* path);

void Sleep(DWORD milliseconds);

BOOL DeleteFileA(const char* fileName);
// Fails when `newName` exists already.
BOOL MoveFileA(const char* existingName, const char* newName);
// Replaces an existing `newName` (a link there is replaced, not written through) unless
// `failIfExists`; the target is given its name only once the copy is complete.
BOOL CopyFileA(const char* existingName, const char* newName, BOOL failIfExists);

} // namespace win
