// Files held open with share rules, emulated with flock among the program's processes.
#include "platform/held_file.h"

#include "platform/posix/descriptors.h"
#include "platform/text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

bool IsRegular(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Read-only as the program sees it (the same rule as GetFileAttributesA: a file without
// write permission bits); root's freedom to write anyway is not passed on.
bool IsReadOnly(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return true;
    return (st.st_mode & 0222) == 0;
}

// Opened with O_NONBLOCK so that a FIFO of that name cannot stall the open; regular files
// are then switched back to ordinary blocking I/O.
Descriptor OpenNonBlocking(const std::string& hostPath, int flags, mode_t mode = 0) {
    return Descriptor{open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode)};
}

HeldFile Hold(Descriptor fd, bool writable) {
    int flags = fcntl(fd.get(), F_GETFL);
    if (flags != -1) fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    HeldFile held;
    held.handle.reset(HandleOf(fd.release()));
    held.writable = writable;
    return held;
}

bool Lock(int fd, int how) {
    while (flock(fd, how | LOCK_NB) != 0)
        if (errno != EINTR) return false;
    return true;
}

} // namespace

HeldFile OpenHeldFile(const std::string& path) {
    if (path.empty()) return {};
    std::string hostPath = text::ToHostPath(path);

    Descriptor fd = OpenNonBlocking(hostPath, O_RDWR);
    if (fd && IsRegular(fd.get()) && !IsReadOnly(fd.get()) && Lock(fd.get(), LOCK_EX))
        return Hold(std::move(fd), true);
    // Read access alone is compatible with another reader, never with a writer.
    fd = OpenNonBlocking(hostPath, O_RDONLY);
    if (fd && IsRegular(fd.get()) && Lock(fd.get(), LOCK_SH)) return Hold(std::move(fd), false);
    return {};
}

HeldFile CreateHeldFile(const std::string& path) {
    if (path.empty()) return {};
    std::string hostPath = text::ToHostPath(path);

    // A file made just now is ours whatever the umask says; an existing one must pass the
    // read-only test and be free before a single byte of it is dropped.
    Descriptor fd = OpenNonBlocking(hostPath, O_RDWR | O_CREAT | O_EXCL, 0666);
    // The new name is made durable at once; RewriteHeldFile flushes what it is given.
    if (fd)
        return Lock(fd.get(), LOCK_EX) && SyncFolderOf(hostPath) ? Hold(std::move(fd), true)
                                                                 : HeldFile{};
    if (errno != EEXIST) return {};
    fd = OpenNonBlocking(hostPath, O_RDWR);
    if (fd && IsRegular(fd.get()) && !IsReadOnly(fd.get()) && Lock(fd.get(), LOCK_EX) &&
        ftruncate(fd.get(), 0) == 0)
        return Hold(std::move(fd), true);
    return {};
}

bool ReadHeldFile(const HeldFile& file, std::string& contents) {
    int fd = DescriptorOf(file.handle.get());
    contents.clear();
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, off_t(contents.size()));
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            contents.clear();
            return false;
        }
        contents.append(buffer, size_t(n));
    }
}

bool RewriteHeldFile(const HeldFile& file, std::string_view contents) {
    int fd = DescriptorOf(file.handle.get());
    if (fd < 0 || !file.writable) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    if (off_t(contents.size()) > st.st_size) {
        int rc = posix_fallocate(fd, 0, off_t(contents.size()));
        // Only a file system that cannot reserve at all is let through without the room. A
        // failed reservation may have grown the file; its old length is restored.
        if (rc != 0 && rc != EOPNOTSUPP && rc != ENOSYS) {
            [[maybe_unused]] int restored = ftruncate(fd, st.st_size);
            return false;
        }
    }
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = pwrite(fd, contents.data() + done, contents.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    while (ftruncate(fd, off_t(contents.size())) != 0)
        if (errno != EINTR) return false;
    // Written back means on the device: a power cut leaves the new contents.
    return fsync(fd) == 0;
}

} // namespace host
