#include "archive/entry_data.h"

#include <algorithm>
#include <libdeflate.h>
#include <new>
#include <zlib.h>
#if ZELVANTO_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace {

// Whole buffers grow in steps of this, so that a run of growing entries reserves few
// times.
constexpr std::uint32_t kWholeStep = 262144;
} // namespace

// One raw-deflate stream, the same few steps whichever library inflates: input and room
// for output are given, a step inflates as far as both go and tells whether the stream
// has ended, and after its end the input it took but did not use is known.
#if ZELVANTO_HAVE_ISAL
struct InflateStream {
    inflate_state state;

    bool Start() {
        isal_inflate_init(&state);
        state.crc_flag = ISAL_DEFLATE; // raw deflate, no wrapper, no checksum
        state.next_in = nullptr;
        state.avail_in = 0;
        return true;
    }
    void Input(unsigned char* in, std::uint32_t size) {
        state.next_in = in;
        state.avail_in = size;
    }
    void Output(unsigned char* out, std::uint32_t size) {
        state.next_out = out;
        state.avail_out = size;
    }
    std::uint32_t InputLeft() const { return state.avail_in; }
    std::uint32_t OutputLeft() const { return state.avail_out; }
    // Z_OK, Z_STREAM_END at the stream's end, or Z_DATA_ERROR.
    int Step() {
        if (isal_inflate(&state) != ISAL_DECOMP_OK) return Z_DATA_ERROR;
        return state.block_state == ISAL_BLOCK_FINISH ? Z_STREAM_END : Z_OK;
    }
    // ISA-L may have taken whole bytes past the end into its bit buffer.
    std::uint32_t Unused() const {
        return state.avail_in + std::uint32_t(state.read_in_length) / 8;
    }
};
#else
struct InflateStream {
    z_stream state{};
    bool made = false;

    ~InflateStream() {
        if (made) inflateEnd(&state);
    }
    bool Start() {
        if (made) {
            if (inflateReset(&state) != Z_OK) return false;
        } else {
            made = inflateInit2(&state, -MAX_WBITS) == Z_OK; // raw deflate, 32 KiB window
        }
        state.next_in = nullptr;
        state.avail_in = 0;
        return made;
    }
    void Input(unsigned char* in, std::uint32_t size) {
        state.next_in = in;
        state.avail_in = size;
    }
    void Output(unsigned char* out, std::uint32_t size) {
        state.next_out = out;
        state.avail_out = size;
    }
    std::uint32_t InputLeft() const { return state.avail_in; }
    std::uint32_t OutputLeft() const { return state.avail_out; }
    // Z_OK, Z_STREAM_END at the stream's end, or Z_DATA_ERROR. zlib's "no progress
    // possible" is Z_OK here: the caller sees the lack of progress itself.
    int Step() {
        int r = inflate(&state, Z_NO_FLUSH);
        if (r == Z_STREAM_END) return Z_STREAM_END;
        return r == Z_OK || r == Z_BUF_ERROR ? Z_OK : Z_DATA_ERROR;
    }
    // zlib gives back whole bytes it read ahead.
    std::uint32_t Unused() const { return state.avail_in; }
};
#endif

Workspace::Workspace(std::uint32_t wholeEntryLimit)
    : data_(new (std::nothrow) unsigned char[kChunkSize]),
      input_(new (std::nothrow) unsigned char[kInputSize]),
      inflated_(new (std::nothrow) unsigned char[kInflatedSize]),
      wholeEntryLimit_(wholeEntryLimit) {}

Workspace::~Workspace() {
    if (decompressor_) libdeflate_free_decompressor(decompressor_);
}

bool Workspace::ReserveWhole(std::uint32_t in, std::uint32_t out) {
    auto reserve = [](std::unique_ptr<unsigned char[]>& buffer, std::uint32_t& size,
                      std::uint32_t need) {
        if (buffer && size >= need) return true;
        std::uint32_t room =
            std::max(kWholeStep, (need + kWholeStep - 1) / kWholeStep * kWholeStep);
        buffer.reset(); // never the old and the new room at once
        buffer.reset(new (std::nothrow) unsigned char[room]);
        size = buffer ? room : 0;
        return bool(buffer);
    };
    if (!decompressor_) decompressor_ = libdeflate_alloc_decompressor();
    return decompressor_ && reserve(wholeIn_, wholeInSize_, in) &&
           reserve(wholeOut_, wholeOutSize_, out);
}

InflateStream* Workspace::StartInflate() {
    if (!stream_) stream_.reset(new (std::nothrow) InflateStream);
    // Whatever an earlier entry left, unread input included, is not this entry's.
    if (!stream_ || !stream_->Start()) return nullptr;
    return stream_.get();
}

EntryData::~EntryData() {
    if (open_) unzCloseCurrentFile(archive_);
}

OpenResult EntryData::Open(const ArchiveEntryInfo& info, const EntryDetails& details,
                           const std::string& password) {
    encrypted_ = (info.generalPurposeFlag & kFlagEncrypted) != 0;
    if (encrypted_ && password.empty()) return OpenResult::WrongPassword;
    int method = 0, level = 0;
    if (details.localHeaderOffset && FindStoredData(info, *details.localHeaderOffset)) {
        // The local header is read here: minizip would look for it at the marker.
        method = int(info.compressionMethod);
    } else {
        if (unzOpenCurrentFile2(archive_, &method, &level, 1) != UNZ_OK) return OpenResult::Damaged;
        open_ = true;
        offset_ = unzGetCurrentFileZStreamPos64(archive_);
    }
    remaining_ = details.compressedSize;
    storedStart_ = offset_;
    storedSize_ = remaining_;
    plainSize_ = details.uncompressedSize;
    if (encrypted_) {
        unsigned char header[ZipCrypto::kHeaderSize];
        if (ReadRaw(header, sizeof header) != int(sizeof header)) return OpenResult::Damaged;
        // The check byte is the CRC's high byte, or the time's high byte when the entry
        // has a data descriptor (its CRC was not known when the header was made).
        auto check = static_cast<std::uint8_t>((info.generalPurposeFlag & kFlagDataDescriptor)
                                                   ? info.dosDateTime >> 8
                                                   : info.crc >> 24);
        cipher_.emplace(password);
        if (!cipher_->CheckHeader(header, check)) return OpenResult::WrongPassword;
    }
    if (method == Z_DEFLATED) {
        const std::uint32_t limit = work_.wholeEntryLimit_;
        whole_ = remaining_ <= limit && plainSize_ <= limit &&
                 work_.ReserveWhole(std::uint32_t(remaining_), std::uint32_t(plainSize_));
        if (!whole_ && !(stream_ = work_.StartInflate())) return OpenResult::Damaged;
    }
    return OpenResult::Ok;
}

// Deflated data is inflated a large step ahead and handed out in chunks: zlib copies up
// to a window of output at the end of every call, a cost that small steps would pay
// again and again.
int EntryData::Next(const unsigned char*& chunk) {
    int n;
    if (whole_) {
        if (!slice_) {
            int m = InflateWhole();
            if (m < 0) return m;
            slice_ = work_.wholeOut_.get();
            sliceLeft_ = std::uint32_t(m);
        }
        n = int(std::min(sliceLeft_, kChunkSize));
        chunk = slice_;
        slice_ += n;
        sliceLeft_ -= std::uint32_t(n);
    } else if (!stream_) {
        n = ReadStored(work_.data_.get(), kChunkSize);
        chunk = work_.data_.get();
    } else {
        if (sliceLeft_ == 0) {
            int m = Inflate(work_.inflated_.get(), Workspace::kInflatedSize);
            if (m <= 0) return m;
            slice_ = work_.inflated_.get();
            sliceLeft_ = std::uint32_t(m);
        }
        n = int(std::min(sliceLeft_, kChunkSize));
        chunk = slice_;
        slice_ += n;
        sliceLeft_ -= std::uint32_t(n);
    }
    if (n > 0) crc_ = libdeflate_crc32(crc_, chunk, std::size_t(n));
    return n;
}

// The entry's stored bytes as they are in the archive; a file that ends before them is
// damage.
// The local header at `fileOffset`: its signature, method and name length must be the
// central record's, as minizip checks them; the stored data follow its name and extra field.
bool EntryData::FindStoredData(const ArchiveEntryInfo& info, std::uint64_t fileOffset) {
    unsigned char header[30];
    const std::uint64_t at = OffsetInArchive(input_, fileOffset);
    if (ReadArchive(input_, at, header, sizeof header) != std::int64_t(sizeof header)) return false;
    auto little = [&](int from, int width) {
        std::uint32_t v = 0;
        for (int i = width; i-- > 0;)
            v = (v << 8) | header[from + i];
        return v;
    };
    if (little(0, 4) != 0x04034b50u || little(8, 2) != info.compressionMethod ||
        little(26, 2) != info.nameLength)
        return false;
    offset_ = at + sizeof header + little(26, 2) + little(28, 2);
    return true;
}

int EntryData::ReadRaw(unsigned char* out, std::uint32_t size) {
    auto want = std::uint32_t(std::min<std::uint64_t>(size, remaining_));
    if (want == 0) return 0;
    std::int64_t n = ReadArchive(input_, offset_, out, want);
    if (n != want) return UNZ_ERRNO;
    offset_ += want;
    remaining_ -= want;
    return int(want);
}

// The entry's stored bytes, decrypted when it is encrypted.
int EntryData::ReadStored(unsigned char* out, std::uint32_t size) {
    int n = ReadRaw(out, size);
    if (n > 0 && cipher_) cipher_->Decrypt(out, std::size_t(n));
    return n;
}

// Fills `out` as far as the stream goes. When the stored bytes are all read, the inflater
// may still hold output from what it has taken in, so it is called on without input
// until it reports the stream's end or makes no more progress.
int EntryData::Inflate(unsigned char* out, std::uint32_t size) {
    InflateStream& stream = *stream_;
    stream.Output(out, size);
    while (stream.OutputLeft() > 0 && !ended_) {
        if (stream.InputLeft() == 0 && remaining_ > 0) {
            int n = ReadStored(work_.input_.get(), Workspace::kInputSize);
            if (n < 0) return n;
            stream.Input(work_.input_.get(), std::uint32_t(n));
        }
        const std::uint32_t inBefore = stream.InputLeft(), outBefore = stream.OutputLeft();
        int r = stream.Step();
        if (r == Z_DATA_ERROR) return r;
        if (r == Z_STREAM_END)
            ended_ = true;
        else if (stream.InputLeft() == inBefore && stream.OutputLeft() == outBefore)
            return Z_DATA_ERROR; // no progress: the stream goes on beyond the stored bytes
    }
    // A stream that ends before its stored bytes do does not fit the stored size.
    if (ended_ && (stream.Unused() > 0 || remaining_ > 0)) return Z_DATA_ERROR;
    return int(size - stream.OutputLeft());
}

// The whole entry in one call: its stored bytes read at once, then inflated into room for
// exactly its plain size. A stream that needs more room, ends early, or ends before its
// stored bytes do is damage, as in the streaming inflate. Returns the plain size.
int EntryData::InflateWhole() {
    auto in = std::uint32_t(remaining_);
    int n = ReadStored(work_.wholeIn_.get(), in);
    if (n < 0) return n;
    std::size_t usedIn = 0, plain = 0;
    libdeflate_result r =
        libdeflate_deflate_decompress_ex(work_.decompressor_, work_.wholeIn_.get(), in,
                                         work_.wholeOut_.get(), plainSize_, &usedIn, &plain);
    if (r != LIBDEFLATE_SUCCESS || usedIn != in || plain != plainSize_) return Z_DATA_ERROR;
    return int(plain);
}
