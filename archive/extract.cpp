// Extraction: every selected entry of an archive written below a destination folder, with
// its folders, time and attributes. Nothing lands outside the destination, bad data never
// replaces good data, and each entry is read as its own flag says (the reasons sit beside
// the code that keeps each promise).
#include "archive/engine.h"
#include "archive/entry_data.h"
#include "archive/entry_info.h"
#include "archive/entry_times.h"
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

// Whether the next `size` bytes of the open file `old` are `chunk`.
bool SameAsOld(win::HANDLE old, Workspace& work, const unsigned char* chunk, std::uint32_t size) {
    unsigned char* buffer = work.CompareBuffer();
    win::DWORD got = 0;
    return buffer && win::ReadFile(old, buffer, size, &got) && got == size &&
           std::memcmp(buffer, chunk, size) == 0;
}

// Copies the first `size` bytes of `old` to the start of `to`.
bool CopyStart(win::HANDLE old, win::HANDLE to, std::uint64_t size, Workspace& work) {
    unsigned char* buffer = work.CompareBuffer();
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

enum class WriteResult { Written, WrongPassword, Damaged, CannotCreate, Repeated };

// Bad data never replaces good data: the entry's data goes to a pending file in the
// target's folder, which takes the target's name only once it is whole and its CRC-32
// matches, with the entry's time set first (on the still open file) and its attributes
// after, so a file they make read-only still gets its time.
// Nothing lands outside the destination: the file is made, timed, given its attributes and
// named inside `folder`, an open folder, through its own handle, so that a folder or a
// file swapped for a link meanwhile sends nothing elsewhere.
//
// A file this extraction wrote is never replaced by a later entry: `written` holds the
// identities of the files written so far (`writtenFiles`), and the name leads to one of them when
// the archive repeats a name (or, on Windows, repeats it in another letter case).
WriteResult WriteEntry(EntryData& data, Workspace& work, const ArchiveEntryInfo& info,
                       const EntryDetails& details, const host::Folder& folder,
                       const std::string& name, const std::string& reportName,
                       const ProgressSink& progress, std::set<host::FileIdentity>& writtenFiles) {
    host::FileIdentity there;
    host::TargetKind kind = host::InspectTargetIn(folder, name, &there);
    if (kind != host::TargetKind::Missing && writtenFiles.count(there))
        return WriteResult::Repeated;
    if (kind == host::TargetKind::ReadOnlyFile || kind == host::TargetKind::Other)
        return WriteResult::CannotCreate;

    if (!work.ok()) return WriteResult::CannotCreate;

    // Unpacking again over what is there: a file of the entry's size is compared with the
    // entry's data as it is inflated, and kept when every byte is the same, with the
    // entry's time and attributes given through its handle; nothing is written or renamed
    // then (renaming onto an existing name makes some file systems write the new data out
    // at once, which cost more than the rest of a small file's extraction). At the first
    // byte that differs the new file is written after all: its first part copied from the
    // old one, the rest as it comes. Crash story: until the pending file takes the name the
    // old file is untouched (only read), and taking the name is one rename, so the name
    // always leads to the old file or the whole new one; a crash while the kept file gets
    // its time or attributes leaves its bytes, which are the entry's, as they are.
    host::Handle old;
    if (kind == host::TargetKind::Replaceable)
        old = host::OpenToCompareIn(folder, name, details.uncompressedSize);
    host::PendingFile pending;
    if (!old && !host::CreatePendingFileIn(folder, pending)) return WriteResult::CannotCreate;

    std::uint64_t written = 0;
    bool writeOk = true;
    int n;
    const unsigned char* chunk = nullptr;
    while ((n = data.Next(chunk)) > 0) {
        // More data than the entry declares is damage, and is not written on.
        if (std::uint64_t(n) > details.uncompressedSize - written) {
            n = Z_DATA_ERROR;
            break;
        }
        if (old && !SameAsOld(old.get(), work, chunk, std::uint32_t(n))) {
            writeOk = host::CreatePendingFileIn(folder, pending) &&
                      CopyStart(old.get(), pending.handle.get(), written, work);
            old.reset();
        }
        win::DWORD done = 0;
        if (!writeOk ||
            (!old && !win::WriteFile(pending.handle.get(), chunk, win::DWORD(n), &done))) {
            writeOk = false;
            break;
        }
        written += std::uint64_t(n);
        Report(progress, reportName, Percent(written, details.uncompressedSize));
    }

    WriteResult result = WriteResult::Written;
    if (!writeOk) {
        result = WriteResult::CannotCreate;
    } else if (n != 0 || written != details.uncompressedSize || !data.CrcMatches(info.crc)) {
        // An encrypted entry whose check byte passed but whose data does not fit was
        // most likely read with a wrong password (1 in 256 of them pass the check byte).
        result = data.encrypted() ? WriteResult::WrongPassword : WriteResult::Damaged;
    }
    if (result != WriteResult::Written) {
        return result; // the pending file is discarded, an old file only read
    }
    win::HANDLE file = old ? old.get() : pending.handle.get();
    if (std::optional<win::FILETIME> time = EntryTime(info, details))
        win::SetFileTime(file, nullptr, nullptr, &*time);
    // Attributes are kept where the host allows; a file without them is still the entry's.
    if (old) {
        host::SetAttributesThrough(file, FileAttributes(info));
        writtenFiles.insert(there);
        return result;
    }
    host::SetAttributesOf(pending, FileAttributes(info), name);
    host::FileIdentity placed;
    if (!host::PlacePendingFileIn(pending, folder, name, &placed)) return WriteResult::CannotCreate;
    writtenFiles.insert(placed);
    return result;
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

// What one extraction keeps over its entries.
struct Extraction {
    Extraction(unzFile archive_, ArchiveInput* input_, const std::string& destFolder,
               const ExtractOptions& options_)
        : archive(archive_), input(input_), options(options_),
          pattern(options_.pattern.empty() ? kDefaultPattern : options_.pattern), dest(destFolder),
          keepPaths(options_.keepPaths), work(options_.wholeEntryLimit),
          claims(CentralDirectoryStart(input_)) {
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
    std::set<host::FileIdentity> written; // the files this extraction wrote
    std::unique_ptr<EntryRecordBuffer> record = std::make_unique<EntryRecordBuffer>();
    bool destPending = true; // destFolder is made and opened when the first entry opens
    // The open folders from the destination down to the last entry's folder, and the
    // names of those below the destination. Entries of one folder follow each other, so
    // the chain mostly stays; only what differs is opened anew.
    std::vector<host::Folder> chain;
    std::vector<std::string> chainNames;
    // Folder entries and their times, given once everything is written (a file made in a
    // folder changes the folder's time).
    std::vector<std::pair<std::string, win::FILETIME>> folderTimes;
    std::uint64_t visited = 0;
    ExtractReport report;
    std::string name; // the name the entry's report carries
};

// Why an entry ends where it does.
enum class Outcome {
    Passed, // not read, not selected, a folder, or nothing to write: nothing to count
    Extracted,
    UnsafeName,
    WrongPassword,
    Damaged,
    Unsupported,
    CannotCreate,
    Repeated,
};

void Count(Extraction& run, Outcome outcome) {
    switch (outcome) {
    case Outcome::Passed:
        break;
    case Outcome::Extracted:
        ++run.report.extracted;
        break;
    case Outcome::UnsafeName:
        ++run.report.unsafeName;
        break;
    case Outcome::WrongPassword:
        ++run.report.wrongPassword;
        break;
    case Outcome::Damaged:
        ++run.report.damagedData;
        break;
    case Outcome::Unsupported:
        ++run.report.unsupported;
        break;
    case Outcome::CannotCreate:
        ++run.report.cannotCreate;
        break;
    case Outcome::Repeated:
        run.report.repeatedNames.push_back(run.name);
        break;
    }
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

Outcome WriteOutcome(WriteResult written) {
    switch (written) {
    case WriteResult::Written:
        return Outcome::Extracted;
    case WriteResult::WrongPassword:
        return Outcome::WrongPassword;
    case WriteResult::Damaged:
        return Outcome::Damaged;
    case WriteResult::Repeated:
        return Outcome::Repeated;
    case WriteResult::CannotCreate:
        break;
    }
    return Outcome::CannotCreate;
}

bool Selected(const Extraction& run, const ArchiveEntryInfo& info) {
    return WildcardMatch(paths::FilePart(info.name), run.pattern) == 1 ||
           (info.uncompressedSize == 0 && run.keepPaths == 1);
}

bool Supported(const ArchiveEntryInfo& info) {
    return (info.compressionMethod == 0 || info.compressionMethod == Z_DEFLATED) &&
           !(info.generalPurposeFlag & kFlagStrongEncryption);
}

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

// Whether every part of `relative` can be a name of its own on this host.
bool NamesUsable(const std::string& relative) {
    for (const std::string& name : FolderNames(relative))
        if (!host::UsableName(name)) return false;
    std::string file = paths::FilePart(relative);
    return file.empty() || host::UsableName(file);
}

// Opens the folders of `relative` below the destination, each made when missing and
// checked to be a real folder, never a link; the chain keeps what the last entry opened.
host::FolderResult OpenFolders(Extraction& run, const std::string& relative) {
    if (run.chain.empty()) return host::FolderResult::Failed; // the destination did not open
    std::vector<std::string> names = FolderNames(relative);
    std::size_t same = 0;
    while (same < names.size() && same < run.chainNames.size() &&
           names[same] == run.chainNames[same])
        ++same;
    run.chain.resize(same + 1);
    run.chainNames.resize(same);
    for (std::size_t i = same; i < names.size(); ++i) {
        host::Folder next;
        host::FolderResult opened = host::OpenSubfolder(run.chain.back(), names[i], next);
        if (opened != host::FolderResult::Ok) return opened;
        run.chain.push_back(std::move(next));
        run.chainNames.push_back(names[i]);
    }
    return host::FolderResult::Ok;
}

// The file of an opened entry at `relative` below the destination: its folders opened,
// then its data written into the last of them.
Outcome PlaceFile(Extraction& run, EntryData& data, const ArchiveEntryInfo& info,
                  const EntryDetails& details, const std::string& relative) {
    host::FolderResult opened = OpenFolders(run, relative);
    if (opened != host::FolderResult::Ok) return FolderOutcome(opened);
    return WriteOutcome(WriteEntry(data, run.work, info, details, run.chain.back(),
                                   paths::FilePart(relative), relative, run.options.chunkProgress,
                                   run.written));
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
    if (run.destPending) {
        win::MakeSureDirectoryPathExists(run.dest.c_str());
        if (host::Folder dest = host::OpenFolder(run.dest)) run.chain.push_back(std::move(dest));
        run.destPending = false;
    }

    run.name = relative;
    if (folder && run.keepPaths == 1) {
        host::FolderResult made = OpenFolders(run, relative);
        std::optional<win::FILETIME> time = EntryTime(info, details);
        if (made == host::FolderResult::Ok && time && !FolderNames(relative).empty())
            run.folderTimes.emplace_back(relative, *time);
        return FolderOutcome(made);
    }
    // A folder entry without paths has nothing to write.
    Outcome outcome =
        folderWithoutPaths ? Outcome::Passed : PlaceFile(run, data, info, details, relative);
    Report(run.options.chunkProgress, std::string(), 100.0L);
    return outcome;
}

// The entry under the cursor, from its central record to its file. Leaves in run.name
// the name its report carries: the previous one when the record cannot be read, none
// when it is not selected, its place below the destination once it opened.
Outcome ExtractEntry(Extraction& run) {
    ArchiveEntryInfo info;
    EntryDetails details;
    if (ReadEntryInfo(run.archive, *run.record, info, details) != UNZ_OK) return Outcome::Passed;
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

} // namespace

ExtractReport Extract(const std::string& archivePath, const std::string& destFolder,
                      const ExtractOptions& options) {
    ArchiveInput* input = nullptr;
    unzFile archive = OpenArchiveForReading(archivePath, &input);
    if (!archive) return ExtractReport{};

    Extraction run(archive, input, destFolder, options);
    run.report.opened = 1;
    unz_global_info global{};
    unzGetGlobalInfo(archive, &global);
    const std::uint64_t entryTotal = global.number_entry;

    for (int step = unzGoToFirstFile(archive); step == UNZ_OK; step = unzGoToNextFile(archive)) {
        Count(run, ExtractEntry(run));
        Report(options.entryProgress, run.name, Percent(run.visited, entryTotal));
    }
    for (const auto& [relative, time] : run.folderTimes)
        if (OpenFolders(run, relative) == host::FolderResult::Ok)
            host::SetFolderTime(run.chain.back(), time);
    Report(options.entryProgress, std::string(), 100.0L);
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
