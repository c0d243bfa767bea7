// Read-only files read at any offset (pread), for the archive reader's own buffering.
#include "platform/random_access.h"

#include "platform/posix/descriptors.h"

#include "platform/text.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace host {

// An empty path is refused without asking the host; otherwise the Handle takes over the descriptor
// that OpenRegularFile gives.
Handle OpenRandomFile(const std::string& path) {
    if (path.empty()) return Handle{};
    return Handle{HandleOf(OpenRegularFile(text::ToHostPath(path), O_RDONLY).release())};
}

std::int64_t ReadAt(win::HANDLE file, std::uint64_t offset, void* buffer, std::uint32_t size) {
    int fd = DescriptorOf(file);
    if (fd < 0) return -1;
    std::uint32_t done = 0;
    // Interrupted reads are retried; a zero read ends the loop, so asking for 100 bytes where 60
    // remain returns 60.
    while (done < size) {
        ssize_t n = pread(fd, static_cast<char*>(buffer) + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += std::uint32_t(n);
    }
    return done;
}

} // namespace host
