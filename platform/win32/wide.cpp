// Program text (UTF-8) and the system's UTF-16 at the edge of every "W" call, through the
// shared conversions (platform/text.h). They refuse what they cannot convert whole: a path
// with a replacement character in it could name another file.
#include "platform/text.h"
#include "platform/win32/windows_api.h"

namespace host {

bool ToWide(std::string_view utf8, std::wstring& out) {
    std::u16string utf16;
    if (!text::Utf8ToUtf16(utf8, utf16)) return false;
    out.assign(utf16.begin(), utf16.end());
    return true;
}

bool FromWide(std::wstring_view wide, std::string& out) {
    return text::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()), out);
}

std::string ShownFromWide(std::wstring_view wide) {
    std::u16string utf16(wide.begin(), wide.end());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const bool high = utf16[i] >= 0xD800 && utf16[i] < 0xDC00;
        const bool low = utf16[i] >= 0xDC00 && utf16[i] < 0xE000;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000)
            ++i; // a pair
        else if (high || low)
            utf16[i] = 0xFFFD;
    }
    std::string out;
    text::Utf16ToUtf8(utf16, out);
    return out;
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
