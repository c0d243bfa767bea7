// The archive writer: ArchiveCreate, ArchiveAddFile, ArchiveClose.
//
// Unencrypted entries go through minizip's own deflate. Encrypted entries are deflated
// here with zlib and encrypted with ZipCrypto, then handed to minizip's raw entry
// interface, because Debian's minizip writes encrypted entries that no tool can read.
//
// Limits: the archive is written without Zip64 records, so every offset and size must
// stay below 0xFFFFFFFF (the value at which minizip switches to Zip64 fields, which it
// cannot complete for entries opened without Zip64) and the entry count below 0xFFFF
// (the count field's Zip64 marker). The writer keeps a conservative account of how far
// the archive can have grown and refuses a file before anything is written when the
// worst case would not fit; the copy never writes past what was accounted for, so a file
// that grows while it is copied cannot push the archive past the limits either.
//
// Files are replaced, never overwritten: a new archive (appendMode 0) is written to a
// pending file beside its target and takes the target's name only once its central
// directory is written; a file of that name stays untouched until then. Every write into
// the archive is checked: once one fails the archive is lost, takes nothing more and never
// replaces its target, and the add or close during which it failed says so.
//
// Names: entries carry cp850 names with the UTF-8 flag clear (what Windows tools read);
// a name that is not plain ASCII also carries the Info-ZIP Unicode Path extra field
// (0x7075) with its UTF-8 form, in the local and the central header (what other tools
// read, and the only form of a character cp850 lacks, such as the euro sign).
#include "archive/archive.h"
#include "archive/encrypted_entry.h"
#include "archive/entry_names.h"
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

namespace {

constexpr std::uint32_t kChunkSize = 102400;
constexpr win::DWORD kPauseMs = 10;

// Every offset and size in the archive stays at or below this value.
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

} // namespace

// The archive open for writing and what the writer keeps about it.
struct ArchiveWriter {
    zipFile zip = nullptr;
    ZipOutput out;             // over the pending file or the archive itself
    host::PendingFile pending; // appendMode 0: the new archive until it takes its name
    host::Handle inPlace;      // appendMode 1 and 2: the archive, written where it is
    std::string path;          // as ArchiveCreate got it
    int mode = APPEND_STATUS_CREATE;
    Account account;
    int failure = ARCHIVE_OK; // the first write into the archive that failed
};

namespace {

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
void StartAccount(ArchiveWriter& w) {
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

// The local last-write time of a file, for minizip's entry information.
bool LocalWriteTime(const std::string& path, tm_zip& out) {
    host::Handle file{win::CreateFileA(path.c_str(), win::GENERIC_READ,
                                       win::FILE_SHARE_READ | win::FILE_SHARE_WRITE,
                                       win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL)};
    if (!file) return false;
    win::FILETIME written{}, local{};
    win::GetFileTime(file.get(), nullptr, nullptr, &written);
    file.reset();
    win::SYSTEMTIME st{};
    win::FileTimeToLocalFileTime(&written, &local);
    win::FileTimeToSystemTime(&local, &st);
    out.tm_sec = st.wSecond;
    out.tm_min = st.wMinute;
    out.tm_hour = st.wHour;
    out.tm_mday = st.wDay;
    out.tm_mon = st.wMonth - 1u;
    out.tm_year = st.wYear;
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

// The CRC-32 of the whole file, with the pause after every chunk. Each chunk is reported
// like a chunk of the copy, so that a long first pass shows its progress and the caller
// can keep its window alive; an answer of exactly 1 stops it with ARCHIVE_ABORTED. Fails
// with ARCHIVE_FAILED when the file cannot be opened, ARCHIVE_NO_BUFFER without a buffer.
int CrcPass(const std::string& path, std::int64_t size, std::uint32_t& crc) {
    host::ReadStream file(path);
    if (!file) return ARCHIVE_FAILED;
    Buffer buffer;
    if (!buffer) return ARCHIVE_NO_BUFFER;
    ProgressCallback report = Archive().compressProgress;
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
        win::Sleep(kPauseMs);
        if (answer == 1) return ARCHIVE_ABORTED;
    } while (!file.AtEnd());
    crc = static_cast<std::uint32_t>(sum);
    return ARCHIVE_OK;
}

// The copy loop shared by both kinds of entry. `write` hands one chunk to the entry.
// Stops at the first failed write, at an answer of exactly 1, or when the budget is
// used up (the file grew past what the archive can take); returns the result of the copy.
template <typename WriteChunk>
int CopyChunks(const std::string& path, std::int64_t size, std::uint64_t budget,
               std::uint64_t& done, WriteChunk write) {
    host::ReadStream file(path);
    if (!file) return ARCHIVE_FAILED;
    Buffer buffer;
    if (!buffer) return ARCHIVE_FAILED;
    ProgressCallback report = Archive().compressProgress;
    int result = ARCHIVE_FAILED;
    bool overBudget = false;
    do {
        std::uint32_t n = file.Read(buffer.get(), kChunkSize);
        if (done + n > budget) {
            n = static_cast<std::uint32_t>(budget - done);
            overBudget = true;
        }
        result = write(buffer.get(), n);
        done += n;
        int answer = 0;
        if (report) {
            double percent = std::min(100.0, double(done) / double(size) * 100.0);
            answer = report(path, static_cast<float>(percent));
        }
        win::Sleep(kPauseMs);
        if (result != ZIP_OK) break;
        if (answer == 1) {
            result = ARCHIVE_ABORTED;
            break;
        }
        if (overBudget) {
            result = ARCHIVE_FAILED;
            break;
        }
    } while (!file.AtEnd());
    buffer.bytes.reset();
    if (report) report(std::string(), 100.0f);
    // Fewer bytes than the file had: it shrank, or a read failed. Either way the entry
    // does not hold the file, which must not pass for success.
    if (result == ZIP_OK && done < static_cast<std::uint64_t>(size)) result = ARCHIVE_FAILED;
    return result;
}

// Finishes the archive: its central directory and end record, then, for a new archive,
// its target's name. Returns 0, or the first failure; a failed new archive is discarded
// and its target keeps what it had.
int Finish(ArchiveWriter& w, const char* comment) {
    int result = zipClose(w.zip, comment);
    w.zip = nullptr;
    if (w.failure != ARCHIVE_OK) result = w.failure;
    if (result == ZIP_OK && w.out.failed) result = ZIP_ERRNO;
    // minizip rewrites an ADDINZIP archive in place and never shortens the file, so what
    // followed the old end record (a longer old comment) is cut off behind the new one.
    if (result == ZIP_OK && w.out.lastWriteEnd < w.out.size &&
        !(win::SetFilePointerEx(w.out.file, std::int64_t(w.out.lastWriteEnd), nullptr,
                                win::FILE_BEGIN) &&
          win::SetEndOfFile(w.out.file)))
        result = ZIP_ERRNO;
    // On the device before the name moves over: a crash then leaves the old file or the
    // whole new one.
    if (result == ZIP_OK && !win::FlushFileBuffers(w.out.file)) result = ZIP_ERRNO;
    if (w.mode == APPEND_STATUS_CREATE) {
        if (result == ZIP_OK) {
            if (!host::PlacePendingFile(w.pending, w.path)) result = ARCHIVE_FAILED;
        } else {
            host::DiscardPendingFile(w.pending);
        }
    } else if (!w.inPlace.close() && result == ZIP_OK) {
        result = ZIP_ERRNO;
    }
    w.out.file = win::INVALID_HANDLE_VALUE;
    return result;
}

// After minizip's part of an add: a write that failed (now or still in the buffer), or an
// entry that could not be closed, loses the archive.
int Settle(ArchiveWriter& w, int result, int closeResult) {
    bool written = FlushZipOutput(w.out);
    if (written && closeResult == ZIP_OK) return result;
    w.failure = closeResult != ZIP_OK ? closeResult : ZIP_ERRNO;
    return w.failure;
}

} // namespace

void ArchiveWriterEnd::operator()(ArchiveWriter* w) const {
    if (!w) return;
    if (w->zip) {
        // Only to free minizip's state: nothing more reaches the file.
        w->out.discarding = true;
        zipClose(w->zip, nullptr);
    }
    delete w; // a pending archive is discarded, one written in place closed
}

std::intptr_t ArchiveCreate(const std::string& path, int appendMode) {
    ArchiveState& s = Archive();
    if (s.writer) {
        s.lastCloseResult = Finish(*s.writer, nullptr);
        s.writer.reset();
    }
    ArchiveWriterHandle w(new ArchiveWriter);
    w->path = path;
    w->mode = appendMode;
    if (appendMode == APPEND_STATUS_CREATE) {
        // A target that could never be replaced is refused before anything is written.
        host::TargetKind target = host::InspectTarget(path);
        if (path.empty() || path.back() == '\\' || target == host::TargetKind::ReadOnlyFile ||
            target == host::TargetKind::Other || !host::CreatePendingFile(path, w->pending))
            return 0;
        w->out.file = w->pending.handle.get();
    } else if (appendMode == APPEND_STATUS_CREATEAFTER || appendMode == APPEND_STATUS_ADDINZIP) {
        // Written in place; a read-only file refuses to be opened for writing.
        w->inPlace.reset(win::CreateFileA(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                                          win::FILE_SHARE_READ, win::OPEN_EXISTING,
                                          win::FILE_ATTRIBUTE_NORMAL));
        if (!w->inPlace) return 0;
        w->out.file = w->inPlace.get();
    } else {
        return 0;
    }
    w->zip = OpenZipOutput(w->out, appendMode);
    if (!w->zip) return 0;
    StartAccount(*w);
    s.writer = std::move(w);
    return reinterpret_cast<std::intptr_t>(s.writer.get());
}

int ArchiveAddFile(const std::string& path, int keepPath) {
    ArchiveState& s = Archive();
    if (!s.writer) return ARCHIVE_FAILED;
    ArchiveWriter& w = *s.writer;
    if (w.failure != ARCHIVE_OK) return w.failure; // the archive is lost already

    zip_fileinfo info{};
    if (!LocalWriteTime(path, info.tmz_date)) return ARCHIVE_FAILED;
    info.dosDate = 0;
    info.internal_fa = 0;
    info.external_fa = win::GetFileAttributesA(path.c_str());

    const std::string localName = keepPath ? path : FilePart(path);
    std::string name = localName;
    EncodeEntryName(name);
    const std::string extra = UnicodePathField(localName, name);
    const bool encrypted = s.passwordSet == 1;

    // Refuse what the archive cannot hold before anything is written.
    bool fits = false;
    const std::uint64_t headerTail = name.size() + extra.size();
    std::uint64_t budget = EntryBudget(w.account, headerTail, encrypted, fits);
    std::int64_t sizeNow = host::FileSize(path);
    if (!fits || name.size() > 0xFFFF || extra.size() > 0xFFFF ||
        w.account.entries >= kMostEntries || sizeNow < 0 ||
        static_cast<std::uint64_t>(sizeNow) > budget)
        return ARCHIVE_FAILED;

    std::unique_ptr<EncryptedEntry> entry;
    int result;
    std::uint32_t headerCrc = 0;
    if (encrypted) {
        result = CrcPass(path, sizeNow, headerCrc);
        if (result != ARCHIVE_OK) return result;
        entry = std::make_unique<EncryptedEntry>(s.password);
        result = entry->Open(w.zip, name.c_str(), info, extra, headerCrc);
    } else {
        const uInt extraSize = static_cast<uInt>(extra.size());
        const void* extraBytes = extra.empty() ? nullptr : extra.data();
        result = zipOpenNewFileInZip(w.zip, name.c_str(), &info, extraBytes, extraSize, extraBytes,
                                     extraSize, nullptr, s.method, kLevel);
    }
    if (result != ZIP_OK) {
        // An entry that minizip opened stays in the archive, complete and empty.
        int closeResult = ZIP_OK;
        if (entry && entry->IsOpen()) {
            closeResult = entry->Close();
            AccountForEntry(w.account, headerTail, true, 0);
        }
        return Settle(w, result, closeResult);
    }

    std::int64_t size = host::FileSize(path);
    std::uint64_t done = 0;
    if (size == 0) {
        result = ARCHIVE_OK; // the entry is complete: the file is empty
    } else if (size < 0) {
        result = ARCHIVE_FAILED;
    } else if (entry) {
        result =
            CopyChunks(path, size, budget, done, [&](const unsigned char* data, std::uint32_t n) {
                return entry->Write(data, n);
            });
    } else {
        result =
            CopyChunks(path, size, budget, done, [&](const unsigned char* data, std::uint32_t n) {
                return zipWriteInFileInZip(w.zip, data, n);
            });
    }

    int closeResult;
    if (entry) {
        closeResult = entry->Close();
        // The header's check bytes came from the first pass; when the file changed in
        // between, no tool will accept the password for this entry.
        if (result == ZIP_OK && closeResult == ZIP_OK && entry->Crc() != headerCrc)
            result = ARCHIVE_FAILED;
    } else {
        closeResult = zipCloseFileInZip(w.zip);
    }
    AccountForEntry(w.account, headerTail, encrypted, done);
    return Settle(w, result, closeResult);
}

int ArchiveClose(const std::string& comment) {
    ArchiveState& s = Archive();
    s.lastCloseResult = ARCHIVE_OK;
    if (s.writer) {
        // The comment's length field has 16 bits; a longer text would break the end record.
        std::string kept = comment.substr(0, kLongestComment);
        s.lastCloseResult = Finish(*s.writer, kept.empty() ? nullptr : kept.c_str());
        s.writer.reset();
    }
    s.reader.reset();
    return 0;
}

int ArchiveLastCloseResult() {
    return Archive().lastCloseResult;
}
