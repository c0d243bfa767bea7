#include "archive/entry_names.h"

#include "platform/text.h"
#include "platform/win.h"

#include <cstring>
#include <zlib.h>

namespace {

constexpr std::uint16_t kUnicodePathId = 0x7075;
constexpr std::uint8_t kUnicodePathVersion = 1;
// "Version made by" hosts whose tools store names in the system's own character set,
// which is UTF-8 on today's systems.
constexpr std::uint32_t kHostUnix = 3;
constexpr std::uint32_t kHostMacOs = 19;

std::uint32_t Little(std::string_view s, std::size_t at, std::size_t width) {
    std::uint32_t v = 0;
    for (std::size_t i = width; i-- > 0;)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Whether `s` is well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
    static const std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        if (b < 0x80)
            extra = 0;
        else if (b >= 0xC2 && b < 0xE0)
            extra = 1;
        else if (b >= 0xE0 && b < 0xF0)
            extra = 2;
        else if (b >= 0xF0 && b < 0xF5)
            extra = 3;
        else
            return false;
        if (i + extra >= s.size() && extra > 0) return false;
        std::uint32_t c = extra == 0 ? b : b & (0x3Fu >> extra);
        for (std::size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3Fu);
        }
        if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

std::optional<std::string_view> UnicodePathName(std::string_view extra,
                                                std::string_view storedName) {
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        std::uint32_t id = Little(extra, at, 2);
        std::size_t size = Little(extra, at + 2, 2);
        if (at + 4 + size > extra.size()) return std::nullopt;
        std::string_view field = extra.substr(at + 4, size);
        if (id == kUnicodePathId && size >= 5 &&
            static_cast<std::uint8_t>(field[0]) == kUnicodePathVersion) {
            auto crc = std::uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(storedName.data()),
                                           uInt(storedName.size())));
            if (Little(field, 1, 4) == crc) return field.substr(5);
        }
        at += 4 + size;
    }
    return std::nullopt;
}

bool DecodeEntryName(const StoredName& name, std::string& out) {
    bool whole = true;
    std::size_t n = name.bytes.size();
    // A name of 500 bytes or more does not fit with its zero byte: it is cut to 499.
    if (name.length >= kNameBufferSize) {
        n = kNameBufferSize - 1;
        whole = false;
    }
    if (n > name.length) n = static_cast<std::size_t>(name.length);
    std::string_view bytes = name.bytes.substr(0, n);
    if (std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
        whole = false;
    }

    std::optional<std::string_view> utf8;
    if (whole) utf8 = UnicodePathName(name.extra, bytes);
    if (!utf8 && (name.utf8Flag || ((name.versionMadeBy >> 8 == kHostUnix ||
                                     name.versionMadeBy >> 8 == kHostMacOs) &&
                                    IsUtf8(bytes))))
        utf8 = bytes;

    if (utf8) {
        std::string_view text = *utf8;
        if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
            text = text.substr(0, nul);
            whole = false;
        }
        if (!text::Utf8ToCp1252(text, out)) {
            out = text::Utf8ToCp1252Lossy(text);
            whole = false;
        }
        if (out.size() >= kNameBufferSize) {
            out.resize(kNameBufferSize - 1);
            whole = false;
        }
    } else {
        // The conversion is one byte for one byte; the room of 2n + 1 bytes is the
        // documented upper bound of the call.
        std::string stored(bytes);
        std::string converted(2 * stored.size() + 1, '\0');
        win::OemToCharA(stored.c_str(), converted.data());
        converted.resize(std::strlen(converted.c_str()));
        out = std::move(converted);
    }
    for (char& c : out)
        if (c == '/') c = '\\';
    return whole;
}
