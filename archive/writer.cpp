// The zip writer: a new archive, or one appended to, with deflated entries, encrypted
// ones when a password is set. It promises that a failed write is never reported as
// success, that a new archive takes its target's name only when complete, and that the
// archive describes every size and offset it holds (with Zip64 records where needed).
#include "archive/archive.h"
#include "archive/encrypted_entry.h"
#include "archive/entry_names.h"
#include "archive/entry_times.h"
#include "archive/zip_crypto.h"
#include "archive/zip_input.h"
#include "archive/zip_output.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/listing.h"
#include "platform/pending_file.h"
#include "platform/text.h"
#include "platform/win.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <set>

namespace archive {
namespace {

constexpr win::DWORD kPauseMs = 10;

// Zip64 fields and records are written where, and only where, a value needs them, so an
// archive below every limit is byte for byte what it always was. minizip adds the records
// of the archive by itself: an entry that starts at 4 GiB or later gets its offset in a
// Zip64 field, a central directory past 4 GiB or more than 65535 entries the Zip64 end
// records. An entry's sizes are the writer's to decide before its first byte: minizip
// must be told when the entry is opened, and an entry opened without Zip64 fields cannot
// hold 4 GiB (its close fails). So an entry gets them when the file, as large as it is
// when the copy starts plus room to grow, could reach 0xFFFFFFFF stored or plain; an
// entry without them never takes more than fits, so a file that grows further while it
// is copied is cut and refused.
constexpr std::uint64_t kLargest32 = 0xFFFFFFFEull;
constexpr std::uint64_t kGrowthRoom = 16 * 1048576ull;
constexpr std::uint64_t kLongestComment = 0xFFFF;
// The Zip64 field minizip may add to an entry's extra field: 20 bytes in the local header,
// up to 28 in the central record.
constexpr std::uint64_t kZip64FieldRoom = 28;

// What a step of the writer ends with: its outcome and its integer result.
struct Step {
    WriteOutcome outcome;
    int code;
};
constexpr Step kOk{WriteOutcome::Ok, ARCHIVE_OK};

// "Version made by" of every entry: MS-DOS, as the attribute word in each entry is.
constexpr uLong kVersionMadeBy = 0;

// The flag bits that tell how the name is stored: bit 11 for UTF-8.
uLong NameFlags(const EncodedName& name) {
    return name.utf8 ? 0x0800 : 0;
}

} // namespace

// The archive open for writing and what the writer keeps about it. When it goes without
// being finished, minizip's state is freed with nothing more reaching the file; a pending
// archive is discarded, one written in place closed.
struct OpenWriter {
    zipFile zip = nullptr;
    ZipOutput out;             // over the pending file or the archive itself
    host::PendingFile pending; // appendMode 0: the new archive until it takes its name
    host::Handle inPlace;      // appendMode 1 and 2: the archive, written where it is
    std::string path;          // as Create got it
    int mode = APPEND_STATUS_CREATE;
    Step failure = kOk;          // the first write into the archive that failed
    std::set<std::string> names; // every entry name the archive holds, as stored

    OpenWriter() = default;
    OpenWriter(const OpenWriter&) = delete;
    OpenWriter& operator=(const OpenWriter&) = delete;
    ~OpenWriter() {
        if (!zip) return;
        out.discarding = true;
        zipClose(zip, nullptr);
    }
};

namespace {

using Held = OpenWriter;

// Upper bound of the raw deflate output for `size` input bytes: zlib's bound for a zlib
// stream (stored blocks at worst), worked out in 64 bits on every host.
std::uint64_t DeflateBound(std::uint64_t size) {
    return size + (size >> 12) + (size >> 14) + (size >> 25) + 13;
}

// The most plain bytes an entry without Zip64 fields may take: both its sizes, with the
// encryption header, stay at or below 0xFFFFFFFE.
std::uint64_t PlainLimit(bool encrypted) {
    const std::uint64_t room = kLargest32 - (encrypted ? ZipCrypto::kHeaderSize : 0);
    std::uint64_t limit = room;
    while (DeflateBound(limit) > room)
        limit -= DeflateBound(limit) - room;
    return limit;
}

// The names an archive being appended to holds already, so that none is added a second
// time. The old archive is read the reader's way, which also opens one with no entries.
void ReadOldNames(Held& w) {
    if (w.mode != APPEND_STATUS_ADDINZIP) return;
    unzFile old = OpenArchiveForReading(w.path);
    auto name = std::make_unique<char[]>(0x10000);
    for (int step = old ? unzGoToFirstFile(old) : UNZ_END_OF_LIST_OF_FILE; step == UNZ_OK;
         step = unzGoToNextFile(old)) {
        unz_file_info entry{};
        if (unzGetCurrentFileInfo(old, &entry, name.get(), 0x10000, nullptr, 0, nullptr, 0) ==
            UNZ_OK)
            w.names.insert(std::string(name.get(), std::min<uLong>(entry.size_filename, 0xFFFF)));
    }
    if (old) unzClose(old);
}

// The file's last-write time (UTC) and its DOS date and time for minizip's entry
// information; false when the file cannot be opened.
bool WriteTime(const std::string& path, win::FILETIME& modified, zip_fileinfo& info) {
    host::Handle file{win::CreateFileA(path.c_str(), win::GENERIC_READ,
                                       win::FILE_SHARE_READ | win::FILE_SHARE_WRITE,
                                       win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL)};
    if (!file) return false;
    modified = win::FILETIME{};
    win::GetFileTime(file.get(), nullptr, nullptr, &modified);
    // minizip takes dosDate as it is whenever it is not 0, which no clamped value is.
    info.dosDate = DosTimeOf(modified);
    return true;
}

std::string FilePart(const std::string& path) {
    std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

struct Buffer {
    std::unique_ptr<unsigned char[]> bytes{new (std::nothrow) unsigned char[kChunkSize]};
    explicit operator bool() const { return bytes != nullptr; }
    unsigned char* get() const { return bytes.get(); }
};

// The mandated pause after every chunk, unless tests leave it out.
void Pause(const WriterOptions& options) {
    if (options.chunkPauses) win::Sleep(kPauseMs);
}

// The CRC-32 of the whole file of `size` bytes, with the pause after every chunk. Each
// chunk is reported like a chunk of the copy, so that a long first pass shows its progress
// and the caller can keep its window alive; an answer of exactly 1 stops it.
Step CrcPass(const std::string& path, std::int64_t size, const WriterOptions& options,
             std::uint32_t& crc) {
    host::ReadStream file(path);
    if (!file) return {WriteOutcome::CannotRead, ARCHIVE_FAILED};
    Buffer buffer;
    if (!buffer) return {WriteOutcome::NoMemory, ARCHIVE_NO_BUFFER};
    const ProgressSink& report = options.progress;
    uLong sum = crc32(0L, Z_NULL, 0);
    std::uint64_t done = 0;
    do {
        std::uint32_t n = file.Read(buffer.get(), kChunkSize);
        sum = crc32(sum, buffer.get(), n);
        done += n;
        int answer = 0;
        if (report && size > 0) {
            double percent = std::min(100.0, double(done) / double(size) * 100.0);
            answer = report(path, static_cast<float>(percent));
        }
        Pause(options);
        if (answer == 1) return {WriteOutcome::Aborted, ARCHIVE_ABORTED};
    } while (!file.AtEnd());
    crc = static_cast<std::uint32_t>(sum);
    return kOk;
}

// The copy loop shared by both kinds of entry. `write` hands one chunk to the entry.
// Stops at the first failed write, at an answer of exactly 1, or when the budget is
// used up (the file grew past what the archive can take); returns the result of the copy.
template <typename WriteChunk>
Step CopyChunks(const std::string& path, std::int64_t size, std::uint64_t budget,
                const WriterOptions& options, std::uint64_t& done, WriteChunk write) {
    const ProgressSink& report = options.progress;
    host::ReadStream file(path);
    if (!file) return {WriteOutcome::CannotRead, ARCHIVE_FAILED};
    Buffer buffer;
    if (!buffer) return {WriteOutcome::NoMemory, ARCHIVE_FAILED};
    Step result{WriteOutcome::WriteFailed, ARCHIVE_FAILED};
    bool overBudget = false;
    do {
        std::uint32_t n = file.Read(buffer.get(), kChunkSize);
        if (done + n > budget) {
            n = static_cast<std::uint32_t>(budget - done);
            overBudget = true;
        }
        int written = write(buffer.get(), n);
        result = written == ZIP_OK ? kOk : Step{WriteOutcome::WriteFailed, written};
        done += n;
        int answer = 0;
        if (report) {
            double percent = std::min(100.0, double(done) / double(size) * 100.0);
            answer = report(path, static_cast<float>(percent));
        }
        Pause(options);
        if (written != ZIP_OK) break;
        if (answer == 1) {
            result = {WriteOutcome::Aborted, ARCHIVE_ABORTED};
            break;
        }
        if (overBudget) {
            // The file grew past what the archive can take.
            result = {WriteOutcome::DoesNotFit, ARCHIVE_FAILED};
            break;
        }
    } while (!file.AtEnd());
    buffer.bytes.reset();
    if (report) report(std::string(), 100.0f);
    // Fewer bytes than the file had: it shrank, or a read failed. Either way the entry
    // does not hold the file, which must not pass for success.
    if (result.code == ZIP_OK && done < static_cast<std::uint64_t>(size))
        result = {WriteOutcome::CannotRead, ARCHIVE_FAILED};
    return result;
}

// Finishes the archive: its central directory and end record (`comment` null keeps an
// appended archive's old comment), then, for a new archive, its target's name. A failed
// new archive is discarded and its target keeps what it had.
Step FinishArchive(Held& w, const char* comment) {
    int closed = zipClose(w.zip, comment);
    w.zip = nullptr;
    Step result = closed == ZIP_OK ? kOk : Step{WriteOutcome::WriteFailed, closed};
    if (w.failure.code != ARCHIVE_OK) result = w.failure;
    const Step failedWrite{WriteOutcome::WriteFailed, ZIP_ERRNO};
    if (result.code == ZIP_OK && w.out.failed) result = failedWrite;
    if (result.code == ZIP_OK && !AddZip64EndForCount(w.out)) result = failedWrite;
    // minizip rewrites an ADDINZIP archive in place and never shortens the file, so what
    // followed the old end record (a longer old comment) is cut off behind the new one.
    if (result.code == ZIP_OK && w.out.lastWriteEnd < w.out.size &&
        !(win::SetFilePointerEx(w.out.file, std::int64_t(w.out.lastWriteEnd), nullptr,
                                win::FILE_BEGIN) &&
          win::SetEndOfFile(w.out.file)))
        result = failedWrite;
    // On the device before the name moves over: a crash then leaves the old file or the
    // whole new one.
    if (result.code == ZIP_OK && !win::FlushFileBuffers(w.out.file)) result = failedWrite;
    if (w.mode == APPEND_STATUS_CREATE) {
        if (result.code == ZIP_OK) {
            if (!host::PlacePendingFile(w.pending, w.path))
                result = {WriteOutcome::CannotPlace, ARCHIVE_FAILED};
        } else {
            host::DiscardPendingFile(w.pending);
        }
    } else if (!w.inPlace.close() && result.code == ZIP_OK) {
        result = failedWrite;
    }
    w.out.file = win::INVALID_HANDLE_VALUE;
    return result;
}

// After minizip's part of an add: a write that failed (now or still in the buffer), or an
// entry that could not be closed, loses the archive.
Step Settle(Held& w, Step result, int closeResult) {
    bool written = FlushZipOutput(w.out);
    if (written && closeResult == ZIP_OK) return result;
    w.failure = {WriteOutcome::WriteFailed, closeResult != ZIP_OK ? closeResult : ZIP_ERRNO};
    return w.failure;
}

// A result of minizip or zlib while an entry is opened: memory, or a refused entry.
Step EntryOpenStep(int code) {
    if (code == ZIP_OK) return kOk;
    return {code == Z_MEM_ERROR ? WriteOutcome::NoMemory : WriteOutcome::WriteFailed, code};
}

// Refuses, before anything is written, what no entry can hold, and decides whether the
// entry gets Zip64 fields (see the top of the file); `budget` is the most plain bytes it
// may take.
Step CheckRoom(const std::string& path, std::uint64_t nameSize, std::uint64_t extraSize,
               bool encrypted, bool& zip64, std::uint64_t& budget, std::int64_t& sizeNow) {
    sizeNow = host::FileSize(path);
    if (sizeNow < 0) return {WriteOutcome::CannotRead, ARCHIVE_FAILED};
    if (nameSize > 0xFFFF || extraSize + kZip64FieldRoom > 0xFFFF)
        return {WriteOutcome::DoesNotFit, ARCHIVE_FAILED};
    const std::uint64_t limit = PlainLimit(encrypted);
    zip64 = static_cast<std::uint64_t>(sizeNow) + kGrowthRoom > limit;
    budget = zip64 ? ~std::uint64_t{0} : limit;
    return kOk;
}

} // namespace

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() = default;
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;

WriteOutcome ZipWriter::Abandon() {
    if (!held_) return Done(WriteOutcome::NotOpen, ARCHIVE_OK);
    const Step failure = held_->failure;
    held_.reset();
    return Done(failure.outcome, failure.code);
}

bool ZipWriter::IsOpen() const {
    return held_ != nullptr;
}

WriteOutcome ZipWriter::Done(WriteOutcome outcome, int code) {
    code_ = code;
    return outcome;
}

WriteOutcome ZipWriter::Create(const std::string& path, const WriterOptions& options) {
    if (held_) Finish();
    options_ = options;
    const WriteOutcome refused = Done(WriteOutcome::CannotCreate, ARCHIVE_FAILED);
    auto w = std::make_unique<Held>();
    w->path = path;
    w->mode = options.appendMode;
    if (w->mode == APPEND_STATUS_CREATE) {
        // Files are replaced, never overwritten: a new archive is written to a pending file
        // beside its target, and a file of that name stays untouched until the archive is
        // finished. A target that could never be replaced is refused before anything is
        // written.
        host::TargetKind target = host::InspectTarget(path);
        if (path.empty() || path.back() == '\\' || target == host::TargetKind::ReadOnlyFile ||
            target == host::TargetKind::Other || !host::CreatePendingFile(path, w->pending))
            return refused;
        w->out.file = w->pending.handle.get();
    } else if (w->mode == APPEND_STATUS_CREATEAFTER || w->mode == APPEND_STATUS_ADDINZIP) {
        // Written in place; a read-only file refuses to be opened for writing.
        w->inPlace.reset(win::CreateFileA(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                                          win::FILE_SHARE_READ, win::OPEN_EXISTING,
                                          win::FILE_ATTRIBUTE_NORMAL));
        if (!w->inPlace) return refused;
        w->out.file = w->inPlace.get();
    } else {
        return refused;
    }
    w->zip = OpenZipOutput(w->out, w->mode);
    if (!w->zip) return refused;
    ReadOldNames(*w);
    held_ = std::move(w);
    return Done(WriteOutcome::Ok, ARCHIVE_OK);
}

WriteOutcome ZipWriter::AddFile(const std::string& path, int keepPath) {
    return AddFileAs(path, keepPath ? path : FilePart(path));
}

WriteOutcome ZipWriter::AddFileAs(const std::string& path, const std::string& localName) {
    if (!held_) return Done(WriteOutcome::NotOpen, ARCHIVE_FAILED);
    Held& w = *held_;
    auto done = [this](Step step) { return Done(step.outcome, step.code); };
    if (w.failure.code != ARCHIVE_OK) return done(w.failure); // the archive is lost already

    zip_fileinfo info{};
    win::FILETIME modified{};
    if (!WriteTime(path, modified, info)) return Done(WriteOutcome::CannotRead, ARCHIVE_FAILED);
    info.internal_fa = 0;
    info.external_fa = win::GetFileAttributesA(path.c_str());

    // A name is stored in cp850 where it can be, with its UTF-8 form beside it, else in
    // UTF-8 (entry_names.h). Every entry also carries its time in UTC (entry_times.h).
    const EncodedName encoded = EncodeName(localName);
    const std::string& name = encoded.stored;
    const std::string extra = UnicodePathField(localName, encoded) + TimeField(modified);
    const bool encrypted = !options_.password.empty();

    if (w.names.count(name)) return Done(WriteOutcome::RepeatedName, ARCHIVE_FAILED);
    std::uint64_t budget = 0;
    std::int64_t sizeNow = 0;
    bool zip64 = false;
    Step room = CheckRoom(path, name.size(), extra.size(), encrypted, zip64, budget, sizeNow);
    if (room.code != ARCHIVE_OK) return done(room);

    std::unique_ptr<EncryptedEntry> entry;
    Step result;
    std::uint32_t headerCrc = 0;
    // Unencrypted entries go through minizip's own deflate; encrypted ones are deflated and
    // encrypted here and handed to minizip's raw entry interface (encrypted_entry.h).
    if (encrypted) {
        result = CrcPass(path, sizeNow, options_, headerCrc);
        if (result.code != ARCHIVE_OK) return done(result);
        entry = std::make_unique<EncryptedEntry>(PackingPasswordBytes(options_.password));
        result = EntryOpenStep(
            entry->Open(w.zip, name.c_str(), NameFlags(encoded), info, extra, headerCrc, zip64));
    } else {
        const uInt extraSize = static_cast<uInt>(extra.size());
        const void* extraBytes = extra.empty() ? nullptr : extra.data();
        result = EntryOpenStep(zipOpenNewFileInZip4_64(
            w.zip, name.c_str(), &info, extraBytes, extraSize, extraBytes, extraSize, nullptr,
            options_.method, kLevel, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
            kVersionMadeBy, NameFlags(encoded), zip64 ? 1 : 0));
    }
    if (result.code != ZIP_OK) {
        // An entry that minizip opened stays in the archive, complete and empty.
        int closeResult = ZIP_OK;
        if (entry && entry->IsOpen()) {
            closeResult = entry->Close();
            w.names.insert(name);
        }
        return done(Settle(w, result, closeResult));
    }

    std::int64_t size = host::FileSize(path);
    std::uint64_t copied = 0;
    if (size == 0) {
        result = kOk; // the entry is complete: the file is empty
    } else if (size < 0) {
        result = {WriteOutcome::CannotRead, ARCHIVE_FAILED};
    } else if (entry) {
        result = CopyChunks(
            path, size, budget, options_, copied,
            [&](const unsigned char* data, std::uint32_t n) { return entry->Write(data, n); });
    } else {
        result = CopyChunks(path, size, budget, options_, copied,
                            [&](const unsigned char* data, std::uint32_t n) {
                                return zipWriteInFileInZip(w.zip, data, n);
                            });
    }

    int closeResult;
    if (entry) {
        closeResult = entry->Close();
        // The header's check bytes came from the first pass; when the file changed in
        // between, no tool will accept the password for this entry.
        if (result.code == ZIP_OK && closeResult == ZIP_OK && entry->Crc() != headerCrc)
            result = {WriteOutcome::Changed, ARCHIVE_FAILED};
    } else {
        closeResult = zipCloseFileInZip(w.zip);
    }
    w.names.insert(name);
    return done(Settle(w, result, closeResult));
}

WriteOutcome ZipWriter::AddFolder(const std::string& folderPath, const std::string& entryName) {
    if (!held_) return Done(WriteOutcome::NotOpen, ARCHIVE_FAILED);
    Held& w = *held_;
    auto done = [this](Step step) { return Done(step.outcome, step.code); };
    if (w.failure.code != ARCHIVE_OK) return done(w.failure);

    win::FILETIME modified{};
    if (host::KindOf(folderPath, true) != host::ItemKind::Folder ||
        !host::LastWriteTime(folderPath, modified))
        return Done(WriteOutcome::CannotRead, ARCHIVE_FAILED);
    zip_fileinfo info{};
    info.dosDate = DosTimeOf(modified);
    info.external_fa = win::GetFileAttributesA(folderPath.c_str());

    // A folder entry's name ends in "/", which is what marks it for every tool.
    std::string localName = entryName;
    if (localName.empty() || localName.back() != '\\') localName += '\\';
    const EncodedName encoded = EncodeName(localName);
    const std::string& name = encoded.stored;
    const std::string extra = UnicodePathField(localName, encoded) + TimeField(modified);
    if (w.names.count(name)) return Done(WriteOutcome::RepeatedName, ARCHIVE_FAILED);
    if (name.size() > 0xFFFF || extra.size() > 0xFFFF)
        return Done(WriteOutcome::DoesNotFit, ARCHIVE_FAILED);

    const uInt extraSize = static_cast<uInt>(extra.size());
    const void* extraBytes = extra.empty() ? nullptr : extra.data();
    // Stored, with no data: nothing to compress.
    Step result = EntryOpenStep(zipOpenNewFileInZip4_64(
        w.zip, name.c_str(), &info, extraBytes, extraSize, extraBytes, extraSize, nullptr, 0, 0, 0,
        -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy,
        NameFlags(encoded), 0));
    if (result.code != ZIP_OK) return done(Settle(w, result, ZIP_OK));
    const int closeResult = zipCloseFileInZip(w.zip);
    w.names.insert(name);
    return done(Settle(w, result, closeResult));
}

WriteOutcome ZipWriter::Finish(const std::string& comment) {
    if (!held_) return Done(WriteOutcome::NotOpen, ARCHIVE_OK);
    // The comment's length field has 16 bits; a longer text would break the end record.
    std::string kept = comment.substr(0, kLongestComment);
    Step result = FinishArchive(*held_, kept.empty() ? nullptr : kept.c_str());
    held_.reset();
    return Done(result.outcome, result.code);
}

} // namespace archive
