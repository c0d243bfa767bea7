// Reading the first line of a text file. Only a regular file is read: a FIFO, a device
// or a folder of that name gives the empty text at once, without waiting on it.
#include "platform/files.h"
#include "platform/posix/descriptors.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

std::string ReadFirstLine(const std::string& path) {
    std::string line;
    Descriptor fd = OpenRegularFile(text::ToHostPath(path), O_RDONLY);
    if (!fd) return line;
    char buffer[1024];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n <= 0) break;
        size_t end = 0;
        while (end < size_t(n) && buffer[end] != '\r' && buffer[end] != '\n' && buffer[end] != 0)
            ++end;
        line.append(buffer, end);
        if (end < size_t(n)) break;
    }
    return line;
}

} // namespace host
