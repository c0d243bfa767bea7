// Windows-style file handles on POSIX: a handle is the file's descriptor. A read-only file
// (see attributes.cpp) refuses every write access, even for root; only regular files open.
#include "platform/posix/attribute_word.h"
#include "platform/posix/descriptors.h"
#include "platform/text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace win {

using host::DescriptorOf;

// The share mode is ignored. The access bits pick O_RDONLY, O_WRONLY or O_RDWR, and the
// disposition picks O_CREAT, O_EXCL and O_TRUNC. A null or empty name, a folder or an unknown
// disposition gives INVALID_HANDLE_VALUE before anything is opened.
HANDLE CreateFileA(const char* fileName, DWORD access, DWORD /*shareMode*/, DWORD disposition,
                   DWORD flagsAndAttributes) {
    if (!fileName || !*fileName) return INVALID_HANDLE_VALUE;
    std::string path = text::ToHostPath(fileName);
    struct stat st {};
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return INVALID_HANDLE_VALUE;

    int flags = O_CLOEXEC;
    bool wantsWrite = access & GENERIC_WRITE;
    // GENERIC_READ alone, or no access bit at all, opens read-only.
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
        // Truncating needs write access, so a read-only request is refused here rather than passed
        // to open.
        if (!wantsWrite) return INVALID_HANDLE_VALUE;
        flags |= O_TRUNC;
        break;
    default:
        return INVALID_HANDLE_VALUE;
    }

    // An existing file whose contents would be dropped counts as written to, even when write
    // access was not asked for.
    bool replaces = exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (exists) {
        DWORD attrs = AttributesOf(path, st);
        // A read-only file refuses every write access, even for root.
        if ((wantsWrite || replaces) && (attrs & FILE_ATTRIBUTE_READONLY))
            return INVALID_HANDLE_VALUE;
        // Replacing a hidden or system file requires asking for those attributes.
        if (disposition == CREATE_ALWAYS) {
            DWORD special = attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
            // Every hidden or system bit on the file must also be in the caller's flags. For
            // example, with attributes hidden|system and flags hidden, the system bit is left over
            // and the call fails.
            if (special & ~flagsAndAttributes) return INVALID_HANDLE_VALUE;
        }
    }

    // The path was checked by stat; OpenRegularFile checks again on the opened descriptor, so
    // whatever took the name in between must still be a regular file.
    host::Descriptor fd = host::OpenRegularFile(path, flags, 0666);
    if (!fd) return INVALID_HANDLE_VALUE;
    // A replaced file loses its stored attribute word, so its old hidden and system bits do not
    // carry over. A failure to remove it is ignored.
    if (exists && disposition == CREATE_ALWAYS) fremovexattr(fd.get(), kDosAttrib);
    return host::HandleOf(fd.release());
}

BOOL CloseHandle(HANDLE handle) {
    int fd = DescriptorOf(handle);
    return fd >= 0 && close(fd) == 0;
}

// One read, repeated only when interrupted. At end of file it succeeds with a count of 0, and
// *read stays 0 on failure.
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read) {
    int fd = DescriptorOf(file);
    if (read) *read = 0;
    if (fd < 0) return 0;
    ssize_t n;
    do {
        n = ::read(fd, buffer, toRead);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return 0;
    if (read) *read = static_cast<DWORD>(n);
    return 1;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written) {
    int fd = DescriptorOf(file);
    if (written) *written = 0;
    if (fd < 0) return 0;
    const char* p = static_cast<const char*>(buffer);
    DWORD done = 0;
    // Short writes go on from where they stopped; an error or a zero-byte write ends the loop, and
    // the call then fails with the partial count in *written.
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
    int fd = DescriptorOf(file);
    // An unknown move method maps to -1 and makes the call fail before any seek.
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

BOOL GetFileSizeEx(HANDLE file, std::int64_t* size) {
    int fd = DescriptorOf(file);
    struct stat st {};
    if (fd < 0 || !size || fstat(fd, &st) != 0) return 0;
    *size = st.st_size;
    return 1;
}

BOOL SetEndOfFile(HANDLE file) {
    int fd = DescriptorOf(file);
    // The file is cut at the current position, so the caller seeks first; a failed seek fails the
    // call.
    off_t at = fd < 0 ? -1 : lseek(fd, 0, SEEK_CUR);
    return at >= 0 && ftruncate(fd, at) == 0;
}

BOOL FlushFileBuffers(HANDLE file) {
    int fd = DescriptorOf(file);
    return fd >= 0 && fsync(fd) == 0;
}

} // namespace win

namespace host {

// O_NONBLOCK keeps a FIFO of that name from stalling the open. Anything that is not a regular file
// is closed again, so an empty Descriptor means either a failed open or the wrong kind of file.
Descriptor OpenRegularFile(const std::string& hostPath, int flags, unsigned mode) {
    Descriptor fd{open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode_t(mode))};
    struct stat st {};
    if (fd && (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) fd.reset();
    return fd;
}

} // namespace host
