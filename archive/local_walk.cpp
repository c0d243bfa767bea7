#include "archive/local_walk.h"

#include "archive/entry_times.h"
#include "archive/zip_crypto.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50u;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50u;
constexpr std::uint64_t kLocalHeaderSize = 30;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFFu;
constexpr std::uint16_t kZip64FieldId = 0x0001;
// Flag bit 13: the local header's values are masked (central directory encryption).
constexpr std::uint32_t kFlagMaskedHeader = 0x2000;
// The local header does not say which host made the entry; a name that is valid UTF-8
// is read as UTF-8, as for entries made on Unix (a name in cp850 with letters beyond
// ASCII is hardly ever valid UTF-8).
constexpr std::uint32_t kAssumedMadeBy = 3u << 8;
// A step of a deflate stream followed to its end.
constexpr std::uint32_t kStepSize = 65536;

std::uint64_t Little(const unsigned char* p, int width) {
    std::uint64_t v = 0;
    for (int i = width; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

std::uint64_t Little(std::string_view s, std::size_t at, int width) {
    return Little(reinterpret_cast<const unsigned char*>(s.data()) + at, width);
}

// The signatures with which the central directory and the end records begin: where the
// walk meets one of them, the entries are over.
bool BeginsDirectory(const unsigned char* p, std::size_t n) {
    static constexpr unsigned char kTails[][2] = {{1, 2}, {5, 6}, {6, 6}, {6, 7}};
    if (n < 3 || p[0] != 'P' || p[1] != 'K') return false;
    for (const auto& tail : kTails)
        if (p[2] == tail[0] && (n < 4 || p[3] == tail[1])) return true;
    return false;
}

// The Zip64 field of a local header gives both sizes, the plain size first.
bool Zip64Sizes(std::string_view extra, std::uint64_t& plain, std::uint64_t& stored) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        std::size_t size = Little(extra, at + 2, 2);
        if (at + 4 + size > extra.size()) return false;
        if (Little(extra, at, 2) == kZip64FieldId) {
            if (size < 16) return false;
            plain = Little(extra, at + 4, 8);
            stored = Little(extra, at + 12, 8);
            return true;
        }
        at += 4 + size;
    }
    return false;
}

bool HasZip64Field(std::string_view extra) {
    std::uint64_t plain = 0, stored = 0;
    return Zip64Sizes(extra, plain, stored);
}

} // namespace

LocalWalk::LocalWalk(ArchiveInput* input) : input_(input), size_(ArchiveInputSize(input)) {}

LocalWalk::~LocalWalk() = default;

WalkStep LocalWalk::Stop(WalkStep step) {
    over_ = true;
    return step;
}

WalkStep LocalWalk::Next(WalkedEntry& entry, const std::string& password) {
    if (over_ || !input_) return Stop(WalkStep::End);
    unsigned char h[kLocalHeaderSize];
    const std::uint64_t left = size_ - at_;
    const auto got = std::uint32_t(std::min<std::uint64_t>(left, sizeof h));
    if (got == 0) return Stop(WalkStep::End);
    if (ReadArchive(input_, at_, h, got) != std::int64_t(got)) return Stop(WalkStep::Cut);
    if (BeginsDirectory(h, got)) return Stop(WalkStep::End);
    // A header cut short is an entry; a byte or two of a signature could as well be the
    // start of the directory, which holds no entry.
    if (got < 3) return Stop(WalkStep::End);
    if (got < kLocalHeaderSize || Little(h, 4) != kLocalHeaderSignature) return Stop(WalkStep::Cut);

    const auto flags = std::uint32_t(Little(h + 6, 2));
    const auto method = std::uint32_t(Little(h + 8, 2));
    const auto dosDateTime = std::uint32_t(Little(h + 10, 4));
    std::uint32_t crc = std::uint32_t(Little(h + 14, 4));
    std::uint64_t stored = Little(h + 18, 4), plain = Little(h + 22, 4);
    const auto nameLength = std::size_t(Little(h + 26, 2));
    const auto extraLength = std::size_t(Little(h + 28, 2));
    const std::uint64_t nameAt = at_ + kLocalHeaderSize;
    if (nameLength + extraLength > size_ - nameAt) return Stop(WalkStep::Cut);
    name_.resize(nameLength);
    extra_.resize(extraLength);
    if ((nameLength && ReadArchive(input_, nameAt, name_.data(), std::uint32_t(nameLength)) !=
                           std::int64_t(nameLength)) ||
        (extraLength && ReadArchive(input_, nameAt + nameLength, extra_.data(),
                                    std::uint32_t(extraLength)) != std::int64_t(extraLength)))
        return Stop(WalkStep::Cut);
    if (flags & kFlagMaskedHeader) return Stop(WalkStep::Cut);
    const bool descriptor = (flags & kFlagDataDescriptor) != 0;
    const bool encrypted = (flags & kFlagEncrypted) != 0;
    const bool zip64 = stored == kZip64Marker || plain == kZip64Marker || HasZip64Field(extra_);
    if ((stored == kZip64Marker || plain == kZip64Marker) && !Zip64Sizes(extra_, plain, stored))
        return Stop(WalkStep::Cut);
    const std::uint64_t dataAt = nameAt + nameLength + extraLength;

    ArchiveEntryInfo& info = entry.info;
    info = ArchiveEntryInfo{};
    info.versionNeeded = std::uint32_t(Little(h + 4, 2));
    info.generalPurposeFlag = flags;
    info.compressionMethod = method;
    info.dosDateTime = dosDateTime;
    info.nameLength = std::uint32_t(nameLength);
    info.extraLength = std::uint32_t(extraLength);
    info.second = 2 * (dosDateTime & 0x1F);
    info.minute = (dosDateTime >> 5) & 0x3F;
    info.hour = (dosDateTime >> 11) & 0x1F;
    info.day = (dosDateTime >> 16) & 0x1F;
    info.month = ((dosDateTime >> 21) & 0x0F) - 1;
    info.year = (dosDateTime >> 25) + 1980;
    EntryDetails& details = entry.details;
    details = EntryDetails{};
    details.localHeaderOffset = at_;
    details.modified = archive::ModifiedTimeIn(extra_, dosDateTime);
    StoredName storedName{
        .bytes = std::string_view(name_).substr(0, std::min(nameLength, kNameBufferSize - 1)),
        .length = nameLength,
        .utf8Flag = (flags & kFlagUtf8Name) != 0,
        .versionMadeBy = kAssumedMadeBy,
        .extra = extra_};
    details.nameUsable = DecodeEntryName(storedName, info.name);

    if (descriptor) {
        // The descriptor after `stored` bytes of data: the CRC-32, then the stored and
        // plain sizes (64-bit for an entry with Zip64 fields), perhaps after a signature.
        // It must agree with what the walk found.
        auto descriptorFits = [&](std::uint64_t storedFound, std::uint64_t made) {
            if (storedFound > size_ - dataAt) return false;
            const std::uint64_t descAt = dataAt + storedFound;
            const int width = zip64 ? 8 : 4;
            unsigned char d[24] = {};
            const auto n = std::uint32_t(std::min<std::uint64_t>(size_ - descAt, sizeof d));
            if (ReadArchive(input_, descAt, d, n) != std::int64_t(n)) return false;
            const std::uint64_t mask = zip64 ? ~0ull : 0xFFFFFFFFull;
            auto fits = [&](std::uint32_t skip) {
                const std::uint32_t length = skip + 4 + 2 * std::uint32_t(width);
                return length <= n && Little(d + skip + 4, width) == (storedFound & mask) &&
                       (method != Z_DEFLATED ||
                        Little(d + skip + 4 + width, width) == (made & mask));
            };
            // A descriptor that begins with its signature and is cut short is not read as one
            // without it (an empty entry's CRC-32, 0, would pass for its stored size).
            const bool signature = n >= 4 && Little(d, 4) == kDescriptorSignature;
            std::uint32_t skip;
            if (signature && fits(4))
                skip = 4;
            else if (!(signature && n < 4 + 4 + 2 * std::uint32_t(width)) && fits(0))
                skip = 0;
            else
                return false;
            crc = std::uint32_t(Little(d + skip, 4));
            plain = Little(d + skip + 4 + width, width);
            at_ = descAt + skip + 4 + 2 * std::uint32_t(width);
            return true;
        };
        if (method == Z_DEFLATED) {
            // The stream is followed to its end; its bytes are the stored size.
            if (!in_) in_.reset(new (std::nothrow) unsigned char[kStepSize]);
            if (!out_) out_.reset(new (std::nothrow) unsigned char[kStepSize]);
            if (!in_ || !out_) return Stop(WalkStep::Cut);
            std::uint64_t from = dataAt;
            // The ciphers of the password's forms whose check byte fits the header (a wrong
            // form passes it 1 time in 256: its stream then fails, and the next is tried);
            // one without a cipher when the entry is not encrypted.
            std::vector<std::optional<ZipCrypto>> ciphers;
            if (encrypted) {
                unsigned char header[ZipCrypto::kHeaderSize], checked[ZipCrypto::kHeaderSize];
                if (size_ - from < sizeof header ||
                    ReadArchive(input_, from, header, sizeof header) != std::int64_t(sizeof header))
                    return Stop(WalkStep::Cut);
                for (const std::string& form : PasswordForms(password)) {
                    ZipCrypto cipher(form);
                    std::memcpy(checked, header, sizeof header);
                    if (cipher.CheckHeader(checked, std::uint8_t(dosDateTime >> 8)))
                        ciphers.emplace_back(cipher);
                }
                if (password.empty() || ciphers.empty()) {
                    info.crc = crc;
                    details.compressedSize = info.compressedSize = std::uint32_t(stored);
                    details.uncompressedSize = info.uncompressedSize = std::uint32_t(plain);
                    return Stop(WalkStep::Locked);
                }
                from += sizeof header;
            } else {
                ciphers.emplace_back();
            }
            bool found = false;
            for (std::optional<ZipCrypto>& cipher : ciphers) {
                z_stream z{};
                if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Stop(WalkStep::Cut);
                // zlib's own counts are 32 bits wide on some hosts.
                int r = Z_OK;
                std::uint64_t next = from, made = 0;
                while (r != Z_STREAM_END) {
                    if (z.avail_in == 0) {
                        auto n = std::uint32_t(std::min<std::uint64_t>(size_ - next, kStepSize));
                        if (n == 0 || ReadArchive(input_, next, in_.get(), n) != std::int64_t(n))
                            break; // the file ends inside the stream
                        if (cipher) cipher->Decrypt(in_.get(), n);
                        next += n;
                        z.next_in = in_.get();
                        z.avail_in = n;
                    }
                    z.next_out = out_.get();
                    z.avail_out = kStepSize;
                    r = inflate(&z, Z_NO_FLUSH);
                    made += kStepSize - z.avail_out;
                    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) break;
                }
                const std::uint64_t unused = z.avail_in;
                inflateEnd(&z);
                if (r == Z_STREAM_END && descriptorFits(next - unused - dataAt, made)) {
                    stored = next - unused - dataAt;
                    found = true;
                    break;
                }
            }
            if (!found) return Stop(WalkStep::Cut);
        } else if (method != 0) {
            return Stop(WalkStep::Cut); // no way to tell where the data ends
        } else if (!descriptorFits(stored, plain)) {
            return Stop(WalkStep::Cut);
        }
    } else {
        if (stored > size_ - dataAt) return Stop(WalkStep::Cut);
        at_ = dataAt + stored;
    }

    info.crc = crc;
    auto size32 = [](std::uint64_t v) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, kZip64Marker));
    };
    info.compressedSize = size32(stored);
    info.uncompressedSize = size32(plain);
    details.compressedSize = stored;
    details.uncompressedSize = plain;
    return WalkStep::Entry;
}

bool BeginsWithLocalHeader(ArchiveInput* input) {
    unsigned char h[kLocalHeaderSize];
    return ReadArchive(input, 0, h, sizeof h) == std::int64_t(sizeof h) &&
           Little(h, 4) == kLocalHeaderSignature &&
           kLocalHeaderSize + Little(h + 26, 2) <= ArchiveInputSize(input);
}
