// Attributes on Windows: the system's attribute word. Entries made on Unix carry a Unix
// mode in the high 16 bits of the word handed in; it is no Windows attribute, so only the
// low bits the system lets one set reach it, and a Unix mode without write bits makes the
// file read-only, as on the Linux host.
#include "platform/win32/windows_api.h"

namespace win {

DWORD GetFileAttributesA(const char* fileName) {
    if (!fileName || !*fileName) return INVALID_FILE_ATTRIBUTES;
    return ::GetFileAttributesW(host::WidePath(fileName).c_str());
}

BOOL SetFileAttributesA(const char* fileName, DWORD attributes) {
    if (!fileName || !*fileName) return 0;
    return ::SetFileAttributesW(host::WidePath(fileName).c_str(),
                                host::SystemAttributeWord(attributes));
}

} // namespace win

namespace host {

::DWORD SystemAttributeWord(win::DWORD attributes) {
    ::DWORD unixMode = attributes >> 16;
    ::DWORD type = unixMode & 0170000;
    bool hasUnixMode = type == 0100000 || type == 0040000 || type == 0120000;
    ::DWORD word =
        attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                      FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (hasUnixMode && type != 0040000 && !(unixMode & 0222)) word |= FILE_ATTRIBUTE_READONLY;
    if (word != FILE_ATTRIBUTE_NORMAL) word &= ~::DWORD(FILE_ATTRIBUTE_NORMAL);
    return word == 0 ? FILE_ATTRIBUTE_NORMAL : word;
}

} // namespace host
