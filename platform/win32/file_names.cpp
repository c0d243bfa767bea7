// Whole-file operations by name on Windows: delete, rename, copy, replace, size, truncate.
// Replacing is MoveFileExW with replacement, written through to the disk; the program's
// refusals (a folder or a read-only file at the target) are checked first, so that they
// hold whatever the file system would allow.
#include "platform/pending_file.h"
#include "platform/win32/windows_api.h"

#include <vector>

namespace win {

BOOL DeleteFileA(const char* fileName) {
    if (!fileName || !*fileName) return 0;
    return ::DeleteFileW(host::WidePath(fileName).c_str());
}

BOOL MoveFileA(const char* existingName, const char* newName) {
    if (!existingName || !newName || !*existingName || !*newName) return 0;
    return ::MoveFileW(host::WidePath(existingName).c_str(), host::WidePath(newName).c_str());
}

// The copy is written to a pending file beside the target and given the target's name only
// when complete, so that a failed copy leaves the target as it was and an installed program
// is never half there; the target's refusals are ReplaceFile's (a read-only file or a
// folder stays). As the system's copy does, it takes the source's last-write time and
// attributes.
BOOL CopyFileA(const char* existingName, const char* newName, BOOL failIfExists) {
    if (!existingName || !newName || !*existingName || !*newName) return 0;
    if (failIfExists &&
        ::GetFileAttributesW(host::WidePath(newName).c_str()) != INVALID_FILE_ATTRIBUTES) {
        ::SetLastError(ERROR_FILE_EXISTS);
        return 0;
    }
    // Only a file on a disk is copied: a pipe or a device has no end to copy up to.
    host::Handle source{host::OpenDiskFile(existingName, GENERIC_READ, FILE_SHARE_READ,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)};
    if (!source) return 0;
    host::PendingFile pending;
    if (!host::CreatePendingFile(newName, pending)) return 0;
    std::vector<char> buffer(65536);
    for (;;) {
        ::DWORD n = 0, written = 0;
        if (!::ReadFile(source.get(), buffer.data(), ::DWORD(buffer.size()), &n, nullptr)) return 0;
        if (n == 0) break;
        if (!::WriteFile(pending.handle.get(), buffer.data(), n, &written, nullptr) || written != n)
            return 0; // the pending copy is discarded
    }
    ::FILETIME written{};
    if (!::GetFileTime(source.get(), nullptr, nullptr, &written) ||
        !::SetFileTime(pending.handle.get(), nullptr, nullptr, &written))
        return 0;
    ::DWORD attributes = ::GetFileAttributesW(host::WidePath(existingName).c_str());
    if (!host::PlacePendingFile(pending, newName)) return 0;
    if (attributes != INVALID_FILE_ATTRIBUTES)
        ::SetFileAttributesW(host::WidePath(newName).c_str(), attributes);
    return 1;
}

} // namespace win

namespace host {

std::int64_t FileSize(const std::string& path) {
    ::WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() ||
        !::GetFileAttributesExW(WidePath(path).c_str(), ::GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return std::int64_t((std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool TruncateFile(const std::string& path, std::int64_t size) {
    if (path.empty() || size < 0) return false;
    ::HANDLE h = OpenDiskFile(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::LARGE_INTEGER at{};
    at.QuadPart = size;
    bool ok = ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
    return ::CloseHandle(h) && ok;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    const std::wstring target = WidePath(to);
    ::DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return false;
    return ::MoveFileExW(WidePath(from).c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace host
