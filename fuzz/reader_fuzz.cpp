// The reader on arbitrary bytes: ArchiveOpenRead, ArchiveFirstEntry, ArchiveGetEntryInfo and
// ArchiveNextEntry must not crash, and their results must keep their promises: a record filled on
// success whose time fields agree with its MS-DOS date, a zeroed record on failure, the caller's
// record untouched without a reader, and a cursor that reading the record does not move.
#include "fuzz_support.h"

#include "archive/archive.h"

#include <cstdint>
#include <string>

namespace {

bool Zeroed(const ArchiveEntryInfo& info) {
    ArchiveEntryInfo zero;
    return info.versionMadeBy == 0 && info.versionNeeded == 0 && info.generalPurposeFlag == 0 &&
           info.compressionMethod == 0 && info.dosDateTime == 0 && info.crc == 0 &&
           info.compressedSize == 0 && info.uncompressedSize == 0 && info.nameLength == 0 &&
           info.extraLength == 0 && info.commentLength == 0 && info.diskNumberStart == 0 &&
           info.internalAttributes == 0 && info.externalAttributes == 0 && info.second == 0 &&
           info.minute == 0 && info.hour == 0 && info.day == 0 && info.month == 0 &&
           info.year == 0 && info.name == zero.name;
}

bool Same(const ArchiveEntryInfo& a, const ArchiveEntryInfo& b) {
    return a.versionMadeBy == b.versionMadeBy && a.generalPurposeFlag == b.generalPurposeFlag &&
           a.dosDateTime == b.dosDateTime && a.crc == b.crc &&
           a.compressedSize == b.compressedSize && a.uncompressedSize == b.uncompressedSize &&
           a.externalAttributes == b.externalAttributes && a.name == b.name;
}

void CheckFilled(const ArchiveEntryInfo& info) {
    const std::uint32_t t = info.dosDateTime;
    if (info.second != 2 * (t & 0x1F) || info.minute != ((t >> 5) & 0x3F) ||
        info.hour != ((t >> 11) & 0x1F) || info.day != ((t >> 16) & 0x1F) ||
        info.month != ((t >> 21) & 0x0F) - 1u || info.year != (t >> 25) + 1980)
        fuzzing::Finding("time fields disagree with dosDateTime");
    if (info.name.find('/') != std::string::npos) fuzzing::Finding("a \"/\" left in the name");
    if (info.name.find('\0') != std::string::npos) fuzzing::Finding("a NUL byte in the name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string host = fuzzing::ScratchFolder() + "/archive.zip";
    static const std::string path = fuzzing::ProgramPath(host);
    fuzzing::WriteBytes(host, data, size);

    ArchiveEntryInfo info;
    info.crc = 0x5A5A5A5A;
    info.name = "before";
    if (ArchiveOpenRead(path) == 0) {
        if (ArchiveFirstEntry() != -1 || ArchiveGetEntryInfo(info) != -1)
            fuzzing::Finding("no reader, yet a reader call did not give -1");
        if (info.crc != 0x5A5A5A5A || info.name != "before")
            fuzzing::Finding("the record changed without a reader");
        return 0;
    }
    int first = ArchiveFirstEntry();
    if (first > 0) fuzzing::Finding("ArchiveFirstEntry gave a positive result");
    int got = ArchiveGetEntryInfo(info);
    if (got > 0) fuzzing::Finding("ArchiveGetEntryInfo gave a positive result");
    if (got != 0) {
        if (!Zeroed(info)) fuzzing::Finding("a failed ArchiveGetEntryInfo left fields set");
    } else {
        CheckFilled(info);
        ArchiveEntryInfo again;
        if (ArchiveGetEntryInfo(again) != 0 || !Same(info, again))
            fuzzing::Finding("reading the record twice gave two answers");
        // The entries after the first, from the central directory or, when the archive's
        // end is missing, walked from its local headers.
        while (ArchiveNextEntry() == 0) {
            if (ArchiveGetEntryInfo(info) == 0)
                CheckFilled(info);
            else if (!Zeroed(info))
                fuzzing::Finding("a failed ArchiveGetEntryInfo left fields set");
        }
    }
    ArchiveClose();
    return 0;
}
