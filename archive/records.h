#pragma once
// The records the engine's two interfaces share: result codes, an entry's fields, and
// why entries of an extraction were not written.
#include <cstdint>
#include <string>
#include <vector>

// Result codes of the engine itself. minizip's ZIP_ERRNO/UNZ_ERRNO share -1, zlib's
// Z_BUF_ERROR shares -5.
constexpr int ARCHIVE_OK = 0;
constexpr int ARCHIVE_FAILED = -1;
constexpr int ARCHIVE_NO_BUFFER = -5;
constexpr int ARCHIVE_ABORTED = -666;

// Why selected entries of an extraction were not written, counted by reason, so that the
// caller can tell the user.
struct ArchiveExtractReport {
    int opened = 0;        // 1 when the archive opened
    int unsafeName = 0;    // the name would leave destFolder, passes through a link, holds
                           // a NUL byte, did not read whole or is not UTF-8 where it
                           // says it is
    int wrongPassword = 0; // encrypted, and no password set or the password does not fit
    int damagedData = 0;   // the entry did not read whole, or its CRC-32 differs
    int unsupported = 0;   // a compression method or encryption the engine cannot read
    int cannotCreate = 0;  // the file or its folder cannot be made or replaced (a read-only
                           // file stays as it is), or writing it failed
    // Entries that would land on a file this extraction already wrote (a name the archive
    // repeats; on Windows also one that differs only in letter case): skipped, so the
    // first file stays. Their places below the destination, in archive order.
    std::vector<std::string> repeatedNames;
};

// One entry as the central directory gives it: twenty 32-bit fields in the order of
// minizip's unz_file_info, then the name in local form (UTF-8, "\").
struct ArchiveEntryInfo {
    std::uint32_t versionMadeBy = 0;
    std::uint32_t versionNeeded = 0;
    std::uint32_t generalPurposeFlag = 0;
    std::uint32_t compressionMethod = 0;
    std::uint32_t dosDateTime = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t nameLength = 0;
    std::uint32_t extraLength = 0;
    std::uint32_t commentLength = 0;
    std::uint32_t diskNumberStart = 0;
    std::uint32_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t second = 0;
    std::uint32_t minute = 0;
    std::uint32_t hour = 0;
    std::uint32_t day = 0;
    std::uint32_t month = 0; // January is 0
    std::uint32_t year = 0;
    std::string name;
};
