#pragma once
// Entry names from archive form to local form (cp1252, "\" between folders), shared by
// the reader and extraction, and the Unicode Path field the writer adds to a name.
//
// The stored bytes of a name are read, in this order, as:
//  1. the UTF-8 name of an Info-ZIP Unicode Path extra field (0x7075, version 1) whose
//     CRC-32 is that of the stored bytes (a field left over from a renamed entry has
//     another CRC and is ignored);
//  2. UTF-8, when flag bit 11 says so;
//  3. UTF-8, when the entry was made on Unix or macOS and its bytes are valid UTF-8:
//     Info-ZIP's zip in a UTF-8 locale stores names so, without flag or field;
//  4. otherwise cp850, the OEM code page of the systems the archives are made for.
// A UTF-8 name without a cp1252 form is shown as far as it goes but is not usable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The name buffer of one call: a stored name of up to 499 bytes fits with its zero byte.
constexpr std::size_t kNameBufferSize = 500;

// What the central record tells about one entry's name.
struct StoredName {
    std::string_view bytes;   // the fetched bytes; fewer than `length` when cut
    std::uint64_t length = 0; // the stored length
    bool utf8Flag = false;    // general-purpose flag bit 11
    std::uint32_t versionMadeBy = 0;
    std::string_view extra; // the central extra field
};

// The UTF-8 name of the first Info-ZIP Unicode Path field (0x7075) of version 1 in
// `extra` whose CRC-32 is that of `storedName`; none when there is no such field or the
// extra field is malformed before it.
std::optional<std::string_view> UnicodePathName(std::string_view extra,
                                                std::string_view storedName);

// The Info-ZIP Unicode Path extra field for an entry whose name (`localName`, cp1252) is
// not plain ASCII: id 0x7075, its size, version 1, the CRC-32 of the name as stored
// (`storedName`), then the name in UTF-8 with "/" separators. Empty for a plain ASCII name.
std::string UnicodePathField(const std::string& localName, const std::string& storedName);

// Archive form -> local form as above. Returns true when `out` is the entry's whole
// name: false when the name is 500 bytes or longer (cut to 499), holds a NUL byte (cut
// there) or has no cp1252 form.
bool DecodeEntryName(const StoredName& name, std::string& out);
