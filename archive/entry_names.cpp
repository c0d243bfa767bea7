/*
 * Converts entry names between program text with "\" separators and the bytes a zip record stores.
 * When writing, EncodeName stores a name in CP850 when every character converts and otherwise
 * keeps it as UTF-8 marked utf8. UnicodePathField then adds a 0x7075 field holding the UTF-8 name
 * for a non-ASCII CP850 name. When reading, DecodeEntryName takes such a field whose CRC matches
 * the stored bytes; failing that, it takes the bytes as UTF-8 when the UTF-8 flag is set or a Unix
 * or macOS host stored valid UTF-8, and as CP850 otherwise. It reports whether the result is the
 * whole, usable name.
 */
#include "archive/entry_names.h"

#include "platform/text.h"

#include <algorithm>
#include <zlib.h>

namespace {

constexpr std::uint16_t kUnicodePathId = 0x7075;
constexpr std::uint8_t kUnicodePathVersion = 1;
// "Version made by" hosts whose tools store names in the system's own character set,
// which is UTF-8 on today's systems.
constexpr std::uint32_t kHostUnix = 3;
constexpr std::uint32_t kHostMacOs = 19;

// Little-endian value of `width` bytes at `at`, built from the last byte down: bytes 75 70 give
// 0x7075. The caller keeps at + width within `s`.
std::uint32_t Little(std::string_view s, std::size_t at, std::size_t width) {
    std::uint32_t v = 0;
    for (std::size_t i = width; i-- > 0;)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

} // namespace

std::optional<std::string_view> UnicodePathName(std::string_view extra,
                                                std::string_view storedName) {
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        std::uint32_t id = Little(extra, at, 2);
        std::size_t size = Little(extra, at + 2, 2);
        // A record that runs past the extra field ends the search, since nothing after it can be
        // located.
        if (at + 4 + size > extra.size()) return std::nullopt;
        std::string_view field = extra.substr(at + 4, size);
        if (id == kUnicodePathId && size >= 5 &&
            static_cast<std::uint8_t>(field[0]) == kUnicodePathVersion) {
            auto crc = std::uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(storedName.data()),
                                           uInt(storedName.size())));
            // The field counts only when its CRC is that of the stored name bytes, so a field that
            // does not belong to those bytes is ignored.
            if (Little(field, 1, 4) == crc) return field.substr(5);
        }
        at += 4 + size;
    }
    return std::nullopt;
}

EncodedName EncodeName(std::string_view localName) {
    EncodedName name;
    name.utf8 = !text::Utf8ToCp850(localName, name.stored);
    if (name.utf8) name.stored.assign(localName);
    std::replace(name.stored.begin(), name.stored.end(), '\\', '/');
    return name;
}

std::string UnicodePathField(const std::string& localName, const EncodedName& name) {
    // Nothing is added when the name is already stored as UTF-8, or is pure ASCII, which CP850
    // holds unchanged.
    if (name.utf8 || std::all_of(localName.begin(), localName.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string();
    std::string utf8 = localName;
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    const std::string& stored = name.stored;
    auto crc = static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0),
                                                reinterpret_cast<const Bytef*>(stored.data()),
                                                static_cast<uInt>(stored.size())));
    std::string field;
    auto put = [&field](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            field += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(kUnicodePathId, 2);
    // Data size is the version byte, the CRC and the name: a 10-byte UTF-8 name gives 15, in a
    // 19-byte field.
    put(static_cast<std::uint32_t>(1 + 4 + utf8.size()), 2);
    put(kUnicodePathVersion, 1);
    put(crc, 4);
    return field + utf8;
}

bool DecodeEntryName(const StoredName& name, std::string& out) {
    std::string_view bytes =
        name.bytes.substr(0, std::min<std::uint64_t>(name.bytes.size(), name.length));
    bool whole = bytes.size() == name.length;
    // A NUL byte cuts the name short and makes it unusable for writing a file.
    if (std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
        whole = false;
    }

    std::optional<std::string_view> utf8;
    // The Unicode path field is consulted only for a name read whole, because its CRC covers the
    // full stored bytes.
    if (whole) utf8 = UnicodePathName(name.extra, bytes);
    if (!utf8 && (name.utf8Flag || ((name.versionMadeBy >> 8 == kHostUnix ||
                                     name.versionMadeBy >> 8 == kHostMacOs) &&
                                    text::IsUtf8(bytes))))
        utf8 = bytes;

    if (utf8) {
        std::string_view text = *utf8;
        if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
            text = text.substr(0, nul);
            whole = false;
        }
        if (text::IsUtf8(text)) {
            out.assign(text);
        } else {
            out = text::ShownUtf8(text);
            whole = false;
        }
    } else {
        out = text::Cp850ToUtf8(bytes);
    }
    std::replace(out.begin(), out.end(), '/', '\\');
    return whole;
}
