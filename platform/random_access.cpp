// Read-only files read at any offset (pread), for the archive reader's own buffering.
#include "platform/random_access.h"

#include "platform/descriptors.h"

#include "platform/text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

// A RandomFile is the descriptor plus one: descriptor 5 gives 6, and 0 is left to mean no file,
// returned for an empty path or a failed open.
RandomFile OpenRandomFile(const std::string& path) {
    if (path.empty()) return 0;
    int fd = OpenRegularFile(text::ToHostPath(path), O_RDONLY);
    if (fd < 0) return 0;
    return RandomFile(fd) + 1; // descriptor 0 stays distinguishable from none
}

// Each call takes one off to get the descriptor back; values of 0 or below are refused.
std::int64_t ReadAt(RandomFile file, std::uint64_t offset, void* buffer, std::uint32_t size) {
    if (file <= 0) return -1;
    int fd = int(file - 1);
    std::uint32_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, static_cast<char*>(buffer) + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += std::uint32_t(n);
    }
    return done;
}

// The size comes from fstat; -1 for no file or a failed fstat.
std::int64_t RandomFileSize(RandomFile file) {
    struct stat st {};
    if (file <= 0 || fstat(int(file - 1), &st) != 0) return -1;
    return st.st_size;
}

// Closing no file does nothing.
void CloseRandomFile(RandomFile file) {
    if (file > 0) close(int(file - 1));
}

} // namespace host
