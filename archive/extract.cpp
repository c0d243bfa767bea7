// Extraction: every selected entry of an archive written below a destination folder, with
// its folders, time and attributes. Nothing lands outside the destination, bad data never
// replaces good data, and each entry is read as its own flag says (the reasons sit beside
// the code that keeps each promise).
#include "archive/engine.h"
#include "archive/entry_data.h"
#include "archive/entry_info.h"
#include "archive/entry_times.h"
#include "archive/local_walk.h"
#include "archive/work_ahead.h"
#include "archive/zip_crypto.h"
#include "archive/zip_input.h"

#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/pending_file.h"
#include "platform/random_access.h"
#include "platform/win.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unzip.h>
#include <vector>
#include <zlib.h>

namespace archive {
namespace {

constexpr const char* kDefaultPattern = "*.*";

// "Version made by" host 3 is Unix; its entries carry a Unix mode in the high 16 bits
// of the external attributes.
constexpr std::uint32_t kHostUnix = 3;
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixLink = 0120000;
constexpr std::uint32_t kUnixPlainFile = 0100644;

void Report(const ProgressSink& sink, const std::string& name, long double percent) {
    if (sink) sink(name, static_cast<float>(percent));
}

// done / total as a percentage. A total of 0 with something done (an entry that claims
// no data yet yields some, or an archive that claims no entries) counts as complete,
// and more than the total is capped, so the report is always a number from 0 to 100.
long double Percent(std::uint64_t done, std::uint64_t total) {
    if (total == 0 || done >= total) return 100.0L;
    return static_cast<long double>(done) / static_cast<long double>(total) * 100.0L;
}

// Removes everything up to and including the first ":\" (C:\data\x.txt -> data\x.txt).
std::string StripDrive(const std::string& name) {
    std::size_t drive = name.find(":\\");
    return drive == std::string::npos ? name : name.substr(drive + 2);
}

// True when `relative`, joined to the destination folder, stays inside it: not absolute
// or a UNC name, no drive left over after the stripping, no ".." component.
bool StaysInside(const std::string& relative) {
    if (relative.empty() || relative[0] == '\\') return false;
    if (relative.size() >= 2 && relative[1] == ':') return false;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('\\', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Entries that are links in archives made on Unix are written as ordinary files holding
// the link text: extraction never makes a link, so nothing it writes later can pass
// through one.
bool IsUnixLink(const ArchiveEntryInfo& info) {
    return (info.versionMadeBy >> 8) == kHostUnix &&
           ((info.externalAttributes >> 16) & kUnixTypeMask) == kUnixLink;
}

// The attributes a written file gets: the entry's own, except that a link entry becomes
// an ordinary file (its Unix mode would otherwise make the file writable by everyone).
std::uint32_t FileAttributes(const ArchiveEntryInfo& info) {
    if (!IsUnixLink(info)) return info.externalAttributes;
    return (info.externalAttributes & 0xFFFFu) | (kUnixPlainFile << 16);
}

// The time an extracted file or folder gets: the exact one of the NTFS or extended
// timestamp field, else the DOS fields as local time with the bias in force at that
// instant, seconds included. None when the DOS fields form no date.
std::optional<win::FILETIME> EntryTime(const ArchiveEntryInfo& info, const EntryDetails& details) {
    if (details.modified) return details.modified;
    return InstantOfDosTime(info.dosDateTime);
}

// Why an entry ends where it does.
enum class Outcome {
    Passed, // not read, not selected, a folder, or nothing to write: nothing to count
    Handed, // handed to the second thread, counted when it is done there
    Extracted,
    UnsafeName,
    WrongPassword,
    Damaged,
    Unsupported,
    CannotCreate,
    Repeated,
};

// The folder names of `relative` up to its last "\", without empty and "." parts.
std::vector<std::string> FolderNames(const std::string& relative) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t end; (end = relative.find('\\', start)) != std::string::npos;
         start = end + 1) {
        std::string name = relative.substr(start, end - start);
        if (!name.empty() && name != ".") names.push_back(std::move(name));
    }
    return names;
}

Outcome FolderOutcome(host::FolderResult made) {
    switch (made) {
    case host::FolderResult::Ok:
        return Outcome::Passed;
    case host::FolderResult::LinkInTheWay:
        return Outcome::UnsafeName;
    case host::FolderResult::Failed:
        break;
    }
    return Outcome::CannotCreate;
}

// What the destination's side needs of an entry to write it.
struct FileEntry {
    std::string relative;   // its place below the destination, also the name its reports carry
    std::uint64_t size = 0; // its plain size as its record declares it
    std::optional<win::FILETIME> time;
    std::uint32_t attributes = 0;
    bool encrypted = false;
};

// An entry's plain data in chunks, as the file is written from them: read and inflated
// as they are written, or read whole beforehand.
class Chunks {
  public:
    virtual ~Chunks() = default;
    // The next chunk's size (at most kChunkSize), 0 at the end, negative on damage.
    virtual int Next(const unsigned char*& chunk) = 0;
    // After the end: whether the data are the entry's own (their CRC-32 matches).
    virtual bool Whole() const = 0;
};

class EntryChunks final : public Chunks {
  public:
    EntryChunks(EntryData& data, std::uint32_t crc) : data_(data), crc_(crc) {}
    int Next(const unsigned char*& chunk) override { return data_.Next(chunk); }
    bool Whole() const override { return data_.CrcMatches(crc_); }

  private:
    EntryData& data_;
    std::uint32_t crc_;
};

// Data read whole and found to be the entry's.
class HeldChunks final : public Chunks {
  public:
    HeldChunks(const unsigned char* bytes, std::uint64_t size) : bytes_(bytes), size_(size) {}
    int Next(const unsigned char*& chunk) override {
        auto n = int(std::min<std::uint64_t>(size_ - at_, kChunkSize));
        chunk = bytes_ + at_;
        at_ += std::uint64_t(n);
        return n;
    }
    bool Whole() const override { return true; }

  private:
    const unsigned char* bytes_;
    std::uint64_t size_, at_ = 0;
};

// Data found not to be the entry's before anything was written: damaged from the start.
class BrokenChunks final : public Chunks {
  public:
    int Next(const unsigned char*&) override { return Z_DATA_ERROR; }
    bool Whole() const override { return false; }
};

// Whether the next `size` bytes of the open file `old` are `chunk`; `buffer` holds a chunk.
bool SameAsOld(win::HANDLE old, unsigned char* buffer, const unsigned char* chunk,
               std::uint32_t size) {
    win::DWORD got = 0;
    return buffer && win::ReadFile(old, buffer, size, &got) && got == size &&
           std::memcmp(buffer, chunk, size) == 0;
}

// Copies the first `size` bytes of `old` to the start of `to`, through `buffer`.
bool CopyStart(win::HANDLE old, win::HANDLE to, std::uint64_t size, unsigned char* buffer) {
    for (std::uint64_t at = 0; buffer && at < size;) {
        auto step = std::uint32_t(std::min<std::uint64_t>(size - at, kChunkSize));
        win::DWORD done = 0;
        if (host::ReadAt(old, at, buffer, step) != std::int64_t(step) ||
            !win::WriteFile(to, buffer, step, &done))
            return false;
        at += step;
    }
    return buffer != nullptr;
}

enum class WriteResult { Written, Incomplete, CannotCreate, Repeated };

Outcome WriteOutcome(WriteResult written, bool encrypted) {
    switch (written) {
    case WriteResult::Written:
        return Outcome::Extracted;
    case WriteResult::Incomplete:
        // An encrypted entry whose check byte passed but whose data does not fit was
        // most likely read with a wrong password (1 in 256 of them pass the check byte).
        return encrypted ? Outcome::WrongPassword : Outcome::Damaged;
    case WriteResult::Repeated:
        return Outcome::Repeated;
    case WriteResult::CannotCreate:
        break;
    }
    return Outcome::CannotCreate;
}

// The destination's side of an extraction: its open folders, the files written so far,
// the folders' times. One thread at a time works on it: the caller's, or the second one
// while files are handed to it (see Extraction).
class Placement {
  public:
    // Opens the destination folder, made when missing.
    void OpenDestination(const std::string& dest) {
        win::MakeSureDirectoryPathExists(dest.c_str());
        if (host::Folder folder = host::OpenFolder(dest)) chain_.push_back(std::move(folder));
    }

    // The folders of a folder entry at `relative`, to be given `time` once everything
    // is written (a file made in a folder changes the folder's time).
    Outcome PlaceFolder(const std::string& relative, std::optional<win::FILETIME> time) {
        host::FolderResult made = OpenFolders(relative);
        if (made == host::FolderResult::Ok && time && !FolderNames(relative).empty())
            folderTimes_.emplace_back(relative, *time);
        return FolderOutcome(made);
    }

    // The file of an entry: its folders opened, then its data written into the last of
    // them; `progress`, when given, hears of each chunk written.
    Outcome PlaceFile(const FileEntry& file, Chunks& data, const ProgressSink* progress) {
        host::FolderResult opened = OpenFolders(file.relative);
        if (opened != host::FolderResult::Ok) return FolderOutcome(opened);
        return WriteOutcome(
            WriteFile(file, chain_.back(), paths::FilePart(file.relative), data, progress),
            file.encrypted);
    }

    // The folders' times, once everything is written.
    void TimeFolders() {
        for (const auto& [relative, time] : folderTimes_)
            if (OpenFolders(relative) == host::FolderResult::Ok)
                host::SetFolderTime(chain_.back(), time);
    }

  private:
    host::FolderResult OpenFolders(const std::string& relative);
    WriteResult WriteFile(const FileEntry& file, const host::Folder& folder,
                          const std::string& name, Chunks& data, const ProgressSink* progress);

    // A chunk's room for reading a file on disk to compare it with an entry's data; made
    // when first asked for, null when it cannot be had.
    unsigned char* CompareBuffer() {
        if (!compare_) compare_.reset(new (std::nothrow) unsigned char[kChunkSize]);
        return compare_.get();
    }

    // The open folders from the destination down to the last entry's folder, and the
    // names of those below the destination. Entries of one folder follow each other, so
    // the chain mostly stays; only what differs is opened anew.
    std::vector<host::Folder> chain_;
    std::vector<std::string> chainNames_;
    std::set<host::FileIdentity> writtenFiles_; // the files this extraction wrote
    std::vector<std::pair<std::string, win::FILETIME>> folderTimes_;
    std::unique_ptr<unsigned char[]> compare_;
};

// Opens the folders of `relative` below the destination, each made when missing and
// checked to be a real folder, never a link; the chain keeps what the last entry opened.
host::FolderResult Placement::OpenFolders(const std::string& relative) {
    if (chain_.empty()) return host::FolderResult::Failed; // the destination did not open
    std::vector<std::string> names = FolderNames(relative);
    std::size_t same = 0;
    while (same < names.size() && same < chainNames_.size() && names[same] == chainNames_[same])
        ++same;
    chain_.resize(same + 1);
    chainNames_.resize(same);
    for (std::size_t i = same; i < names.size(); ++i) {
        host::Folder next;
        host::FolderResult opened = host::OpenSubfolder(chain_.back(), names[i], next);
        if (opened != host::FolderResult::Ok) return opened;
        chain_.push_back(std::move(next));
        chainNames_.push_back(names[i]);
    }
    return host::FolderResult::Ok;
}

// Bad data never replaces good data: the entry's data goes to a pending file in the
// target's folder, which takes the target's name only once it is whole and its CRC-32
// matches, with the entry's time set first (on the still open file) and its attributes
// after, so a file they make read-only still gets its time.
// Nothing lands outside the destination: the file is made, timed, given its attributes and
// named inside `folder`, an open folder, through its own handle, so that a folder or a
// file swapped for a link meanwhile sends nothing elsewhere.
//
// A file this extraction wrote is never replaced by a later entry: `writtenFiles_` holds
// the identities of the files written so far, and the name leads to one of them when the
// archive repeats a name (or, on Windows, repeats it in another letter case).
WriteResult Placement::WriteFile(const FileEntry& file, const host::Folder& folder,
                                 const std::string& name, Chunks& data,
                                 const ProgressSink* progress) {
    host::FileIdentity there;
    host::TargetKind kind = host::InspectTargetIn(folder, name, &there);
    if (kind != host::TargetKind::Missing && writtenFiles_.count(there))
        return WriteResult::Repeated;
    if (kind == host::TargetKind::ReadOnlyFile || kind == host::TargetKind::Other)
        return WriteResult::CannotCreate;

    // Unpacking again over what is there: a file of the entry's size is compared with the
    // entry's data as it comes, and kept when every byte is the same, with the entry's
    // time and attributes given through its handle; nothing is written or renamed then
    // (renaming onto an existing name makes some file systems write the new data out at
    // once, which cost more than the rest of a small file's extraction). At the first
    // byte that differs the new file is written after all: its first part copied from the
    // old one, the rest as it comes. Crash story: until the pending file takes the name the
    // old file is untouched (only read), and taking the name is one rename, so the name
    // always leads to the old file or the whole new one; a crash while the kept file gets
    // its time or attributes leaves its bytes, which are the entry's, as they are.
    host::Handle old;
    if (kind == host::TargetKind::Replaceable) old = host::OpenToCompareIn(folder, name, file.size);
    host::PendingFile pending;
    if (!old && !host::CreatePendingFileIn(folder, pending)) return WriteResult::CannotCreate;

    std::uint64_t written = 0;
    bool writeOk = true;
    int n;
    const unsigned char* chunk = nullptr;
    while ((n = data.Next(chunk)) > 0) {
        // More data than the entry declares is damage, and is not written on.
        if (std::uint64_t(n) > file.size - written) {
            n = Z_DATA_ERROR;
            break;
        }
        if (old && !SameAsOld(old.get(), CompareBuffer(), chunk, std::uint32_t(n))) {
            writeOk = host::CreatePendingFileIn(folder, pending) &&
                      CopyStart(old.get(), pending.handle.get(), written, CompareBuffer());
            old.reset();
        }
        win::DWORD done = 0;
        if (!writeOk ||
            (!old && !win::WriteFile(pending.handle.get(), chunk, win::DWORD(n), &done))) {
            writeOk = false;
            break;
        }
        written += std::uint64_t(n);
        if (progress) Report(*progress, file.relative, Percent(written, file.size));
    }

    if (!writeOk) return WriteResult::CannotCreate;
    if (n != 0 || written != file.size || !data.Whole())
        return WriteResult::Incomplete; // the pending file is discarded, an old file only read
    win::HANDLE handle = old ? old.get() : pending.handle.get();
    if (file.time) win::SetFileTime(handle, nullptr, nullptr, &*file.time);
    // Attributes are kept where the host allows; a file without them is still the entry's.
    if (old) {
        host::SetAttributesThrough(handle, file.attributes);
        writtenFiles_.insert(there);
        return WriteResult::Written;
    }
    host::SetAttributesOf(pending, file.attributes, name);
    host::FileIdentity placed;
    if (!host::PlacePendingFileIn(pending, folder, name, &placed)) return WriteResult::CannotCreate;
    writtenFiles_.insert(placed);
    return WriteResult::Written;
}

// The bytes each opened entry takes in the archive: the fixed part of its local header and
// its stored data. Entries of one archive never share bytes nor reach into the central
// directory; records that point at the same bytes again (a few kilobytes that would write
// gigabytes) or into the directory are damage, and the first entry to take the bytes keeps
// them. Claims are kept ordered, so each check costs a look at two neighbours.
class ByteClaims {
  public:
    explicit ByteClaims(std::optional<std::uint64_t> directory) : directory_(directory) {}

    bool Claim(std::uint64_t start, std::uint64_t end) {
        if (directory_ && end > *directory_) return false;
        auto next = claims_.lower_bound(start);
        if (next != claims_.end() && next->first < end) return false;
        if (next != claims_.begin() && std::prev(next)->second > start) return false;
        claims_.emplace_hint(next, start, end);
        return true;
    }

  private:
    std::optional<std::uint64_t> directory_;
    std::map<std::uint64_t, std::uint64_t> claims_; // start -> end, never overlapping
};

// The fixed part of a local header, before the name and the extra field.
constexpr std::uint64_t kLocalHeaderFixed = 30;

// Files handed to the second thread at most at once. Each keeps its slot's room, which
// holds the whole plain data of one file of at most ExtractOptions::handOffLimit bytes.
constexpr std::size_t kHandedSlots = kHandOffDepth;

// A file read whole and handed to the second thread to be written, or a folder entry's
// folders to be made there; the slot is reused by every kHandedSlots-th entry handed over.
struct HandedEntry {
    bool folder = false;
    FileEntry file;
    std::unique_ptr<unsigned char[]> bytes;
    std::uint64_t room = 0;
    Outcome outcome = Outcome::Passed; // set there, read back once it is done

    // Room for `size` bytes; it only grows, so that its pages stay with the process.
    bool Reserve(std::uint64_t size) {
        if (size <= room) return true;
        bytes.reset(new (std::nothrow) unsigned char[size]);
        room = bytes ? size : 0;
        return bytes != nullptr;
    }
};

// What one extraction keeps over its entries.
//
// Two threads share the work of an extraction where it has many files: the caller's thread
// reads, decrypts and inflates each entry and checks it whole, and a second thread makes
// the files (create, write, time, attributes, name) while the caller goes on with the
// next entry. A file of at most options.handOffLimit bytes that was read whole and is the
// entry's own is handed over (HandEntry); a larger one is written on the caller's thread
// as it is inflated, once everything handed over is done. The second thread alone works
// on `place` while anything handed over is not yet done; it writes files in the order they
// were handed over, so the outcome is the same as one thread's. Every progress report is
// made on the caller's thread, in the order of the entries: a handed file's chunks are
// reported as they are read.
struct Extraction {
    // `archive` is null when the entries are walked from their local headers; the claims
    // then have no directory to keep clear of.
    Extraction(unzFile archive_, ArchiveInput* input_, const std::string& destFolder,
               const ExtractOptions& options_)
        : archive(archive_), input(input_), options(options_),
          pattern(options_.pattern.empty() ? kDefaultPattern : options_.pattern), dest(destFolder),
          keepPaths(options_.keepPaths), work(options_.wholeEntryLimit),
          claims(archive_ ? CentralDirectoryStart(input_) : std::nullopt) {
        if (dest.empty() || dest.back() != '\\') dest += '\\';
    }
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;

    unzFile archive;
    ArchiveInput* input; // the entries' stored bytes are read from it, past minizip
    const ExtractOptions& options;
    std::string pattern;
    std::string dest; // ends in "\"
    int keepPaths;
    Workspace work;
    ByteClaims claims;
    std::unique_ptr<EntryRecordBuffer> record = std::make_unique<EntryRecordBuffer>();
    bool destPending = true; // destFolder is made and opened when the first entry opens
    std::uint64_t visited = 0;
    ExtractReport report;
    std::string name; // the name the entry's report carries

    Placement place;
    HandedEntry handed[kHandedSlots];
    std::size_t handedCount = 0, countedCount = 0; // entries handed over, and counted
    WorkAhead ahead{kHandedSlots}; // last: its thread ends before what it works on goes
};

void Count(ExtractReport& report, Outcome outcome, const std::string& name) {
    switch (outcome) {
    case Outcome::Passed:
    case Outcome::Handed:
        break;
    case Outcome::Extracted:
        ++report.extracted;
        break;
    case Outcome::UnsafeName:
        ++report.unsafeName;
        break;
    case Outcome::WrongPassword:
        ++report.wrongPassword;
        break;
    case Outcome::Damaged:
        ++report.damagedData;
        break;
    case Outcome::Unsupported:
        ++report.unsupported;
        break;
    case Outcome::CannotCreate:
        ++report.cannotCreate;
        break;
    case Outcome::Repeated:
        report.repeatedNames.push_back(name);
        break;
    }
}

// Counts the entries the second thread is done with, in the order they were handed over.
void CountHanded(Extraction& run) {
    for (std::size_t done = run.ahead.Done(); run.countedCount < done; ++run.countedCount) {
        const HandedEntry& entry = run.handed[run.countedCount % kHandedSlots];
        Count(run.report, entry.outcome, entry.file.relative);
    }
}

// Waits until everything handed over is done and counted: `place` is the caller's again.
void TakeBackPlace(Extraction& run) {
    run.ahead.Wait();
    CountHanded(run);
}

// The next slot to hand an entry over in, once it is free.
HandedEntry& NextSlot(Extraction& run) {
    run.ahead.WaitForRoom();
    CountHanded(run);
    return run.handed[run.handedCount % kHandedSlots];
}

// Hands the entry in `slot` over. When no second thread can be had, the entry is placed
// here, and so are all that follow (the thread is tried for each).
Outcome HandEntry(Extraction& run, HandedEntry& slot) {
    auto job = [&run, &slot] {
        HeldChunks chunks(slot.bytes.get(), slot.file.size);
        slot.outcome = slot.folder ? run.place.PlaceFolder(slot.file.relative, slot.file.time)
                                   : run.place.PlaceFile(slot.file, chunks, nullptr);
    };
    if (run.ahead.Hand(job)) {
        ++run.handedCount;
        return Outcome::Handed;
    }
    job();
    return slot.outcome;
}

bool Selected(const Extraction& run, const ArchiveEntryInfo& info) {
    return WildcardMatch(paths::FilePart(info.name), run.pattern) == 1 ||
           (info.uncompressedSize == 0 && run.keepPaths == 1);
}

bool Supported(const ArchiveEntryInfo& info) {
    return (info.compressionMethod == 0 || info.compressionMethod == Z_DEFLATED) &&
           !(info.generalPurposeFlag & kFlagStrongEncryption);
}

// Whether every part of `relative` can be a name of its own on this host.
bool NamesUsable(const std::string& relative) {
    for (const std::string& name : FolderNames(relative))
        if (!host::UsableName(name)) return false;
    std::string file = paths::FilePart(relative);
    return file.empty() || host::UsableName(file);
}

// Reads the entry's whole plain data into `bytes`, which has room for `size`, reporting
// each chunk; whether they are the entry's own (no more, no less, and their CRC-32 fits).
bool ReadWhole(EntryData& data, std::uint32_t crc, unsigned char* bytes, std::uint64_t size,
               const ProgressSink& progress, const std::string& name) {
    std::uint64_t got = 0;
    int n;
    const unsigned char* chunk = nullptr;
    while ((n = data.Next(chunk)) > 0) {
        if (std::uint64_t(n) > size - got) return false;
        std::memcpy(bytes + got, chunk, std::size_t(n));
        got += std::uint64_t(n);
        Report(progress, name, Percent(got, size));
    }
    return n == 0 && got == size && data.CrcMatches(crc);
}

// The file of an opened entry: read whole and handed over when it is small enough and
// room can be had, else written here as it is inflated.
Outcome PlaceFile(Extraction& run, EntryData& data, const ArchiveEntryInfo& info,
                  const FileEntry& file) {
    if (!run.work.ok()) return Outcome::CannotCreate;
    if (file.size <= run.options.handOffLimit) {
        HandedEntry& slot = NextSlot(run);
        if (slot.Reserve(file.size)) {
            if (!ReadWhole(data, info.crc, slot.bytes.get(), file.size, run.options.chunkProgress,
                           file.relative)) {
                // The file's side is asked as when the file is written as it is inflated,
                // so that the outcome is the same (a name this extraction wrote, a
                // read-only file or a folder at the name come first).
                TakeBackPlace(run);
                BrokenChunks broken;
                return run.place.PlaceFile(file, broken, nullptr);
            }
            slot.folder = false;
            slot.file = file;
            return HandEntry(run, slot);
        }
    }
    TakeBackPlace(run);
    EntryChunks chunks(data, info.crc);
    return run.place.PlaceFile(file, chunks, &run.options.chunkProgress);
}

// The entry opened with one form of the password, and its file or folder made.
Outcome PlaceEntry(Extraction& run, const ArchiveEntryInfo& info, const EntryDetails& details,
                   const std::string& password, bool& claimed) {
    const bool folder = !info.name.empty() && info.name.back() == '\\';
    const bool folderWithoutPaths = folder && run.keepPaths == 0;
    const std::string relative =
        run.keepPaths == 0 ? paths::FilePart(info.name) : StripDrive(info.name);
    // minizip reads the archive's records; the entry's stored bytes are read past it and
    // inflated here (entry_data.h), which spares a copy of every byte through minizip.
    EntryData data(run.archive, run.input, run.work);
    switch (data.Open(info, details, password)) {
    case OpenResult::Ok:
        break;
    case OpenResult::WrongPassword:
        return Outcome::WrongPassword;
    case OpenResult::Damaged:
        return Outcome::Damaged;
    }
    const std::uint64_t start = data.storedStart();
    if (!claimed && !run.claims.Claim(start >= kLocalHeaderFixed ? start - kLocalHeaderFixed : 0,
                                      start + data.storedSize()))
        return Outcome::Damaged;
    claimed = true;
    if (run.destPending) { // the first entry that opens: nothing is handed over yet
        run.place.OpenDestination(run.dest);
        run.destPending = false;
    }

    run.name = relative;
    FileEntry file{relative, details.uncompressedSize, EntryTime(info, details),
                   FileAttributes(info), data.encrypted()};
    if (folder && run.keepPaths == 1) {
        HandedEntry& slot = NextSlot(run);
        slot.folder = true;
        slot.file = std::move(file);
        return HandEntry(run, slot);
    }
    // A folder entry without paths has nothing to write.
    Outcome outcome = folderWithoutPaths ? Outcome::Passed : PlaceFile(run, data, info, file);
    Report(run.options.chunkProgress, std::string(), 100.0L);
    return outcome;
}

// One entry, from its record to its file. Leaves in run.name the name its report
// carries: none when it is not selected, its place below the destination once it opened.
Outcome ExtractEntry(Extraction& run, const ArchiveEntryInfo& info, const EntryDetails& details) {
    run.name = info.name;
    ++run.visited;
    if (!Selected(run, info)) {
        run.name.clear();
        return Outcome::Passed;
    }

    // Where the entry would go, checked before anything is opened or made.
    const bool folder = !info.name.empty() && info.name.back() == '\\';
    const bool folderWithoutPaths = folder && run.keepPaths == 0;
    std::string relative = run.keepPaths == 0 ? paths::FilePart(info.name) : StripDrive(info.name);
    if (!details.nameUsable ||
        (!folderWithoutPaths && (!StaysInside(relative) || !NamesUsable(relative))))
        return Outcome::UnsafeName;
    if (!Supported(info)) return Outcome::Unsupported;

    // The password may have been written in any of its forms (zip_crypto.h): each is tried
    // in turn, and the first that the check byte and then the CRC accept wins.
    const std::vector<std::string> forms = PasswordForms(run.options.password);
    bool claimed = false;
    Outcome outcome = Outcome::WrongPassword;
    for (std::size_t form = 0; form < forms.size() && outcome == Outcome::WrongPassword; ++form)
        outcome = PlaceEntry(run, info, details, forms[form], claimed);
    return outcome;
}

// The entry under minizip's cursor, from its central record. When the record cannot be
// read, run.name keeps the previous entry's name.
Outcome ExtractEntry(Extraction& run) {
    ArchiveEntryInfo info;
    EntryDetails details;
    if (ReadEntryInfo(run.archive, *run.record, info, details) != UNZ_OK) return Outcome::Passed;
    return ExtractEntry(run, info, details);
}

// The folders' times, once everything is written, and the closing report.
void Finish(Extraction& run) {
    TakeBackPlace(run);
    run.place.TimeFolders();
    Report(run.options.entryProgress, std::string(), 100.0L);
}

// An archive whose end records are missing or cannot be read (or are not its own):
// every entry that is whole in the file, walked from its start (archive/local_walk.h),
// extracted as from a central record. The entry that ends the walk is counted: missing
// when it is cut or damaged, a wrong password when only the password would tell where it
// ends. The share reported after each entry is that of the file walked so far. A file
// that does not begin with a whole local header is no archive at all.
ExtractReport ExtractWalked(const std::string& archivePath, const std::string& destFolder,
                            const ExtractOptions& options) {
    std::unique_ptr<ArchiveInput, void (*)(ArchiveInput*)> input(OpenArchiveInput(archivePath),
                                                                 CloseArchiveInput);
    if (!input || !BeginsWithLocalHeader(input.get())) return ExtractReport{};

    Extraction run(nullptr, input.get(), destFolder, options);
    run.report.opened = 1;
    run.report.incomplete = 1;
    LocalWalk walk(input.get());
    WalkedEntry entry;
    for (bool more = true; more;) {
        switch (walk.Next(entry, options.password)) {
        case WalkStep::Entry:
            Count(run.report, ExtractEntry(run, entry.info, entry.details), run.name);
            break;
        case WalkStep::Locked:
            ++run.visited;
            run.name.clear();
            if (Selected(run, entry.info)) Count(run.report, Outcome::WrongPassword, run.name);
            more = false;
            break;
        case WalkStep::Cut:
            ++run.report.missing;
            run.name.clear();
            more = false;
            break;
        case WalkStep::End:
            more = false;
            continue;
        }
        Report(options.entryProgress, run.name, Percent(walk.position(), walk.size()));
    }
    Finish(run);
    return run.report;
}

} // namespace

ExtractReport Extract(const std::string& archivePath, const std::string& destFolder,
                      const ExtractOptions& options) {
    ArchiveInput* input = nullptr;
    unzFile archive = OpenArchiveForReading(archivePath, &input);
    if (archive && EndRecordsAreNotTheFilesOwn(input)) {
        unzClose(archive);
        archive = nullptr;
    }
    if (!archive) return ExtractWalked(archivePath, destFolder, options);

    Extraction run(archive, input, destFolder, options);
    run.report.opened = 1;
    unz_global_info global{};
    unzGetGlobalInfo(archive, &global);
    const std::uint64_t entryTotal = global.number_entry;

    for (int step = unzGoToFirstFile(archive); step == UNZ_OK; step = unzGoToNextFile(archive)) {
        Count(run.report, ExtractEntry(run), run.name);
        Report(options.entryProgress, run.name, Percent(run.visited, entryTotal));
    }
    Finish(run);
    unzClose(archive);
    return run.report;
}

} // namespace archive

void SetFileWriteTime(const std::string& path, int year, int month, int day, int hour, int minute) {
    std::optional<win::FILETIME> time =
        archive::InstantOfLocalTime(year, month, day, hour, minute, 0);
    if (!time) return;
    host::Handle file{win::CreateFileA(path.c_str(), win::GENERIC_WRITE,
                                       win::FILE_SHARE_READ | win::FILE_SHARE_WRITE,
                                       win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL)};
    if (file) win::SetFileTime(file.get(), nullptr, nullptr, &*time);
}
