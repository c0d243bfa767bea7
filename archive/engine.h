#pragma once
// The archive engine as values a caller owns: a zip writer, a reader, and an extraction
// with its options and report. Nothing here is process-wide: any number of them may live
// at once, each with its own password and progress sinks. Texts are program texts and
// paths Windows paths ("\"). Nothing throws or shows anything.
//
// Every step says what went wrong as an outcome; `code()` keeps the integer result of
// the same step (0, the engine's ARCHIVE_ codes, or minizip's and zlib's passed through)
// for the process-wide functions of archive.h, which are a thin layer over these types.
#include "archive/records.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace archive {

// What an open writer and reader hold (archive/writer.cpp, archive/reader.cpp).
struct OpenWriter;
struct OpenReader;

// Plain data moves in chunks of this size in both directions, one progress report each.
constexpr std::uint32_t kChunkSize = 102400;

// Deflated entries whose stored and plain sizes are both at most this are inflated whole
// by default; larger ones stream in bounded steps. Either way an extraction stays well
// below 32 MiB.
constexpr std::uint32_t kWholeEntryLimit = 8 * 1048576;

// Files of at most this size are read whole and written by a second thread while the
// next entries are read, at most kHandOffDepth of them at once; larger ones are written as
// they are inflated.
constexpr std::uint32_t kHandOffLimit = 1048576;
constexpr std::uint32_t kHandOffDepth = 8;

// A progress report: a name and a percentage from 0 to 100. Only the writer reads the
// answer: 1 stops the file being added.
using ProgressSink = std::function<int(const std::string& name, float percent)>;

// --- Writer -------------------------------------------------------------------------------

enum class WriteOutcome {
    Ok,
    NotOpen,      // no archive is open: never created, refused, or already finished
    CannotCreate, // the archive cannot be made (or, to append, opened) at its path
    CannotRead,   // the file to add cannot be opened or read whole (it shrank, or went)
    DoesNotFit,   // no entry can hold the file (name or extra field too long), or a file
                  // packed without Zip64 fields grew past 4 GiB while it was copied
    RepeatedName, // the archive already holds an entry of that name (byte for byte as
                  // stored): a second one would hide or replace the first when unpacked
    Changed,      // the file changed between the checksum pass and the copy
    NoMemory,     // a buffer or a deflate state could not be had
    Aborted,      // the progress sink answered 1
    WriteFailed,  // a write into the archive failed: the archive is lost, takes nothing
                  // more and never takes its target's name
    CannotPlace,  // the complete new archive could not take its target's name
};

struct WriterOptions {
    // APPEND_STATUS_CREATE (0): a new archive, written beside its target and given the
    // target's name when finished; APPEND_STATUS_CREATEAFTER (1) and APPEND_STATUS_ADDINZIP
    // (2): written into the existing file.
    int appendMode = 0;
    std::string password{}; // empty: entries are not encrypted
    int method = 8;         // deflate
    ProgressSink progress{};
    // Tests only (the program's own layer never sets it): false leaves out the 10 ms pause
    // after every chunk, so that files of gigabytes can be packed in a test's time.
    bool chunkPauses = true;
};

class ZipWriter {
  public:
    ZipWriter();
    // A writer that goes unfinished abandons its archive: a new one never takes its
    // target's name, and nothing more reaches a file written in place.
    ~ZipWriter();
    ZipWriter(ZipWriter&&) noexcept;
    ZipWriter& operator=(ZipWriter&&) noexcept;

    // Opens the archive at `path`; an archive this writer still had open is finished first.
    WriteOutcome Create(const std::string& path, const WriterOptions& options);
    // Adds one file as a deflated entry named by its file part (or its whole path when
    // `keepPath` is 1), with its local write time and attributes; encrypted when the
    // options in force hold a password.
    WriteOutcome AddFile(const std::string& path, int keepPath);
    // The same with the entry named `entryName`, a relative program path ("\" between its
    // parts, e.g. "Fotos\2024\Strand.jpg"), each part stored by the same name rules.
    WriteOutcome AddFileAs(const std::string& path, const std::string& entryName);
    // A folder entry `entryName` ("\" between parts; the stored name ends in "/") with the
    // write time and attributes of the folder at `folderPath`: no data, stored. An empty
    // folder survives the archive this way.
    WriteOutcome AddFolder(const std::string& folderPath, const std::string& entryName);
    // Writes the central directory with `comment` (cut to 65535 bytes) and, for a new
    // archive, gives it its target's name. The writer is closed afterwards either way.
    WriteOutcome Finish(const std::string& comment = std::string());
    // Drops the archive being written, as an unfinished writer does: a new archive never
    // takes its target's name, and a file already standing there stays as it was. Returns
    // Ok, or the outcome of the first write into the archive that failed (code() its code).
    WriteOutcome Abandon();

    bool IsOpen() const;
    // The options in force: a password or sink changed here applies to the next AddFile.
    WriterOptions& options() { return options_; }
    int code() const { return code_; }

  private:
    WriteOutcome Done(WriteOutcome outcome, int code);

    std::unique_ptr<OpenWriter> held_;
    WriterOptions options_;
    int code_ = 0;
};

// --- Reader -------------------------------------------------------------------------------

enum class ReadOutcome {
    Ok,
    NotOpen, // no archive is open, or the path is no readable zip archive
    End,     // no entry follows
    Damaged, // the central directory cannot be read here
};

class ZipReader {
  public:
    ZipReader();
    ~ZipReader();
    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;

    // Opens the archive at `path` (one this reader had open is closed first). An archive
    // whose end records are missing opens too when it begins with a local header: its
    // entries are then those whole in the file, walked from its start, up to the first
    // that is cut or damaged or whose end only a password tells (that one included).
    ReadOutcome Open(const std::string& path);
    // Whether the open archive is one whose end records are missing.
    bool IsIncomplete() const;
    ReadOutcome First();
    ReadOutcome Next();
    // The central record under the cursor, its name in local form.
    ReadOutcome Entry(ArchiveEntryInfo& info);
    void Close();

    bool IsOpen() const;
    int code() const { return code_; }

  private:
    ReadOutcome Done(int code);

    std::unique_ptr<OpenReader> held_;
    int code_ = 0;
};

// --- Extraction ---------------------------------------------------------------------------

struct ExtractOptions {
    std::string pattern = "*.*"; // matched against each entry's file part (WildcardMatch)
    int keepPaths = 1;           // 1: the archive's folders below the destination
    std::string password{};      // empty: encrypted entries count as a wrong password
    std::uint32_t wholeEntryLimit = kWholeEntryLimit; // 0 streams every entry
    // Files up to this size are written by a second thread (kHandOffLimit); 0: every
    // file on the caller's thread. The outcome is the same either way.
    std::uint32_t handOffLimit = kHandOffLimit;
    // After each chunk of a file's data (written, or read whole for a file the second
    // thread writes): its place below the destination and the entry's share done; then
    // the empty name and 100 when the entry ends. Progress is always reported on the
    // caller's thread.
    ProgressSink chunkProgress{};
    // After each entry: its name and the share of the archive's entries visited; then the
    // empty name and 100 at the end.
    ProgressSink entryProgress{};
};

struct ExtractReport : ArchiveExtractReport {
    int extracted = 0; // files written completely
};

// Extracts the selected entries of the archive at `archivePath` below `destFolder`.
// Nothing is written outside it, and a file is replaced only by an entry that was read
// whole and whose CRC-32 matches; every entry that cannot be written so is counted in the
// report by its reason.
ExtractReport Extract(const std::string& archivePath, const std::string& destFolder,
                      const ExtractOptions& options);

} // namespace archive
