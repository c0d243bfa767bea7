// Extraction: every selected entry of an archive written below a destination folder, with
// its folders, time and attributes. Nothing lands outside the destination, bad data never
// replaces good data, and each entry is read as its own flag says (the reasons sit beside
// the code that keeps each promise).
#include "archive/engine.h"
#include "archive/entry_data.h"
#include "archive/entry_info.h"
#include "archive/entry_times.h"
#include "archive/zip_input.h"

#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/pending_file.h"
#include "platform/win.h"

#include <map>
#include <memory>
#include <optional>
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

enum class WriteResult { Written, WrongPassword, Damaged, CannotCreate };

// Bad data never replaces good data: the entry's data goes to a pending file in the
// target's folder, which takes the target's name only once it is whole and its CRC-32
// matches, with the entry's time set first (on the still open file) and its attributes
// after, so a file they make read-only still gets its time.
// Nothing lands outside the destination: the file is made, timed, given its attributes and
// named inside `folder`, an open folder, through its own handle, so that a folder or a
// file swapped for a link meanwhile sends nothing elsewhere.
WriteResult WriteEntry(EntryData& data, Workspace& work, const ArchiveEntryInfo& info,
                       const EntryDetails& details, const host::Folder& folder,
                       const std::string& name, const std::string& reportName,
                       const ProgressSink& progress) {
    host::TargetKind kind = host::InspectTargetIn(folder, name);
    if (kind == host::TargetKind::ReadOnlyFile || kind == host::TargetKind::Other)
        return WriteResult::CannotCreate;

    if (!work.ok()) return WriteResult::CannotCreate;

    host::PendingFile pending;
    if (!host::CreatePendingFileIn(folder, pending)) return WriteResult::CannotCreate;
    win::HANDLE file = pending.handle.get();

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
        win::DWORD done = 0;
        if (!win::WriteFile(file, chunk, win::DWORD(n), &done)) {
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
        return result; // the pending file is discarded
    }
    if (std::optional<win::FILETIME> time = EntryTime(info, details))
        win::SetFileTime(file, nullptr, nullptr, &*time);
    // Attributes are kept where the host allows; a file without them is still the entry's.
    host::SetAttributesOf(pending, FileAttributes(info));
    if (!host::PlacePendingFileIn(pending, folder, name)) return WriteResult::CannotCreate;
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
                                   paths::FilePart(relative), relative, run.options.chunkProgress));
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

    // minizip reads the archive's records; the entry's stored bytes are read past it and
    // inflated here (entry_data.h), which spares a copy of every byte through minizip.
    EntryData data(run.archive, run.input, run.work);
    switch (data.Open(info, details, run.options.password)) {
    case OpenResult::Ok:
        break;
    case OpenResult::WrongPassword:
        return Outcome::WrongPassword;
    case OpenResult::Damaged:
        return Outcome::Damaged;
    }
    const std::uint64_t start = data.storedStart();
    if (!run.claims.Claim(start >= kLocalHeaderFixed ? start - kLocalHeaderFixed : 0,
                          start + data.storedSize()))
        return Outcome::Damaged;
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
