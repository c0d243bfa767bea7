/*
 * Converts text between UTF-8, UTF-16 and the two single-byte code pages cp1252 and cp850. All
 * UTF-8 input goes through one strict decoder, NextCodePoint. Each code page is read through a
 * 128-entry table for bytes 0x80–0xFF, while bytes below 0x80 stay ASCII. For the reverse
 * direction, each table is inverted once into a 65,536-entry map on first use and kept for the
 * rest of the process. The conversions clear their output and return false at the first character
 * they cannot take.
 */
#include "platform/text.h"

#include "platform/codepage_tables.h"

#include <array>

namespace text {
namespace {

// Encodes one code point in 1 to 4 bytes. Example: U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9. Callers pass only values that are valid or already decoded, so no range
// check is made here.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at `pos`; returns false on a malformed, overlong or
// surrogate sequence.
bool NextCodePoint(std::string_view s, size_t& pos, char32_t& c) {
    // Each lead-byte branch records how many continuation bytes follow and the smallest code point
    // that length may carry. Without that minimum, an overlong form such as C0 80 would decode to
    // U+0000.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    int extra;
    char32_t min;
    if (b0 < 0x80) {
        c = b0;
        ++pos;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        // A stray continuation byte (10xxxxxx) and the bytes F8–FF fall here.
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        // Checks the end before reading, so a sequence cut off by the end of the text fails
        // instead of reading past it. pos only advances on success, which lets callers restart at
        // the same byte.
        if (pos + i >= s.size() || (byte(pos + i) & 0xC0) != 0x80) return false;
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    pos += extra + 1;
    return true;
}

using Inverse = std::array<short, 0x10000>;

// Unicode (BMP) -> byte of a code page whose upper half is `upper`; -1 where it has none.
Inverse InverseOf(const char16_t (&upper)[128]) {
    // Every BMP character starts with no byte (-1), so anything not listed below is refused. A
    // character listed twice in the upper half maps to the later byte.
    Inverse t;
    t.fill(-1);
    for (int b = 0; b < 0x80; ++b)
        t[b] = short(b);
    for (int i = 0; i < 128; ++i)
        t[upper[i]] = short(0x80 + i);
    return t;
}

std::string ToUtf8(std::string_view bytes, const char16_t (&upper)[128]) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        // Every byte has a character, so this direction cannot fail and needs no result flag.
        AppendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(upper[b - 0x80]));
    }
    return out;
}

bool FromUtf8(std::string_view utf8, std::string& out, const Inverse& table) {
    out.clear();
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t c;
        if (!NextCodePoint(utf8, pos, c)) return false;
        // The inverse covers only the BMP, so any code point from U+10000 up has no byte.
        int b = c < 0x10000 ? table[c] : -1;
        if (b < 0) return false;
        out.push_back(static_cast<char>(b));
    }
    return true;
}

const Inverse& UnicodeToCp1252() {
    // Built on the first call and reused afterwards. Each table holds 65,536 shorts.
    static const Inverse table = InverseOf(cp::kCp1252ToUnicode);
    return table;
}

const Inverse& UnicodeToCp850() {
    static const Inverse table = InverseOf(cp::kCp850ToUnicode);
    return table;
}

} // namespace

bool IsUtf8(std::string_view utf8) {
    char32_t c;
    for (size_t pos = 0; pos < utf8.size();)
        if (!NextCodePoint(utf8, pos, c)) return false;
    return true;
}

std::string ShownUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // An invalid sequence is replaced by one U+FFFD, and the scan resumes at the very next byte.
    // Example: a cut-off sequence E2 82 yields two U+FFFD. Well-formed sequences are copied
    // unchanged.
    for (size_t pos = 0; pos < bytes.size();) {
        size_t start = pos;
        char32_t c;
        if (NextCodePoint(bytes, pos, c)) {
            out.append(bytes.substr(start, pos - start));
        } else {
            AppendUtf8(out, 0xFFFD);
            pos = start + 1;
        }
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    return ToUtf8(cp1252, cp::kCp1252ToUnicode);
}

bool Utf8ToCp1252(std::string_view utf8, std::string& out) {
    return FromUtf8(utf8, out, UnicodeToCp1252());
}

std::string Cp850ToUtf8(std::string_view cp850) {
    return ToUtf8(cp850, cp::kCp850ToUnicode);
}

bool Utf8ToCp850(std::string_view utf8, std::string& out) {
    return FromUtf8(utf8, out, UnicodeToCp850());
}

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
    out.clear();
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t c;
        if (!NextCodePoint(utf8, pos, c)) return false;
        // Above the BMP the value is split into a surrogate pair. Example: U+1F600 − 0x10000 =
        // 0xF600, giving high 0xD800+0x3D = D83D and low 0xDC00+0x200 = DE00.
        if (c < 0x10000) {
            out.push_back(char16_t(c));
        } else {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        }
    }
    return true;
}

bool Utf16ToUtf8(std::u16string_view utf16, std::string& out) {
    out.clear();
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // A low surrogate with no high one before it is unpaired and is refused.
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)
                return false;
            // Joins the pair and skips its second unit. Example: D83D DE00 gives 0x10000 +
            // (0x3D<<10) + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        }
        AppendUtf8(out, c);
    }
    return true;
}

} // namespace text
