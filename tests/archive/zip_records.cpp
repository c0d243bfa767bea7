/*
 * Reads a zip archive file back as the records it stores, for tests to check. Read finds the end
 * record in the file's tail and requires the central directory to end exactly where that record
 * starts. It then walks each central record and follows its local offset to the local header,
 * name, extra field and stored bytes. Content and EncryptionHeader decrypt and inflate those
 * bytes, while Crc, RawDeflateSize and HasZip64End give reference values to compare with. Any
 * structural fault ends Read with ok false and a short reason.
 */
#include "zip_records.h"

#include "archive/zip_crypto.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>

namespace zip_records {
namespace {

// Little-endian with no bounds check, so the caller must keep at + 1 inside b; the bytes 0x50 0x4B
// give 0x4B50.
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2))
                                                        << 16;
}

// clear() resets the eof or fail state left by an earlier short read, so the seek and read can
// work again. The result is true only when all size bytes arrived, and a size of zero always
// succeeds.
bool ReadAt(std::ifstream& in, std::uint64_t at, std::size_t size, std::string& out) {
    out.assign(size, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(out.data(), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

// The Archive is taken by value, so the fields filled before the failure stay visible to the test.
Archive Fail(Archive a, const std::string& why) {
    a.ok = false;
    a.error = why;
    return a;
}

} // namespace

Archive Read(const std::string& hostPath) {
    Archive a;
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return Fail(a, "cannot open");
    in.seekg(0, std::ios::end);
    a.fileSize = static_cast<std::uint64_t>(in.tellg());
    // 22 bytes is the end record without its comment.
    if (a.fileSize < 22) return Fail(a, "too short");

    // The end record: the last signature whose comment length reaches the end exactly.
    std::uint64_t tailSize = std::min<std::uint64_t>(a.fileSize, 22 + 0xFFFF);
    // The tail holds at most 22 + 0xFFFF bytes, since the comment length is a 16-bit field.
    std::string tail;
    if (!ReadAt(in, a.fileSize - tailSize, tailSize, tail)) return Fail(a, "tail");
    std::size_t end = std::string::npos;
    // The scan runs backwards from the last possible start, tail.size() - 22. For a 100-byte file
    // with no comment, it first tries i = 78 and needs 78 + 22 + 0 == 100.
    for (std::size_t i = tail.size() - 22 + 1; i-- > 0;) {
        if (U32(tail, i) == 0x06054b50 && i + 22 + U16(tail, i + 20) == tail.size()) {
            end = i;
            break;
        }
    }
    if (end == std::string::npos) return Fail(a, "no end record");
    // Nonzero disk numbers mean a split archive, which is refused.
    if (U16(tail, end + 4) != 0 || U16(tail, end + 6) != 0) return Fail(a, "disk numbers");
    a.entriesOnDisk = U16(tail, end + 8);
    a.entriesTotal = U16(tail, end + 10);
    a.centralSize = U32(tail, end + 12);
    a.centralOffset = U32(tail, end + 16);
    a.comment = tail.substr(end + 22, U16(tail, end + 20));
    // This turns the index in tail into an offset in the file.
    std::uint64_t endOffset = a.fileSize - tailSize + end;
    // The sum is taken in 64 bits, so a large offset plus size cannot wrap.
    if (std::uint64_t(a.centralOffset) + a.centralSize != endOffset)
        return Fail(a, "central directory does not end at the end record");

    std::string central;
    if (!ReadAt(in, a.centralOffset, a.centralSize, central)) return Fail(a, "central");
    std::size_t at = 0;
    while (at < central.size()) {
        // 46 bytes is the fixed part of a central record.
        if (at + 46 > central.size() || U32(central, at) != 0x02014b50)
            return Fail(a, "central record");
        Entry e;
        e.versionMadeBy = U16(central, at + 4);
        e.versionNeeded = U16(central, at + 6);
        e.flags = U16(central, at + 8);
        e.method = U16(central, at + 10);
        e.dosTime = U16(central, at + 12);
        e.dosDate = U16(central, at + 14);
        e.crc = U32(central, at + 16);
        e.compressedSize = U32(central, at + 20);
        e.uncompressedSize = U32(central, at + 24);
        std::size_t nameLength = U16(central, at + 28), extraLength = U16(central, at + 30),
                    commentLength = U16(central, at + 32);
        e.diskStart = U16(central, at + 34);
        e.internalAttributes = U16(central, at + 36);
        e.externalAttributes = U32(central, at + 38);
        e.localOffset = U32(central, at + 42);
        // The name, extra field and comment must fit inside the directory bytes that were read.
        if (at + 46 + nameLength + extraLength + commentLength > central.size())
            return Fail(a, "central record length");
        e.name = central.substr(at + 46, nameLength);
        e.extra = central.substr(at + 46 + nameLength, extraLength);
        e.comment = central.substr(at + 46 + nameLength + extraLength, commentLength);
        at += 46 + nameLength + extraLength + commentLength;

        std::string local;
        // 30 bytes is the fixed local header. Its own name and extra lengths, at 26 and 28, can
        // differ from the central ones.
        if (!ReadAt(in, e.localOffset, 30, local) || U32(local, 0) != 0x04034b50)
            return Fail(a, "local header");
        e.localVersionNeeded = U16(local, 4);
        e.localFlags = U16(local, 6);
        e.localMethod = U16(local, 8);
        e.localCrc = U32(local, 14);
        e.localCompressedSize = U32(local, 18);
        e.localUncompressedSize = U32(local, 22);
        std::string rest;
        std::size_t localName = U16(local, 26), localExtra = U16(local, 28);
        if (!ReadAt(in, e.localOffset + 30ull, localName + localExtra, rest))
            return Fail(a, "local name");
        e.localName = rest.substr(0, localName);
        e.localExtra = rest.substr(localName);
        std::uint64_t dataAt = e.localOffset + 30ull + localName + localExtra;
        // The size comes from the central record, and the data must end before the central
        // directory begins.
        if (dataAt + e.compressedSize > a.centralOffset) return Fail(a, "data overlap");
        if (!ReadAt(in, dataAt, e.compressedSize, e.data)) return Fail(a, "data");
        a.entries.push_back(std::move(e));
    }
    // The records found, the total and the count on this disk must all agree.
    if (a.entries.size() != a.entriesTotal || a.entriesTotal != a.entriesOnDisk)
        return Fail(a, "entry count");
    a.ok = true;
    return a;
}

std::string Content(const Entry& entry, const std::string& password, bool& ok) {
    ok = false;
    std::string data = entry.data;
    // Flag bit 0 marks an encrypted entry. The whole stream is decrypted, and only then is the
    // leading header dropped.
    if (entry.flags & 1) {
        if (data.size() < ZipCrypto::kHeaderSize) return {};
        ZipCrypto crypto(password);
        auto* bytes = reinterpret_cast<unsigned char*>(data.data());
        crypto.Decrypt(bytes, data.size());
        data.erase(0, ZipCrypto::kHeaderSize);
    }
    // Method 0 is returned as it stands; any other method is inflated as raw deflate.
    if (entry.method == 0) {
        ok = true;
        return data;
    }
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or trailer.
    if (inflateInit2(&z, -15) != Z_OK) return {};
    std::string out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    int r;
    // Each round refills the 64 KiB buffer and appends what it produced. Any result other than
    // Z_OK ends the loop.
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        r = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (r == Z_OK);
    // Input left over after the stream's end also counts as a failure.
    ok = r == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return out;
}

std::string EncryptionHeader(const Entry& entry, const std::string& password) {
    // substr clamps, so data shorter than the header gives fewer bytes.
    std::string header = entry.data.substr(0, ZipCrypto::kHeaderSize);
    ZipCrypto crypto(password);
    crypto.Decrypt(reinterpret_cast<unsigned char*>(header.data()), header.size());
    return header;
}

std::uint32_t Crc(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::size_t RawDeflateSize(const std::string& bytes) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound leaves enough room for a single Z_FINISH call to finish the stream, so
    // total_out is the whole size.
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    std::size_t size = z.total_out;
    deflateEnd(&z);
    return size;
}

bool HasZip64End(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(in.tellg());
    // 1 << 20 is one MiB. Both signatures may stand anywhere in that tail, in either order.
    const std::uint64_t tail = std::min<std::uint64_t>(size, 1 << 20);
    std::string bytes(tail, '\0');
    in.seekg(std::streamoff(size - tail));
    in.read(bytes.data(), std::streamsize(tail));
    return bytes.find(std::string("PK\x06\x06", 4)) != std::string::npos &&
           bytes.find(std::string("PK\x06\x07", 4)) != std::string::npos;
}

} // namespace zip_records
