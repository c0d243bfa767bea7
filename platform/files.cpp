// Windows-style file handles, times and attributes on POSIX, and the stdio-like read
// services of the copy loops. See platform/win.h for the emulation rules.
#include "platform/descriptors.h"
#include "platform/host.h"
#include "platform/text.h"
#include "platform/win.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace win {
namespace {

constexpr char kDosAttrib[] = "user.DOSATTRIB";
// The ticks from 1601-01-01 to 1970-01-01 in 100 ns units: 11644473600 s times 10^7.
constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL; // 1601 -> 1970
constexpr std::int64_t kTicksPerSecond = 10000000LL;

// The object a HANDLE points to. It owns fd and is freed by CloseHandle.
struct FileHandle {
    int fd;
};

// Null and INVALID_HANDLE_VALUE both give -1, so every call below fails on them without
// dereferencing.
int Fd(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE) return -1;
    return static_cast<FileHandle*>(h)->fd;
}

// Joins the two DWORD halves into one 64-bit count; values with the top bit set come out negative.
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

// Floors toward earlier times, because tv_nsec must stay within 0..999999999. For example, t = -1
// tick gives sec -1 and tv_nsec 999999900.
timespec ToTimespec(const FILETIME& ft) {
    std::int64_t t = Ticks(ft) - kUnixEpochIn100ns;
    std::int64_t sec = t / kTicksPerSecond, rest = t % kTicksPerSecond;
    if (rest < 0) rest += kTicksPerSecond, --sec;
    return timespec{static_cast<time_t>(sec), static_cast<long>(rest * 100)};
}

// The bias of the time zone in force now, in seconds east of UTC.
long CurrentBias() {
    // The bias is read afresh at each call, so it is the offset in force now (daylight saving
    // included), not the one at the instant being converted.
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March so that the leap day falls last. For 1970-01-01: y becomes 1969, doy
    // 306, era 4, doe 135080, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // The inverse of DaysFromCivil: day 0 yields 1970-01-01. Negative days round the era down, so
    // doe stays within 0..146096.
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

bool IsLeap(unsigned y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(unsigned y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The attribute word stored with the file, if any.
bool ReadStoredAttributes(const std::string& path, DWORD& word) {
    // The stored value is text such as "0x20", and strtoul with base 0 accepts hex, octal or
    // decimal. One byte is kept back for the terminator.
    char buffer[64] = {};
    ssize_t n = getxattr(path.c_str(), kDosAttrib, buffer, sizeof buffer - 1);
    // A missing attribute, an error and an empty value all mean there is no stored word.
    if (n <= 0) return false;
    buffer[n] = 0;
    char* end = nullptr;
    unsigned long value = strtoul(buffer, &end, 0);
    if (end == buffer || value > 0xFFFFFFFFul) return false;
    word = static_cast<DWORD>(value);
    return true;
}

std::string BaseName(const std::string& hostPath) {
    size_t slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// Permission bits a file gets when it becomes writable again: what a new file would get.
mode_t WritableBits() {
    // The umask can only be read by setting it, so it is set to 0 and restored at once. With umask
    // 022 the result is 0200.
    mode_t mask = umask(0);
    umask(mask);
    return 0222 & ~mask;
}

DWORD AttributesOf(const std::string& path, const struct stat& st) {
    // Without a stored word, a file starts as ARCHIVE and a folder as nothing. A name starting
    // with "." is HIDDEN, except "." and ".." themselves.
    DWORD word = 0;
    bool stored = ReadStoredAttributes(path, word);
    if (!stored) {
        word = S_ISDIR(st.st_mode) ? 0 : FILE_ATTRIBUTE_ARCHIVE;
        std::string base = BaseName(path);
        if (base.size() > 1 && base[0] == '.' && base != "..") word |= FILE_ATTRIBUTE_HIDDEN;
    }
    // DIRECTORY and NORMAL are never taken from storage: the type comes from stat, and NORMAL is
    // given back only when no other bit remains.
    word &= ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL);
    if (S_ISDIR(st.st_mode)) {
        word |= FILE_ATTRIBUTE_DIRECTORY;
    } else {
        // The mode decides read-only for files, whatever the stored word says.
        if (st.st_mode & 0222)
            word &= ~FILE_ATTRIBUTE_READONLY;
        else
            word |= FILE_ATTRIBUTE_READONLY;
    }
    return word == 0 ? FILE_ATTRIBUTE_NORMAL : word;
}

} // namespace

HANDLE CreateFileA(const char* fileName, DWORD access, DWORD /*shareMode*/, DWORD disposition,
                   DWORD flagsAndAttributes) {
    // A null or empty name fails before any path conversion.
    if (!fileName || !*fileName) return INVALID_HANDLE_VALUE;
    std::string path = text::ToHostPath(fileName);
    struct stat st {};
    bool exists = stat(path.c_str(), &st) == 0;
    // A folder cannot be opened as a file. A missing path goes on to the disposition rules.
    if (exists && S_ISDIR(st.st_mode)) return INVALID_HANDLE_VALUE;

    int flags = O_CLOEXEC;
    bool wantsWrite = access & GENERIC_WRITE;
    if (wantsWrite && (access & GENERIC_READ))
        flags |= O_RDWR;
    else if (wantsWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;

    switch (disposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        // Truncating is refused unless write access was asked for.
        if (!wantsWrite) return INVALID_HANDLE_VALUE;
        flags |= O_TRUNC;
        break;
    default:
        return INVALID_HANDLE_VALUE;
    }

    // True when an existing file's content is about to be dropped.
    bool replaces = exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (exists) {
        DWORD attrs = AttributesOf(path, st);
        // A read-only file refuses every write access, even for root.
        if ((wantsWrite || replaces) && (attrs & FILE_ATTRIBUTE_READONLY))
            return INVALID_HANDLE_VALUE;
        // Replacing a hidden or system file requires asking for those attributes.
        if (disposition == CREATE_ALWAYS) {
            DWORD special = attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
            if (special & ~flagsAndAttributes) return INVALID_HANDLE_VALUE;
        }
    }

    // OpenRegularFile refuses anything that is not a regular file and never blocks. The mode 0666
    // is narrowed by the umask when the file is created.
    int fd = host::OpenRegularFile(path, flags, 0666);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    // A replaced file loses its stored attribute word, so it reads back with the defaults of a new
    // file.
    if (exists && disposition == CREATE_ALWAYS) fremovexattr(fd, kDosAttrib);
    // Freed by CloseHandle; a handle that is never closed keeps both the object and the
    // descriptor.
    return new FileHandle{fd};
}

BOOL CloseHandle(HANDLE handle) {
    int fd = Fd(handle);
    if (fd < 0) return 0;
    // The object is freed before close, so the handle is gone even when close reports an error.
    delete static_cast<FileHandle*>(handle);
    return close(fd) == 0;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read) {
    int fd = Fd(file);
    // *read is zeroed first, so a failed call never leaves an old count behind.
    if (read) *read = 0;
    if (fd < 0) return 0;
    ssize_t n;
    // Interrupted reads are retried. One call returns what a single read gives, which may be less
    // than toRead; at end of file that is 0 bytes with success.
    do {
        n = ::read(fd, buffer, toRead);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return 0;
    if (read) *read = static_cast<DWORD>(n);
    return 1;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written) {
    int fd = Fd(file);
    if (written) *written = 0;
    if (fd < 0) return 0;
    const char* p = static_cast<const char*>(buffer);
    DWORD done = 0;
    // Loops because write may take only part of the data. An error or a zero-byte write stops the
    // loop and the call fails, with *written holding what got through.
    while (done < toWrite) {
        ssize_t n = ::write(fd, p + done, toWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return done == toWrite;
}

BOOL SetFilePointerEx(HANDLE file, std::int64_t distance, std::int64_t* newPosition,
                      DWORD moveMethod) {
    int fd = Fd(file);
    // An unknown moveMethod maps to -1, which fails the call.
    int whence = moveMethod == FILE_BEGIN     ? SEEK_SET
                 : moveMethod == FILE_CURRENT ? SEEK_CUR
                 : moveMethod == FILE_END     ? SEEK_END
                                              : -1;
    if (fd < 0 || whence < 0) return 0;
    off_t at = lseek(fd, off_t(distance), whence);
    if (at < 0) return 0;
    if (newPosition) *newPosition = at;
    return 1;
}

BOOL SetEndOfFile(HANDLE file) {
    int fd = Fd(file);
    // Cuts or extends the file to the current position.
    off_t at = fd < 0 ? -1 : lseek(fd, 0, SEEK_CUR);
    return at >= 0 && ftruncate(fd, at) == 0;
}

BOOL FlushFileBuffers(HANDLE file) {
    int fd = Fd(file);
    return fd >= 0 && fsync(fd) == 0;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    int fd = Fd(file);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return 0;
    // The creation time reported is st_ctim, the time of the last status change.
    if (creation) *creation = FromTimespec(st.st_ctim);
    if (lastAccess) *lastAccess = FromTimespec(st.st_atim);
    if (lastWrite) *lastWrite = FromTimespec(st.st_mtim);
    return 1;
}

BOOL SetFileTime(HANDLE file, const FILETIME* /*creation*/, const FILETIME* lastAccess,
                 const FILETIME* lastWrite) {
    int fd = Fd(file);
    if (fd < 0) return 0;
    timespec times[2];
    // UTIME_OMIT leaves a time unchanged when its pointer is null. The creation time is never set.
    times[0] = lastAccess ? ToTimespec(*lastAccess) : timespec{0, UTIME_OMIT};
    times[1] = lastWrite ? ToTimespec(*lastWrite) : timespec{0, UTIME_OMIT};
    return futimens(fd, times) == 0;
}

// Adds the bias in force now; for example, a bias of 3600 s adds 36000000000 ticks.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    if (!utc || !local) return 0;
    *local = FromTicks(Ticks(*utc) + std::int64_t(CurrentBias()) * kTicksPerSecond);
    return 1;
}

// The exact inverse of FileTimeToLocalFileTime for as long as the bias stays the same.
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    if (!utc || !local) return 0;
    *utc = FromTicks(Ticks(*local) - std::int64_t(CurrentBias()) * kTicksPerSecond);
    return 1;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* out) {
    if (!fileTime || !out) return 0;
    std::int64_t ticks = Ticks(*fileTime);
    // Times before 1601 are refused.
    if (ticks < 0) return 0;
    // Whole seconds are split off before the epoch shift, which is exact because kUnixEpochIn100ns
    // is a whole number of seconds.
    std::int64_t seconds = ticks / kTicksPerSecond - kUnixEpochIn100ns / kTicksPerSecond;
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    // Seconds before 1970 are negative; this floors them so that rest stays within 0..86399.
    if (rest < 0) rest += 86400, --days;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    // Years past 30827 are refused, the same upper bound SystemTimeToFileTime applies.
    if (y > 30827) return 0;
    out->wYear = static_cast<WORD>(y);
    out->wMonth = static_cast<WORD>(m);
    out->wDay = static_cast<WORD>(d);
    // days % 7 lies within -6..6; adding 11 and taking % 7 again gives 0 for Sunday, so day 0
    // gives 4.
    out->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    out->wHour = static_cast<WORD>(rest / 3600);
    out->wMinute = static_cast<WORD>(rest / 60 % 60);
    out->wSecond = static_cast<WORD>(rest % 60);
    // Milliseconds come from the tick count itself, with the last four digits dropped.
    out->wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / 10000);
    return 1;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* fileTime) {
    if (!st || !fileTime) return 0;
    // Out-of-range fields fail without touching *fileTime.
    if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 ||
        st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999)
        return 0;
    std::int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
    // Example: 1601-01-01 00:00:00.000 gives days -134774 and, after the shift, ticks 0.
    std::int64_t seconds = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    *fileTime = FromTicks(kUnixEpochIn100ns + seconds * kTicksPerSecond +
                          std::int64_t(st->wMilliseconds) * 10000);
    return 1;
}

DWORD GetFileAttributesA(const char* fileName) {
    if (!fileName || !*fileName) return INVALID_FILE_ATTRIBUTES;
    std::string path = text::ToHostPath(fileName);
    struct stat st {};
    // stat follows links, so the attributes are those of the target.
    if (stat(path.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(path, st);
}

BOOL SetFileAttributesA(const char* fileName, DWORD attributes) {
    if (!fileName || !*fileName) return 0;
    std::string path = text::ToHostPath(fileName);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;

    // Entries made on Unix carry a Unix mode in the high 16 bits; a Windows attribute
    // word never has a file type there.
    mode_t unixMode = attributes >> 16;
    // Only a real file type in the high half counts as a Unix mode. For example, 0x81A40000 holds
    // 0100644, a regular file with mode 644.
    bool hasUnixMode = S_ISREG(unixMode) || S_ISDIR(unixMode) || S_ISLNK(unixMode);
    // Only the low 16 bits are kept as the word. DIRECTORY and NORMAL are dropped because
    // AttributesOf derives them on reading.
    DWORD word = attributes & 0xFFFF & ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL);

    mode_t mode = st.st_mode & 07777;
    if (hasUnixMode) mode = (mode & ~0777) | (unixMode & 0777);
    // For files, read-only and the write bits are kept in step: a Unix mode without write bits
    // sets READONLY, READONLY clears every write bit, and without READONLY a file left with no
    // write bits gets some back.
    if (!S_ISDIR(st.st_mode)) {
        if (hasUnixMode && !(unixMode & 0222)) word |= FILE_ATTRIBUTE_READONLY;
        if (word & FILE_ATTRIBUTE_READONLY)
            mode &= ~0222;
        else if (!(mode & 0222))
            mode |= hasUnixMode ? 0200 : WritableBits();
    }
    // The setuid and setgid bits are always dropped.
    mode &= ~(S_ISUID | S_ISGID);
    // Changing nothing costs a system call per extracted file; it is left out.
    if (mode != (st.st_mode & 07777) && chmod(path.c_str(), mode) != 0) return 0;

    char buffer[16];
    // A word of 0 is stored as NORMAL, which is also what AttributesOf reports for it.
    int n = snprintf(buffer, sizeof buffer, "0x%x", word == 0 ? FILE_ATTRIBUTE_NORMAL : word);
    setxattr(path.c_str(), kDosAttrib, buffer, size_t(n), 0); // kept where the file system allows
    return 1;
}

} // namespace win

namespace host {

int OpenRegularFile(const std::string& hostPath, int flags, unsigned mode) {
    // O_NONBLOCK keeps a FIFO from blocking the open. The fstat that follows rejects every type
    // but a regular file and closes what was opened.
    int fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode_t(mode));
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int DescriptorOf(win::HANDLE handle) {
    return win::Fd(handle);
}

win::HANDLE HandleOf(int fd) {
    // The counterpart of DescriptorOf: a negative fd gives INVALID_HANDLE_VALUE.
    return fd < 0 ? win::INVALID_HANDLE_VALUE : new win::FileHandle{fd};
}

} // namespace host

namespace host {
namespace {
// A read stream for the copy loops; ended stays true once a read returns nothing or fails.
struct ReadHandle {
    int fd;
    bool ended;
};
} // namespace

FileId OpenFileRead(const std::string& path) {
    if (path.empty()) return 0;
    int fd = OpenRegularFile(text::ToHostPath(path), O_RDONLY);
    if (fd < 0) return 0;
    // A FileId of 0 means failure. The object is freed by CloseFile.
    return reinterpret_cast<FileId>(new ReadHandle{fd, false});
}

std::uint32_t ReadData(FileId file, void* buffer, std::uint32_t size) {
    auto* h = reinterpret_cast<ReadHandle*>(file);
    if (!h) return 0;
    std::uint32_t done = 0;
    char* p = static_cast<char*>(buffer);
    // Fills the buffer fully unless the data ends or a read fails. A short count is the only sign
    // of either, and AtEnd reports true after it.
    while (done < size) {
        ssize_t n = read(h->fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            h->ended = true; // the end, or an error: either way no more data comes
            break;
        }
        done += static_cast<std::uint32_t>(n);
    }
    return done;
}

// Also true before any short read once the position has reached the size, so a file read exactly
// to its end counts as ended. A failing lseek or fstat counts as ended too.
bool AtEnd(FileId file) {
    auto* h = reinterpret_cast<ReadHandle*>(file);
    if (!h || h->ended) return true;
    struct stat st {};
    off_t pos = lseek(h->fd, 0, SEEK_CUR);
    if (pos < 0 || fstat(h->fd, &st) != 0) return true;
    return pos >= st.st_size;
}

void CloseFile(FileId file) {
    auto* h = reinterpret_cast<ReadHandle*>(file);
    if (!h) return;
    close(h->fd);
    delete h;
}

// Gives -1 for an empty path, a missing file or a folder. stat follows links.
std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(text::ToHostPath(path).c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? -1 : std::int64_t(st.st_size);
}

// Refused for folders and for files read-only by the emulated attributes, not only by the disk's
// permissions. Negative sizes are refused; a larger size lets truncate extend the file.
bool TruncateFile(const std::string& path, std::int64_t size) {
    if (path.empty() || size < 0) return false;
    win::DWORD attributes = win::GetFileAttributesA(path.c_str());
    if (attributes == win::INVALID_FILE_ATTRIBUTES ||
        (attributes & (win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    return truncate(text::ToHostPath(path).c_str(), off_t(size)) == 0;
}

} // namespace host
