// Program text (UTF-8) and the system's UTF-16 at the edge of every "W" call. The
// conversions refuse what they cannot convert whole: a path with a replacement character in
// it could name another file.
#include "platform/win32/windows_api.h"

namespace host {

bool ToWide(std::string_view utf8, std::wstring& out) {
    out.clear();
    if (utf8.empty()) return true;
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        int(utf8.size()), nullptr, 0);
    if (n <= 0) return false;
    out.resize(size_t(n));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()),
                                 out.data(), n) == n;
}

bool FromWide(std::wstring_view wide, std::string& out) {
    out.clear();
    if (wide.empty()) return true;
    const int n = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                                        int(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    out.resize(size_t(n));
    return ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), int(wide.size()),
                                 out.data(), n, nullptr, nullptr) == n;
}

namespace {

// The plain form holds up to MAX_PATH - 1 characters, a folder to be made 12 fewer (room
// for an 8.3 name below it); anything from there on takes the extended form.
constexpr size_t kPlainLimit = MAX_PATH - 12;

bool Extended(std::wstring_view path) {
    return path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\");
}

} // namespace

std::wstring WidePath(std::string_view path) {
    std::wstring wide;
    if (!ToWide(path, wide) || wide.find(L'\0') != std::wstring::npos) return {};
    if (wide.size() < kPlainLimit || Extended(wide)) return wide;
    // The extended form is taken as it is written, so it is written out in full first.
    std::wstring full(wide.size() + MAX_PATH, L'\0');
    for (;;) {
        const ::DWORD n =
            ::GetFullPathNameW(wide.c_str(), ::DWORD(full.size()), full.data(), nullptr);
        if (n == 0) return wide; // the system's own refusal follows
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n); // n is the room needed, the end zero included
    }
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return full;
}

} // namespace host
