#pragma once
// How the writer hands minizip the archive file: minizip's file functions over a host
// handle that the writer opened and owns (it also closes or places it).
#include "platform/win.h"

#include <cstdint>
#include <memory>
#include <zip.h>

// The archive file as minizip sees it. Small writes (minizip writes each header field on
// its own) are gathered into one buffer; every failed write, seek or read is remembered,
// so that the archive is known to be damaged however minizip took the failure.
struct ZipOutput {
    static constexpr std::uint32_t kBufferSize = 65536;

    win::HANDLE file = win::INVALID_HANDLE_VALUE; // borrowed from the writer
    std::uint64_t position = 0;                   // minizip's position
    std::uint64_t size = 0;         // the file's size, with what is still in the buffer
    std::uint64_t lastWriteEnd = 0; // where minizip's latest write ended
    std::uint64_t bufferStart = 0;
    std::uint32_t bufferLength = 0;
    bool failed = false;
    bool discarding = false; // writes are refused: the archive is being abandoned
    std::unique_ptr<unsigned char[]> buffer;
};

// Opens minizip's writer on `out.file` (the file's position is irrelevant) with
// zipOpen2_64; with APPEND_STATUS_ADDINZIP minizip reads the archive's central directory
// through the same functions. Returns nullptr when minizip refuses, or no buffer is had.
zipFile OpenZipOutput(ZipOutput& out, int appendMode);

// After zipClose: gives an archive of 65535 entries or more the Zip64 end records that
// minizip leaves out (it writes them only for a central directory past 4 GiB, and cuts the
// count in the end record), before its end record, which then marks its counts 0xFFFF.
// Everything else stays as minizip wrote it. False when a read or write fails.
bool AddZip64EndForCount(ZipOutput& out);

// Writes what the buffer holds. Returns false when this or any earlier write, seek or
// read failed.
bool FlushZipOutput(ZipOutput& out);
