#pragma once
// Entry names between local form (UTF-8, "\" between folders) and archive form, shared by
// the writer, the reader and extraction.
//
// Stored: a name whose every character has a cp850 form (the OEM code page of the systems
// the archives are made for) is stored in cp850 with flag bit 11 clear, which Windows
// tools read; when it is not plain ASCII, an Info-ZIP Unicode Path field (0x7075) beside it
// gives its UTF-8 form, which other tools read. Any other name is stored as UTF-8 with bit
// 11 set. No name is ever stored in a form that loses a character.
//
// Read: the stored bytes of a name are read, in this order, as:
//  1. the UTF-8 name of an Info-ZIP Unicode Path extra field (0x7075, version 1) whose
//     CRC-32 is that of the stored bytes (a field left over from a renamed entry has
//     another CRC and is ignored);
//  2. UTF-8, when flag bit 11 says so;
//  3. UTF-8, when the entry was made on Unix or macOS and its bytes are valid UTF-8:
//     Info-ZIP's zip in a UTF-8 locale stores names so, without flag or field;
//  4. otherwise cp850.
// Every name is kept whole, up to the 65535 bytes its length field allows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The room for one stored name with its zero byte: the longest name the 16-bit length
// field can give.
constexpr std::size_t kNameBufferSize = 0x10000;

// A local name in archive form.
struct EncodedName {
    std::string stored; // the bytes stored as the name, "/" between folders
    bool utf8 = false;  // UTF-8 (flag bit 11); else cp850
};

// Local form -> archive form as above. A name that is not valid UTF-8 is stored as it is,
// flagged: the program's own names always are UTF-8.
EncodedName EncodeName(std::string_view localName);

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

// The Info-ZIP Unicode Path extra field for a name stored in cp850 that is not plain
// ASCII: id 0x7075, its size, version 1, the CRC-32 of the name as stored, then the name
// in UTF-8 with "/" separators. Empty for a plain ASCII name and for a name stored as
// UTF-8, which needs no second form.
std::string UnicodePathField(const std::string& localName, const EncodedName& name);

// Archive form -> local form as above. Returns true when `out` is the entry's whole
// name: false when fewer bytes than its length were fetched, when it holds a NUL byte
// (cut there) or when a name given as UTF-8 is not (then shown as far as it goes).
bool DecodeEntryName(const StoredName& name, std::string& out);
