// minizip's file functions over a host handle, with one write buffer per archive.
#include "archive/zip_output.h"

#include "archive/zip_position.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

ZipOutput& Out(voidpf stream) {
    return *static_cast<ZipOutput*>(stream);
}

// Bypasses the buffer. It succeeds only when all size bytes were written at at.
bool WriteAt(ZipOutput& out, std::uint64_t at, const void* data, std::uint32_t size) {
    win::DWORD written = 0;
    return win::SetFilePointerEx(out.file, std::int64_t(at), nullptr, win::FILE_BEGIN) &&
           win::WriteFile(out.file, data, size, &written) && written == size;
}

// The name is ignored: the stream is the ZipOutput passed as opaque. Its size starts at the file's
// current length, so append mode sees the bytes already there.
voidpf ZCALLBACK Open(voidpf opaque, const void*, int) {
    auto& out = Out(opaque);
    std::int64_t size = 0;
    if (!win::SetFilePointerEx(out.file, 0, &size, win::FILE_END)) return nullptr;
    out.size = std::uint64_t(size);
    return &out;
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size) {
    auto& out = Out(stream);
    // Buffered bytes are written out first, so the read sees them in the file.
    if (!FlushZipOutput(out)) return 0;
    win::DWORD got = 0;
    if (!win::SetFilePointerEx(out.file, std::int64_t(out.position), nullptr, win::FILE_BEGIN) ||
        !win::ReadFile(out.file, buffer, win::DWORD(size), &got)) {
        out.failed = true;
        return 0;
    }
    out.position += got;
    return got;
}

uLong ZCALLBACK Write(voidpf, voidpf stream, const void* data, uLong size) {
    auto& out = Out(stream);
    if (out.failed || out.discarding) return 0;
    // follows means this write continues exactly where the buffered run ends. For example, with
    // 100 bytes buffered from 0, a write at position 100 is appended. After a Seek to 14, the 100
    // bytes are flushed before anything new is buffered.
    const bool follows = out.bufferLength > 0 && out.position == out.bufferStart + out.bufferLength;
    if (!follows || out.bufferLength + size > ZipOutput::kBufferSize) {
        if (!FlushZipOutput(out)) return 0;
    }
    // Here the buffer is always empty, since a write this large either overflowed it and forced
    // the flush above, or found it empty. The bytes go straight to the file.
    if (size >= ZipOutput::kBufferSize) {
        if (!WriteAt(out, out.position, data, std::uint32_t(size))) {
            out.failed = true;
            return 0;
        }
    } else {
        if (out.bufferLength == 0) out.bufferStart = out.position;
        std::memcpy(out.buffer.get() + out.bufferLength, data, size);
        out.bufferLength += std::uint32_t(size);
    }
    out.position += size;
    // AddZip64EndForCount takes the end of the newest write as the end of the end record.
    out.lastWriteEnd = out.position;
    out.size = std::max(out.size, out.position);
    return size;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) {
    return Out(stream).position;
}

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto& out = Out(stream);
    return SeekZipPosition(out.position, out.size, offset, origin) ? 0 : -1;
}

// The handle stays open: the writer decides what becomes of the file.
int ZCALLBACK Close(voidpf, voidpf stream) {
    return FlushZipOutput(Out(stream)) ? 0 : -1;
}

int ZCALLBACK Error(voidpf, voidpf stream) {
    return Out(stream).failed ? 1 : 0;
}

// Reads only what is already in the file, so its caller flushes first.
bool ReadAt(ZipOutput& out, std::uint64_t at, unsigned char* data, std::uint32_t size) {
    win::DWORD got = 0;
    return win::SetFilePointerEx(out.file, std::int64_t(at), nullptr, win::FILE_BEGIN) &&
           win::ReadFile(out.file, data, size, &got) && got == size;
}

// Reads width bytes, lowest first: for example, {0x34, 0x12} with width 2 gives 0x1234.
std::uint64_t Little(const unsigned char* p, int width) {
    std::uint64_t v = 0;
    for (int i = width; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

// Appends width bytes of value, lowest first, which is the inverse of Little.
void Put(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;

} // namespace

// When the central directory holds 65535 or more records and minizip wrote no Zip64 records,
// writes a Zip64 end record and locator where the end record was. The old end record then follows
// them with its 16-bit counts saturated.
bool AddZip64EndForCount(ZipOutput& out) {
    if (!FlushZipOutput(out)) return false;
    // The end record is the last thing minizip wrote: 22 bytes and the comment.
    const std::uint64_t end = out.lastWriteEnd;
    // An end record is at most 22 bytes plus a 65535-byte comment, so only that tail is read, or
    // the whole file when it is shorter.
    const std::uint64_t tailSize = std::min<std::uint64_t>(end, 22 + 0xFFFF);
    std::vector<unsigned char> tail(tailSize);
    if (!ReadAt(out, end - tailSize, tail.data(), std::uint32_t(tailSize))) return false;
    // The scan runs backwards from the last place a 22-byte record fits. A match needs the
    // signature and a comment length that ends exactly at end, so a signature inside the comment
    // is passed over.
    std::size_t at = tail.size() - 22 + 1;
    while (at-- > 0)
        if (Little(&tail[at], 4) == kEndSignature &&
            at + 22 + Little(&tail[at + 20], 2) == tailSize)
            break;
    // at wraps to size_t(-1) when the loop finds no match.
    if (at == std::size_t(-1)) return false;
    const std::uint64_t record = end - tailSize + at;
    unsigned char locator[4] = {};
    if (record >= 20 && ReadAt(out, record - 20, locator, 4) &&
        Little(locator, 4) == kZip64LocatorSignature)
        return true; // minizip wrote them: the directory lies past 4 GiB
    const std::uint64_t size = Little(&tail[at + 12], 4), offset = Little(&tail[at + 16], 4);
    // Bytes 12 and 16 hold the directory's size and offset, and the directory must end right at
    // the end record.
    if (offset + size != record) return false;
    // The count: the central records themselves.
    std::vector<unsigned char> directory(size);
    if (size > 0 && !ReadAt(out, offset, directory.data(), std::uint32_t(size))) return false;
    std::uint64_t count = 0;
    // Each central record is 46 fixed bytes plus the name, extra and comment lengths stored at 28,
    // 30 and 32. A record without the central signature makes the call fail.
    for (std::size_t p = 0; p + 46 <= directory.size(); ++count) {
        if (Little(&directory[p], 4) != kCentralSignature) return false;
        p += 46 + Little(&directory[p + 28], 2) + Little(&directory[p + 30], 2) +
             Little(&directory[p + 32], 2);
    }
    // Below 0xFFFF the end record's own 16-bit count fields hold the count, so nothing is added.
    if (count < 0xFFFF) return true;
    std::string records;
    Put(records, kZip64EndSignature, 4);
    Put(records, 44, 8); // the size of the rest of the record
    Put(records, 45, 2); // version made by
    Put(records, 45, 2); // version needed to extract
    Put(records, 0, 4);  // this disk
    Put(records, 0, 4);  // the disk of the directory
    Put(records, count, 8);
    Put(records, count, 8);
    Put(records, size, 8);
    Put(records, offset, 8);
    Put(records, kZip64LocatorSignature, 4);
    Put(records, 0, 4); // the disk of the Zip64 end record
    // The Zip64 end record will start where the old end record started, since the new records are
    // written over that place.
    Put(records, record, 8);
    Put(records, 1, 4); // disks in all
    std::string endRecord(reinterpret_cast<const char*>(&tail[at]), tailSize - at);
    // Bytes 8-11 hold the two 16-bit entry counts, which are set to 0xFFFF so that readers use the
    // Zip64 record.
    endRecord[8] = endRecord[9] = endRecord[10] = endRecord[11] = char(0xFF);
    records += endRecord;
    // The file grows by 76 bytes, the 56-byte record plus the 20-byte locator, pushing the old end
    // record and comment further on.
    if (!WriteAt(out, record, records.data(), std::uint32_t(records.size()))) {
        out.failed = true;
        return false;
    }
    out.lastWriteEnd = record + records.size();
    out.size = std::max(out.size, out.lastWriteEnd);
    return true;
}

bool FlushZipOutput(ZipOutput& out) {
    // A failed or discarding output drops its buffered bytes instead of writing them, and either
    // way the buffer is emptied.
    if (out.bufferLength > 0 && !out.failed && !out.discarding &&
        !WriteAt(out, out.bufferStart, out.buffer.get(), out.bufferLength))
        out.failed = true;
    out.bufferLength = 0;
    return !out.failed;
}

zipFile OpenZipOutput(ZipOutput& out, int appendMode) {
    // The buffer is allocated on each open, and when it cannot be, no zipFile is returned.
    out.buffer.reset(new (std::nothrow) unsigned char[ZipOutput::kBufferSize]);
    if (!out.buffer) return nullptr;
    zlib_filefunc64_def functions{Open, Read, Write, Tell, Seek, Close, Error, &out};
    // The empty name reaches Open, which ignores it and works on out's handle.
    return zipOpen2_64("", appendMode, nullptr, &functions);
}
