#pragma once
// Shared by the reader and extraction: how the central-directory entry under minizip's
// cursor becomes an ArchiveEntryInfo with its name in local form.
#include "archive/archive.h"
#include "archive/entry_names.h"
#include "platform/win.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// General-purpose flag bits.
constexpr std::uint32_t kFlagEncrypted = 0x0001;
constexpr std::uint32_t kFlagDataDescriptor = 0x0008;
constexpr std::uint32_t kFlagStrongEncryption = 0x0040;
constexpr std::uint32_t kFlagUtf8Name = 0x0800;

// What the 32-bit record cannot carry, and whether the name is the entry's whole name.
struct EntryDetails {
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    // false when the name did not read whole, held a NUL byte, or was given as UTF-8 but
    // is not: such a name is shown as far as it goes but never used to write a file.
    bool nameUsable = false;
    // The last-write time (UTC) that the record's NTFS or extended timestamp field gives;
    // none when it has neither, and the DOS fields are all there is.
    std::optional<win::FILETIME> modified;
    // The local header's offset from the record's Zip64 field, when the record's own field
    // holds the marker 0xFFFFFFFF (the system's minizip does not take it from there on
    // 64-bit hosts, and would look for the header at 4 GiB - 1).
    std::optional<std::uint64_t> localHeaderOffset;
};

// Room for one central record's name and extra field (which may be up to 65535 bytes).
struct EntryRecordBuffer {
    char name[kNameBufferSize];
    char extra[65535];
};

// Reads the entry under the cursor of `unz` (an unzFile) into `info`, fetching its name
// and extra field through `buffer`. Returns unzGetCurrentFileInfo's result; when that is
// not 0 the record is reset to zero fields and an empty name.
int ReadEntryInfo(void* unz, EntryRecordBuffer& buffer, ArchiveEntryInfo& info,
                  EntryDetails& details);
