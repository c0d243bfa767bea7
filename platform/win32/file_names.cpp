// Whole-file operations by name on Windows: delete, rename, copy, replace, size, truncate.
// Replacing is MoveFileExA with replacement, written through to the disk; the program's
// refusals (a folder or a read-only file at the target) are checked first, so that they
// hold whatever the file system would allow.
#include "platform/win32/windows_api.h"

namespace win {

BOOL DeleteFileA(const char* fileName) {
    if (!fileName || !*fileName) return 0;
    return ::DeleteFileA(fileName);
}

BOOL MoveFileA(const char* existingName, const char* newName) {
    if (!existingName || !newName || !*existingName || !*newName) return 0;
    return ::MoveFileA(existingName, newName);
}

BOOL CopyFileA(const char* existingName, const char* newName, BOOL failIfExists) {
    if (!existingName || !newName || !*existingName || !*newName) return 0;
    // Only a file on a disk is copied: a pipe or a device has no end to copy up to.
    ::HANDLE source =
        host::OpenDiskFile(existingName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (source == INVALID_HANDLE_VALUE) return 0;
    ::CloseHandle(source);
    // A read-only target refuses, as the system's own copy refuses it (which Wine as root
    // does not).
    ::DWORD target = ::GetFileAttributesA(newName);
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return ::CopyFileA(existingName, newName, failIfExists);
}

} // namespace win

namespace host {

std::int64_t FileSize(const std::string& path) {
    ::WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !::GetFileAttributesExA(path.c_str(), ::GetFileExInfoStandard, &data) ||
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
    ::DWORD attributes = ::GetFileAttributesA(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return false;
    return ::MoveFileExA(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace host
