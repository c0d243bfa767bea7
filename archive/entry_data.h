#pragma once
// The plain data of one entry, in chunks: its stored bytes read straight from the archive
// file, decrypted by the engine's cipher when the entry's own flag says it is encrypted,
// inflated when deflated, and summed into a CRC-32.
//
// A deflated entry whose stored and plain sizes both fit a bounded buffer is inflated
// whole by libdeflate, in one call; larger entries stream in steps, with a 32 KiB window
// and bounded buffers, through the inflate of Intel's ISA-L where the build has it
// (ZELVANTO_HAVE_ISAL; two to three times faster) and through zlib's elsewhere (the
// Windows build). All give the same bytes and are held to the same end.
//
// Each entry starts from nothing: its inflate state, pending input, counts, CRC and
// cipher are its own. Its data ends where both its stored size and the deflate stream
// end; data that ends before either, or a stream that ends before the stored bytes do,
// is damage.
#include "archive/engine.h"
#include "archive/entry_info.h"
#include "archive/zip_crypto.h"

#include "archive/zip_input.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unzip.h>

struct libdeflate_decompressor;
// The streaming inflater of this build (ISA-L's or zlib's), complete in entry_data.cpp.
struct InflateStream;

// The most plain data one chunk holds: one progress report each.
using archive::kChunkSize;

// The buffers and the inflate state of one extraction, made once and reused by every
// entry: made per entry, the allocator hands their pages back to the system and faults
// them in again each time, which costs more than the system calls of a file.
class Workspace {
  public:
    // One read of stored bytes: large enough that reads are few, small enough that
    // input, window and output stay in the processor's cache together.
    static constexpr std::uint32_t kInputSize = 262144;
    // One step of streamed output, handed out in chunks.
    static constexpr std::uint32_t kInflatedSize = 1048576;

    // Deflated entries whose stored and plain sizes are both at most `wholeEntryLimit`
    // are inflated whole, larger ones streamed; 0 streams every entry.
    explicit Workspace(std::uint32_t wholeEntryLimit);
    ~Workspace(); // where InflateStream is complete
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    bool ok() const { return data_ && input_ && inflated_; }

  private:
    friend class EntryData;

    // A fresh raw-deflate stream for the next entry, with no input pending.
    InflateStream* StartInflate();
    // Room for an entry inflated whole: `in` stored and `out` plain bytes, and the
    // decompressor. The buffers only grow, so that their pages stay with the process.
    bool ReserveWhole(std::uint32_t in, std::uint32_t out);

    std::unique_ptr<unsigned char[]> data_;  // a chunk of stored data
    std::unique_ptr<unsigned char[]> input_; // stored bytes on their way to inflate
    std::unique_ptr<unsigned char[]> inflated_;
    std::unique_ptr<InflateStream> stream_;
    std::unique_ptr<unsigned char[]> wholeIn_, wholeOut_;
    std::uint32_t wholeInSize_ = 0, wholeOutSize_ = 0;
    std::uint32_t wholeEntryLimit_;
    libdeflate_decompressor* decompressor_ = nullptr;
};

enum class OpenResult { Ok, WrongPassword, Damaged };

class EntryData {
  public:
    EntryData(unzFile archive, ArchiveInput* input, Workspace& work)
        : archive_(archive), input_(input), work_(work) {}
    ~EntryData();
    EntryData(const EntryData&) = delete;
    EntryData& operator=(const EntryData&) = delete;

    // minizip checks the entry's local header and tells where its stored bytes begin.
    // An encrypted entry needs a `password` (empty: none), and its header's check byte
    // must fit it.
    OpenResult Open(const ArchiveEntryInfo& info, const EntryDetails& details,
                    const std::string& password);

    // Points `chunk` at the next piece of plain data, at most kChunkSize long, and
    // returns its size: 0 at the end of the data, or a negative code when the data is
    // damaged or cannot be read.
    int Next(const unsigned char*& chunk);

    // After the data was read to its end: whether its CRC-32 is the entry's.
    bool CrcMatches(std::uint32_t expected) const { return crc_ == expected; }

    bool encrypted() const { return encrypted_; }

    // Where the entry's stored bytes begin in the archive (after Open), and how many
    // there are.
    std::uint64_t storedStart() const { return storedStart_; }
    std::uint64_t storedSize() const { return storedSize_; }

  private:
    int ReadRaw(unsigned char* out, std::uint32_t size);
    bool FindStoredData(const ArchiveEntryInfo& info, std::uint64_t fileOffset);
    int ReadStored(unsigned char* out, std::uint32_t size);
    int Inflate(unsigned char* out, std::uint32_t size);
    int InflateWhole();

    unzFile archive_;
    ArchiveInput* input_;
    Workspace& work_;
    std::uint64_t offset_ = 0; // where the next stored byte is in the archive file
    std::uint64_t storedStart_ = 0, storedSize_ = 0;
    std::uint64_t remaining_ = 0; // stored bytes not yet read
    bool open_ = false;
    bool encrypted_ = false;
    InflateStream* stream_ = nullptr; // streaming, when not null
    bool whole_ = false;              // inflated whole by libdeflate
    bool ended_ = false;              // the deflate stream has ended
    std::uint64_t plainSize_ = 0;
    std::optional<ZipCrypto> cipher_;
    const unsigned char* slice_ = nullptr; // inflated data not yet handed out
    std::uint32_t sliceLeft_ = 0;
    std::uint32_t crc_ = 0;
};
