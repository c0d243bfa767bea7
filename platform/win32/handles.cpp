// File handles on Windows: the system's own. Only files on a disk open: a folder fails
// to open without backup semantics anyway, and a pipe or a device (NUL, CON, COM1) is
// closed again at once, as the program has no use for them. Share modes are the system's.
// Two refusals of Windows are checked here before the system is asked, so that they hold
// wherever the program runs (Wine as root writes to read-only files, and it replaces hidden
// files without being asked to keep them hidden): a read-only file refuses every write
// access, and CREATE_ALWAYS replaces a hidden or system file only when the flags ask for
// those attributes.
#include "platform/win32/windows_api.h"

namespace host {
namespace {

bool Refused(const std::wstring& path, ::DWORD access, ::DWORD disposition,
             ::DWORD flagsAndAttributes) {
    ::DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false; // the system answers for these itself
    bool writes = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) ||
                  disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (writes && disposition != CREATE_NEW && (attributes & FILE_ATTRIBUTE_READONLY)) return true;
    ::DWORD special = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    return disposition == CREATE_ALWAYS && (special & ~flagsAndAttributes);
}

} // namespace

::HANDLE OpenDiskFile(const char* path, ::DWORD access, ::DWORD share, ::DWORD disposition,
                      ::DWORD flagsAndAttributes) {
    if (!path || !*path) return INVALID_HANDLE_VALUE;
    const std::wstring wide = WidePath(path);
    if (wide.empty()) {
        ::SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    if (Refused(wide, access, disposition, flagsAndAttributes)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    ::HANDLE h = ::CreateFileW(wide.c_str(), access, share, nullptr, disposition,
                               flagsAndAttributes, nullptr);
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
