// The zip writer: a new archive, or one appended to, with deflated entries, encrypted
// ones when a password is set. It promises that a failed write is never reported as
// success, that a new archive takes its target's name only when complete, and that the
// archive never grows past what its records can describe.
#include "archive/archive.h"
#include "archive/encrypted_entry.h"
#include "archive/entry_names.h"
#include "archive/entry_times.h"
#include "archive/zip_crypto.h"
#include "archive/zip_input.h"
#include "archive/zip_output.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/pending_file.h"
#include "platform/text.h"
#include "platform/win.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

namespace archive {
namespace {

constexpr win::DWORD kPauseMs = 10;

// The archive is written without Zip64 records, so every offset and size stays at or
// below this value (minizip switches to Zip64 fields at 0xFFFFFFFF, which it cannot
// complete for entries opened without Zip64) and the entry count below the count field's
// Zip64 marker 0xFFFF. The writer keeps a conservative account of how far the archive can
// have grown and refuses a file before anything is written when the worst case would not
// fit; the copy never writes past what was accounted for, so a file that grows while it is
// copied cannot push the archive past the limits either.
constexpr std::uint64_t kLargestOffset = 0xFFFFFFFEull;
constexpr std::uint32_t kMostEntries = 0xFFFE;
constexpr std::uint64_t kLongestComment = 0xFFFF;
constexpr std::uint64_t kLocalHeaderSize = 30;
constexpr std::uint64_t kCentralRecordSize = 46;
constexpr std::uint64_t kEndRecordSize = 22;

// The worst-case extent of the archive open for writing. `end` is where the next local
// header can start at the latest, `central` the size of the central records so far;
// both are upper bounds, never underestimates.
struct Account {
    std::uint64_t end = 0;
    std::uint64_t central = 0;
    std::uint32_t entries = 0;
};

// What a step of the writer ends with: its outcome and its integer result.
struct Step {
    WriteOutcome outcome;
    int code;
};
constexpr Step kOk{WriteOutcome::Ok, ARCHIVE_OK};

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
    Account account;
    Step failure = kOk; // the first write into the archive that failed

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

// Upper bound of the deflate output for `size` input bytes (zlib's bound for a zlib
// stream, which a raw stream of the same data never exceeds).
std::uint64_t DeflateBound(std::uint64_t size) {
    return compressBound(static_cast<uLong>(size));
}

// The most uncompressed bytes an entry may hold so that the finished archive, with its
// central directory and the longest comment, stays within the limits; 0 with `fits`
// false when not even an empty entry fits. `nameLength` counts the name and the extra
// field, which both headers carry.
std::uint64_t EntryBudget(const Account& account, std::uint64_t nameLength, bool encrypted,
                          bool& fits) {
    std::uint64_t fixed = account.end + kLocalHeaderSize + nameLength +
                          (encrypted ? ZipCrypto::kHeaderSize : 0) + account.central +
                          kCentralRecordSize + nameLength + kEndRecordSize + kLongestComment;
    fits = fixed + DeflateBound(0) <= kLargestOffset;
    if (!fits) return 0;
    std::uint64_t room = kLargestOffset - fixed;
    std::uint64_t budget = std::min(room, kLargestOffset);
    while (DeflateBound(budget) > room)
        budget -= DeflateBound(budget) - room;
    return budget;
}

void AccountForEntry(Account& account, std::uint64_t nameLength, bool encrypted,
                     std::uint64_t written) {
    account.end += kLocalHeaderSize + nameLength + DeflateBound(written) +
                   (encrypted ? ZipCrypto::kHeaderSize : 0);
    account.central += kCentralRecordSize + nameLength;
    ++account.entries;
}

// Starts the account for an archive just opened: new entries go after every byte the
// file already has (with ADDINZIP they actually start where the old central directory
// began, and the old central records come back at the end; the file's size bounds both).
// The old archive is read the reader's way, which also opens one with no entries.
void StartAccount(Held& w) {
    Account& account = w.account;
    account = Account{};
    if (w.mode == APPEND_STATUS_CREATE) return;
    account.end = w.out.size;
    if (w.mode != APPEND_STATUS_ADDINZIP) return;
    unzFile old = OpenArchiveForReading(w.path);
    unz_global_info info{};
    if (old && unzGetGlobalInfo(old, &info) == UNZ_OK)
        account.entries = static_cast<std::uint32_t>(std::min<uLong>(info.number_entry, 0xFFFF));
    else
        account.entries = 0xFFFF; // unknown: add nothing rather than risk the count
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

// The CRC-32 of the whole file, with the pause after every chunk.
Step CrcPass(const std::string& path, std::uint32_t& crc) {
    host::ReadStream file(path);
    if (!file) return {WriteOutcome::CannotRead, ARCHIVE_FAILED};
    Buffer buffer;
    if (!buffer) return {WriteOutcome::NoMemory, ARCHIVE_NO_BUFFER};
    uLong sum = crc32(0L, Z_NULL, 0);
    do {
        std::uint32_t n = file.Read(buffer.get(), kChunkSize);
        sum = crc32(sum, buffer.get(), n);
        win::Sleep(kPauseMs);
    } while (!file.AtEnd());
    crc = static_cast<std::uint32_t>(sum);
    return kOk;
}

// The copy loop shared by both kinds of entry. `write` hands one chunk to the entry.
// Stops at the first failed write, at an answer of exactly 1, or when the budget is
// used up (the file grew past what the archive can take); returns the result of the copy.
template <typename WriteChunk>
Step CopyChunks(const std::string& path, std::int64_t size, std::uint64_t budget,
                const ProgressSink& report, std::uint64_t& done, WriteChunk write) {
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
        win::Sleep(kPauseMs);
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

// Refuses, before anything is written, what the archive cannot hold.
Step CheckRoom(const Held& w, const std::string& path, std::uint64_t headerTail,
               std::uint64_t nameSize, std::uint64_t extraSize, bool encrypted,
               std::uint64_t& budget) {
    bool fits = false;
    budget = EntryBudget(w.account, headerTail, encrypted, fits);
    std::int64_t sizeNow = host::FileSize(path);
    if (sizeNow < 0) return {WriteOutcome::CannotRead, ARCHIVE_FAILED};
    if (!fits || nameSize > 0xFFFF || extraSize > 0xFFFF || w.account.entries >= kMostEntries ||
        static_cast<std::uint64_t>(sizeNow) > budget)
        return {WriteOutcome::DoesNotFit, ARCHIVE_FAILED};
    return kOk;
}

} // namespace

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() = default;
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;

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
    StartAccount(*w);
    held_ = std::move(w);
    return Done(WriteOutcome::Ok, ARCHIVE_OK);
}

WriteOutcome ZipWriter::AddFile(const std::string& path, int keepPath) {
    if (!held_) return Done(WriteOutcome::NotOpen, ARCHIVE_FAILED);
    Held& w = *held_;
    auto done = [this](Step step) { return Done(step.outcome, step.code); };
    if (w.failure.code != ARCHIVE_OK) return done(w.failure); // the archive is lost already

    zip_fileinfo info{};
    win::FILETIME modified{};
    if (!WriteTime(path, modified, info)) return Done(WriteOutcome::CannotRead, ARCHIVE_FAILED);
    info.internal_fa = 0;
    info.external_fa = win::GetFileAttributesA(path.c_str());

    // Entries carry cp850 names with the UTF-8 flag clear (what Windows tools read); a name
    // that is not plain ASCII also carries the Unicode Path field with its UTF-8 form, in
    // both headers (what other tools read, and the only form of a character cp850 lacks,
    // such as the euro sign). Every entry also carries its time in UTC (entry_times.h).
    const std::string localName = keepPath ? path : FilePart(path);
    std::string name = localName;
    EncodeEntryName(name);
    const std::string extra = UnicodePathField(localName, name) + TimeField(modified);
    const bool encrypted = !options_.password.empty();

    const std::uint64_t headerTail = name.size() + extra.size();
    std::uint64_t budget = 0;
    Step room = CheckRoom(w, path, headerTail, name.size(), extra.size(), encrypted, budget);
    if (room.code != ARCHIVE_OK) return done(room);

    std::unique_ptr<EncryptedEntry> entry;
    Step result;
    std::uint32_t headerCrc = 0;
    // Unencrypted entries go through minizip's own deflate; encrypted ones are deflated and
    // encrypted here and handed to minizip's raw entry interface (encrypted_entry.h).
    if (encrypted) {
        result = CrcPass(path, headerCrc);
        if (result.code != ARCHIVE_OK) return done(result);
        entry = std::make_unique<EncryptedEntry>(options_.password);
        result = EntryOpenStep(entry->Open(w.zip, name.c_str(), info, extra, headerCrc));
    } else {
        const uInt extraSize = static_cast<uInt>(extra.size());
        const void* extraBytes = extra.empty() ? nullptr : extra.data();
        result = EntryOpenStep(zipOpenNewFileInZip(w.zip, name.c_str(), &info, extraBytes,
                                                   extraSize, extraBytes, extraSize, nullptr,
                                                   options_.method, kLevel));
    }
    if (result.code != ZIP_OK) {
        // An entry that minizip opened stays in the archive, complete and empty.
        int closeResult = ZIP_OK;
        if (entry && entry->IsOpen()) {
            closeResult = entry->Close();
            AccountForEntry(w.account, headerTail, true, 0);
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
            path, size, budget, options_.progress, copied,
            [&](const unsigned char* data, std::uint32_t n) { return entry->Write(data, n); });
    } else {
        result = CopyChunks(path, size, budget, options_.progress, copied,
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
    AccountForEntry(w.account, headerTail, encrypted, copied);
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
