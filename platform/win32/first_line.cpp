// Reading the first line of a text file on Windows. Only a file on a disk is read: a pipe,
// a device or a folder of that name gives the empty text at once, without waiting on it.
#include "platform/win32/windows_api.h"

namespace host {

std::string ReadFirstLine(const std::string& path) {
    std::string line;
    ::HANDLE h = OpenDiskFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return line;
    char buffer[1024];
    for (;;) {
        ::DWORD n = 0;
        if (!::ReadFile(h, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
        size_t end = 0;
        while (end < n && buffer[end] != '\r' && buffer[end] != '\n' && buffer[end] != 0)
            ++end;
        line.append(buffer, end);
        if (end < n) break;
    }
    ::CloseHandle(h);
    return line;
}

} // namespace host
