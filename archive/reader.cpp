// The reader: one archive open for looking at its entries, and the reading of one
// central record that extraction shares.
#include "archive/archive.h"
#include "archive/entry_info.h"
#include "archive/zip_input.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unzip.h>

int ReadEntryInfo(void* unz, EntryRecordBuffer& buffer, ArchiveEntryInfo& info,
                  EntryDetails& details) {
    unz_file_info fi{};
    std::memset(buffer.name, 0, sizeof buffer.name);
    int result =
        unzGetCurrentFileInfo(static_cast<unzFile>(unz), &fi, buffer.name, sizeof buffer.name,
                              buffer.extra, sizeof buffer.extra, nullptr, 0);
    if (result != UNZ_OK) {
        info = ArchiveEntryInfo{};
        details = EntryDetails{};
        return result;
    }
    // unz_file_info's fields are as wide as a long; the record keeps 32 bits of each.
    auto u32 = [](auto v) { return static_cast<std::uint32_t>(v); };
    info.versionMadeBy = u32(fi.version);
    info.versionNeeded = u32(fi.version_needed);
    info.generalPurposeFlag = u32(fi.flag);
    info.compressionMethod = u32(fi.compression_method);
    info.dosDateTime = u32(fi.dosDate);
    info.crc = u32(fi.crc);
    info.compressedSize = u32(fi.compressed_size);
    info.uncompressedSize = u32(fi.uncompressed_size);
    info.nameLength = u32(fi.size_filename);
    info.extraLength = u32(fi.size_file_extra);
    info.commentLength = u32(fi.size_file_comment);
    info.diskNumberStart = u32(fi.disk_num_start);
    info.internalAttributes = u32(fi.internal_fa);
    info.externalAttributes = u32(fi.external_fa);
    info.second = u32(fi.tmu_date.tm_sec);
    info.minute = u32(fi.tmu_date.tm_min);
    info.hour = u32(fi.tmu_date.tm_hour);
    info.day = u32(fi.tmu_date.tm_mday);
    info.month = u32(fi.tmu_date.tm_mon);
    info.year = u32(fi.tmu_date.tm_year);
    details.compressedSize = fi.compressed_size;
    details.uncompressedSize = fi.uncompressed_size;
    std::size_t available = std::min<std::size_t>(fi.size_filename, sizeof buffer.name);
    std::size_t extra = std::min<std::size_t>(fi.size_file_extra, sizeof buffer.extra);
    StoredName name{.bytes = std::string_view(buffer.name, available),
                    .length = fi.size_filename,
                    .utf8Flag = (fi.flag & kFlagUtf8Name) != 0,
                    .versionMadeBy = info.versionMadeBy,
                    .extra = std::string_view(buffer.extra, extra)};
    details.nameUsable = DecodeEntryName(name, info.name);
    return result;
}

std::intptr_t ArchiveOpenRead(const std::string& path) {
    ArchiveState& s = Archive();
    if (s.reader) {
        unzClose(static_cast<unzFile>(s.reader));
        s.reader = nullptr;
    }
    s.reader = OpenArchiveForReading(path);
    return reinterpret_cast<std::intptr_t>(s.reader);
}

int ArchiveFirstEntry() {
    ArchiveState& s = Archive();
    if (!s.reader) return ARCHIVE_FAILED;
    return unzGoToFirstFile(static_cast<unzFile>(s.reader));
}

int ArchiveGetEntryInfo(ArchiveEntryInfo& info) {
    ArchiveState& s = Archive();
    if (!s.reader) return ARCHIVE_FAILED;
    auto buffer = std::make_unique<EntryRecordBuffer>();
    EntryDetails details;
    return ReadEntryInfo(s.reader, *buffer, info, details);
}
