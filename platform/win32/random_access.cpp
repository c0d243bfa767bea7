// Read-only files read at any offset on Windows: each read names its offset, so the
// handle's own file position does not matter.
#include "platform/random_access.h"

#include "platform/win32/windows_api.h"

namespace host {

Handle OpenRandomFile(const std::string& path) {
    return Handle{OpenDiskFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)};
}

std::int64_t ReadAt(win::HANDLE file, std::uint64_t offset, void* buffer, std::uint32_t size) {
    if (file == INVALID_HANDLE_VALUE) return -1;
    std::uint32_t done = 0;
    while (done < size) {
        ::OVERLAPPED at{};
        at.Offset = ::DWORD((offset + done) & 0xFFFFFFFFu);
        at.OffsetHigh = ::DWORD((offset + done) >> 32);
        ::DWORD n = 0;
        if (!::ReadFile(file, static_cast<char*>(buffer) + done, size - done, &n, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

} // namespace host
