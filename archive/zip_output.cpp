// minizip's file functions over a host handle, with one write buffer per archive.
#include "archive/zip_output.h"

#include "archive/zip_position.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

ZipOutput& Out(voidpf stream) {
    return *static_cast<ZipOutput*>(stream);
}

bool WriteAt(ZipOutput& out, std::uint64_t at, const void* data, std::uint32_t size) {
    win::DWORD written = 0;
    return win::SetFilePointerEx(out.file, std::int64_t(at), nullptr, win::FILE_BEGIN) &&
           win::WriteFile(out.file, data, size, &written) && written == size;
}

voidpf ZCALLBACK Open(voidpf opaque, const void*, int) {
    auto& out = Out(opaque);
    std::int64_t size = 0;
    if (!win::SetFilePointerEx(out.file, 0, &size, win::FILE_END)) return nullptr;
    out.size = std::uint64_t(size);
    return &out;
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size) {
    auto& out = Out(stream);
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
    const bool follows = out.bufferLength > 0 && out.position == out.bufferStart + out.bufferLength;
    if (!follows || out.bufferLength + size > ZipOutput::kBufferSize) {
        if (!FlushZipOutput(out)) return 0;
    }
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

} // namespace

bool FlushZipOutput(ZipOutput& out) {
    if (out.bufferLength > 0 && !out.failed && !out.discarding &&
        !WriteAt(out, out.bufferStart, out.buffer.get(), out.bufferLength))
        out.failed = true;
    out.bufferLength = 0;
    return !out.failed;
}

zipFile OpenZipOutput(ZipOutput& out, int appendMode) {
    out.buffer.reset(new (std::nothrow) unsigned char[ZipOutput::kBufferSize]);
    if (!out.buffer) return nullptr;
    zlib_filefunc64_def functions{Open, Read, Write, Tell, Seek, Close, Error, &out};
    return zipOpen2_64("", appendMode, nullptr, &functions);
}
