// The reader: one archive open for looking at its entries, and the reading of one
// central record that extraction shares.
#include "archive/engine.h"
#include "archive/entry_info.h"
#include "archive/entry_times.h"
#include "archive/local_walk.h"
#include "archive/zip_input.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unzip.h>

namespace {

// The zip64 extended information extra field (0x0001): for each of the plain size and
// the stored size that the central record marks as 0xFFFFFFFF, in that order, the
// 64-bit value; then, when the record's offset is marked too, the local header's offset
// (8 bytes; a disk number alone would take 4). Values not so marked, or not present in
// the field, stay as they are.
void ApplyZip64Sizes(std::string_view extra, ZPOS64_T& plain, ZPOS64_T& stored,
                     std::optional<std::uint64_t>& localHeader) {
    auto little = [&](std::size_t at, std::size_t width) {
        std::uint64_t v = 0;
        for (std::size_t i = width; i-- > 0;)
            v = (v << 8) | static_cast<unsigned char>(extra[at + i]);
        return v;
    };
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        std::size_t size = little(at + 2, 2);
        if (at + 4 + size > extra.size()) return;
        if (little(at, 2) == 0x0001) {
            std::size_t next = at + 4, end = at + 4 + size;
            for (ZPOS64_T* value : {&plain, &stored}) {
                // The marker itself (the system's minizip on 64-bit hosts), or the value it
                // already took from this field (on 32-bit hosts): either way it is here.
                if (*value < 0xFFFFFFFFu) continue;
                if (next + 8 > end) return;
                *value = little(next, 8);
                next += 8;
            }
            if (next + 8 <= end) localHeader = little(next, 8);
            return;
        }
        at += 4 + size;
    }
}

} // namespace

int ReadEntryInfo(void* unz, EntryRecordBuffer& buffer, ArchiveEntryInfo& info,
                  EntryDetails& details) {
    unz_file_info64 fi{};
    std::memset(buffer.name, 0, sizeof buffer.name);
    int result =
        unzGetCurrentFileInfo64(static_cast<unzFile>(unz), &fi, buffer.name, sizeof buffer.name,
                                buffer.extra, sizeof buffer.extra, nullptr, 0);
    if (result != UNZ_OK) {
        info = ArchiveEntryInfo{};
        details = EntryDetails{};
        return result;
    }
    // The record keeps 32 bits of each field; a size beyond them is the zip64 marker
    // 0xFFFFFFFF, as in the central record.
    auto u32 = [](auto v) { return static_cast<std::uint32_t>(v); };
    auto size32 = [](ZPOS64_T v) {
        return static_cast<std::uint32_t>(std::min<ZPOS64_T>(v, 0xFFFFFFFFu));
    };
    info.versionMadeBy = u32(fi.version);
    info.versionNeeded = u32(fi.version_needed);
    info.generalPurposeFlag = u32(fi.flag);
    info.compressionMethod = u32(fi.compression_method);
    info.dosDateTime = u32(fi.dosDate);
    info.crc = u32(fi.crc);
    info.compressedSize = size32(fi.compressed_size);
    info.uncompressedSize = size32(fi.uncompressed_size);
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
    std::size_t available = std::min<std::size_t>(fi.size_filename, sizeof buffer.name);
    std::size_t extra = std::min<std::size_t>(fi.size_file_extra, sizeof buffer.extra);
    // The system's minizip leaves the sizes of a zip64 entry at the marker 0xFFFFFFFF,
    // which would cut a file of 4 GiB or more short; they are taken from the field.
    ZPOS64_T plain = fi.uncompressed_size, stored = fi.compressed_size;
    details.localHeaderOffset.reset();
    ApplyZip64Sizes(std::string_view(buffer.extra, extra), plain, stored,
                    details.localHeaderOffset);
    details.compressedSize = stored;
    details.uncompressedSize = plain;
    details.modified = archive::ModifiedTimeIn(std::string_view(buffer.extra, extra), fi.dosDate);
    StoredName name{.bytes = std::string_view(buffer.name, available),
                    .length = fi.size_filename,
                    .utf8Flag = (fi.flag & kFlagUtf8Name) != 0,
                    .versionMadeBy = info.versionMadeBy,
                    .extra = std::string_view(buffer.extra, extra)};
    details.nameUsable = DecodeEntryName(name, info.name);
    return result;
}

namespace archive {

// An archive open through minizip, or, when its end records are missing, one whose local
// headers are walked from the start (without a password: the listing ends at an encrypted
// entry whose end only the password tells, after that entry).
struct OpenReader {
    unzFile zip = nullptr;
    ArchiveInput* input = nullptr; // walked, when zip is null
    std::unique_ptr<LocalWalk> walk;
    WalkedEntry entry;
    WalkStep step = WalkStep::End;
    OpenReader() = default;
    OpenReader(const OpenReader&) = delete;
    OpenReader& operator=(const OpenReader&) = delete;
    ~OpenReader() {
        if (zip) unzClose(zip);
        walk.reset();
        CloseArchiveInput(input);
    }

    // The walk's next entry as minizip would answer for it.
    int Walk(bool first) {
        if (first) walk = std::make_unique<LocalWalk>(input);
        if (first || step == WalkStep::Entry)
            step = walk->Next(entry, std::string());
        else
            step = WalkStep::End; // at the end, or after an entry whose end is unknown
        return step == WalkStep::Entry || step == WalkStep::Locked ? UNZ_OK
                                                                   : UNZ_END_OF_LIST_OF_FILE;
    }
};

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;

bool ZipReader::IsOpen() const {
    return held_ != nullptr;
}

void ZipReader::Close() {
    held_.reset();
}

ReadOutcome ZipReader::Done(int code) {
    code_ = code;
    switch (code) {
    case UNZ_OK:
        return ReadOutcome::Ok;
    case UNZ_END_OF_LIST_OF_FILE:
        return ReadOutcome::End;
    default:
        return ReadOutcome::Damaged;
    }
}

ReadOutcome ZipReader::Open(const std::string& path) {
    held_.reset();
    ArchiveInput* opened = nullptr;
    unzFile zip = OpenArchiveForReading(path, &opened);
    if (zip && EndRecordsAreNotTheFilesOwn(opened)) {
        unzClose(zip);
        zip = nullptr;
    }
    ArchiveInput* input = zip ? nullptr : OpenArchiveInput(path);
    if (input && !BeginsWithLocalHeader(input)) {
        CloseArchiveInput(input);
        input = nullptr;
    }
    code_ = zip || input ? UNZ_OK : ARCHIVE_FAILED;
    if (!zip && !input) return ReadOutcome::NotOpen;
    held_ = std::make_unique<OpenReader>();
    held_->zip = zip;
    held_->input = input;
    return ReadOutcome::Ok;
}

bool ZipReader::IsIncomplete() const {
    return held_ && !held_->zip;
}

ReadOutcome ZipReader::First() {
    if (!held_) {
        code_ = ARCHIVE_FAILED;
        return ReadOutcome::NotOpen;
    }
    return Done(held_->zip ? unzGoToFirstFile(held_->zip) : held_->Walk(true));
}

ReadOutcome ZipReader::Next() {
    if (!held_) {
        code_ = ARCHIVE_FAILED;
        return ReadOutcome::NotOpen;
    }
    return Done(held_->zip ? unzGoToNextFile(held_->zip) : held_->Walk(false));
}

ReadOutcome ZipReader::Entry(ArchiveEntryInfo& info) {
    if (!held_) {
        code_ = ARCHIVE_FAILED;
        return ReadOutcome::NotOpen;
    }
    if (!held_->zip) {
        if (held_->step != WalkStep::Entry && held_->step != WalkStep::Locked) {
            info = ArchiveEntryInfo{};
            return Done(UNZ_PARAMERROR);
        }
        info = held_->entry.info;
        return Done(UNZ_OK);
    }
    auto buffer = std::make_unique<EntryRecordBuffer>();
    EntryDetails details;
    return Done(ReadEntryInfo(held_->zip, *buffer, info, details));
}

} // namespace archive
