#pragma once
// The archive engine's process-wide interface: one ArchiveState through which files are
// added to a zip archive and entries are read and extracted from one. No operation takes
// an archive handle from its caller; every operation works on the archive the state holds.
// It is a thin layer over the value types of archive/engine.h: the state holds the one
// writer and reader, the password and the callbacks, and hands them to those types.
//
// Texts crossing this interface are UTF-8 texts; paths are Windows paths ("\").
// Results are integers: 0 for success, the engine's own codes (archive/records.h), or
// minizip's and zlib's codes passed through unchanged. No operation throws or shows
// anything.
#include "archive/engine.h"
#include "archive/records.h"

#include <cstdint>
#include <string>

// A report of progress: a name (disk path or entry name, or the empty text in the end
// call) and a percentage 0.0-100.0. Only ArchiveAddFile reads the answer: 1 stops it.
using ProgressCallback = int (*)(const std::string& name, float percent);

// Everything the engine keeps between calls, so that assigning a fresh record resets the
// whole engine (an open writer is abandoned: its new archive never takes its name).
struct ArchiveState {
    archive::ZipWriter writer;
    archive::ZipReader reader;
    int passwordSet = 0;
    std::string password;
    int method = 0;
    ProgressCallback compressProgress = nullptr;
    ProgressCallback extractProgress = nullptr;
    int lastCloseResult = 0; // see ArchiveLastCloseResult
    ArchiveExtractReport extractReport;
};
ArchiveState& Archive();

int ArchiveInit();
int ArchiveShutdown();
int ArchiveSetPassword(const std::string& password);
int ArchiveSetCompressProgress(ProgressCallback callback);
int ArchiveSetExtractProgress(ProgressCallback callback);

// Disk name -> entry name, in place: UTF-8 -> cp850 when every character has a cp850
// form, else UTF-8 as it is (stored with flag bit 11); then every "\" -> "/".
std::string& EncodeEntryName(std::string& name);

// --- Writer ---------------------------------------------------------------------------
// Returns the new writer handle (non-zero) or 0.
std::intptr_t ArchiveCreate(const std::string& path, int appendMode);
int ArchiveAddFile(const std::string& path, int keepPath);
// The file at `path` as the entry `entryName`, a relative path ("\" between its parts),
// and a folder entry (no data, the folder's time and attributes) for the folder at
// `folderPath`: what packing a folder tree adds (archive/pack_items.h).
int ArchiveAddFileAs(const std::string& path, const std::string& entryName);
int ArchiveAddFolder(const std::string& folderPath, const std::string& entryName);
int ArchiveClose(const std::string& comment = std::string());
// Drops the archive being written instead of closing it: a new archive never takes its
// target's name, and a file already standing there stays as it was. For a pack that could
// add nothing. Returns 0, or the code of the first write into the archive that failed
// (what ArchiveLastCloseResult would have given); ArchiveLastCloseResult stays as it was.
int ArchiveAbandon();
// The outcome of the last ArchiveClose, or of the ArchiveCreate that finished the archive
// before it: 0 when the archive was written whole (a new one then has its target's name),
// otherwise the code of the first write that failed, ARCHIVE_FAILED when the complete new
// archive could not take its target's name. 0 while no archive was ever closed.
int ArchiveLastCloseResult();

// --- Reader ---------------------------------------------------------------------------
std::intptr_t ArchiveOpenRead(const std::string& path);
int ArchiveFirstEntry();
// Moves to the entry after the current one; minizip's UNZ_END_OF_LIST_OF_FILE after the last.
int ArchiveNextEntry();
int ArchiveGetEntryInfo(ArchiveEntryInfo& info);

// --- Extraction -----------------------------------------------------------------------
// Returns the number of files written completely. Nothing is written outside
// destFolder, and a file is replaced only by an entry that was read whole and whose
// CRC-32 matches; entries that cannot be written so are skipped and not counted.
int ArchiveExtract(const std::string& archivePath, const std::string& pattern,
                   const std::string& destFolder, int keepPaths);

// Why selected entries of the last ArchiveExtract were not written; reset at the start
// of every ArchiveExtract.
const ArchiveExtractReport& ArchiveLastExtractReport();

int WildcardMatch(const std::string& name, const std::string& pattern);
void SetFileWriteTime(const std::string& path, int year, int month, int day, int hour, int minute);
