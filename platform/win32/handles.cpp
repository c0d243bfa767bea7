// File handles on Windows: the system's own. Only files on a disk open: a folder fails
// to open without backup semantics anyway, and a pipe or a device (NUL, CON, COM1) is
// closed again at once, as the program has no use for them. Share modes and the refusals
// of read-only and hidden files are the system's.
#include "platform/win32/windows_api.h"

namespace host {

::HANDLE OpenDiskFile(const char* path, ::DWORD access, ::DWORD share, ::DWORD disposition,
                      ::DWORD flagsAndAttributes) {
    if (!path || !*path) return INVALID_HANDLE_VALUE;
    ::HANDLE h =
        ::CreateFileA(path, access, share, nullptr, disposition, flagsAndAttributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

} // namespace host

namespace win {

HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode,
                   DWORD creationDisposition, DWORD flagsAndAttributes) {
    return host::OpenDiskFile(fileName, desiredAccess, shareMode, creationDisposition,
                              flagsAndAttributes);
}

BOOL CloseHandle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return 0;
    return ::CloseHandle(handle);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read) {
    ::DWORD n = 0;
    BOOL ok = ::ReadFile(file, buffer, toRead, &n, nullptr);
    if (read) *read = n;
    return ok;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written) {
    ::DWORD n = 0;
    BOOL ok = ::WriteFile(file, buffer, toWrite, &n, nullptr);
    if (written) *written = n;
    return ok && n == toWrite;
}

BOOL SetFilePointerEx(HANDLE file, std::int64_t distance, std::int64_t* newPosition,
                      DWORD moveMethod) {
    ::LARGE_INTEGER by{}, at{};
    by.QuadPart = distance;
    if (!::SetFilePointerEx(file, by, &at, moveMethod)) return 0;
    if (newPosition) *newPosition = at.QuadPart;
    return 1;
}

BOOL GetFileSizeEx(HANDLE file, std::int64_t* size) {
    ::LARGE_INTEGER got{};
    if (!size || !::GetFileSizeEx(file, &got)) return 0;
    *size = got.QuadPart;
    return 1;
}

BOOL SetEndOfFile(HANDLE file) {
    return ::SetEndOfFile(file);
}

BOOL FlushFileBuffers(HANDLE file) {
    return ::FlushFileBuffers(file);
}

} // namespace win
