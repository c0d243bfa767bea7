// Files held open with the system's own share rules: a holder asks for read and write
// access and lets others read (FILE_SHARE_READ), so an ordinary reader still gets in while
// a second holder, which asks for write access, is refused; a holder that could only get
// read access still refuses writers. Reads and writes go to explicit offsets.
#include "platform/held_file.h"

#include "platform/win32/windows_api.h"

#include <algorithm>

namespace host {
namespace {

HeldFile Hold(::HANDLE h, bool writable) {
    HeldFile held;
    held.handle.reset(h);
    held.writable = writable;
    return held;
}

::OVERLAPPED At(std::uint64_t offset) {
    ::OVERLAPPED at{};
    at.Offset = ::DWORD(offset & 0xFFFFFFFFu);
    at.OffsetHigh = ::DWORD(offset >> 32);
    return at;
}

bool SetLength(::HANDLE h, std::uint64_t length) {
    ::LARGE_INTEGER at{};
    at.QuadPart = ::LONGLONG(length);
    return ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
}

} // namespace

HeldFile OpenHeldFile(const std::string& path) {
    if (path.empty()) return {};
    ::HANDLE h = OpenDiskFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h != INVALID_HANDLE_VALUE) return Hold(h, true);
    h = OpenDiskFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL);
    if (h != INVALID_HANDLE_VALUE) return Hold(h, false);
    return {};
}

HeldFile CreateHeldFile(const std::string& path) {
    if (path.empty()) return {};
    // Opened as it is, and emptied only once held: a refusal leaves an existing file as
    // it was, and a hidden one is not refused as CREATE_ALWAYS would refuse it.
    ::HANDLE h = OpenDiskFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return {};
    if (!SetLength(h, 0)) {
        ::CloseHandle(h);
        return {};
    }
    return Hold(h, true);
}

bool ReadHeldFile(const HeldFile& file, std::string& contents) {
    contents.clear();
    if (!file) return false;
    char buffer[65536];
    for (;;) {
        ::OVERLAPPED at = At(contents.size());
        ::DWORD n = 0;
        if (!::ReadFile(file.handle.get(), buffer, sizeof buffer, &n, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) return true;
            contents.clear();
            return false;
        }
        if (n == 0) return true;
        contents.append(buffer, n);
    }
}

bool RewriteHeldFile(const HeldFile& file, std::string_view contents) {
    if (!file || !file.writable) return false;
    ::HANDLE h = file.handle.get();
    ::LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h, &size)) return false;
    // The room is reserved by growing the file first; a failed growth is undone.
    if (::LONGLONG(contents.size()) > size.QuadPart && !SetLength(h, contents.size())) {
        SetLength(h, std::uint64_t(size.QuadPart));
        return false;
    }
    size_t done = 0;
    while (done < contents.size()) {
        ::OVERLAPPED at = At(done);
        ::DWORD n = 0;
        ::DWORD chunk = ::DWORD(std::min<size_t>(contents.size() - done, 1u << 20));
        if (!::WriteFile(h, contents.data() + done, chunk, &n, &at) || n == 0) return false;
        done += n;
    }
    // Written back means on the device: a power cut leaves the new contents.
    return SetLength(h, contents.size()) && ::FlushFileBuffers(h);
}

} // namespace host
