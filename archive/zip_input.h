#pragma once
// How the reader and extraction open an archive for minizip, and how extraction reads
// the entries' stored bytes from the same file.
#include <cstdint>
#include <optional>
#include <string>
#include <unzip.h>

// The file under an archive opened by OpenArchiveForReading; it lives as long as the
// unzFile does.
struct ArchiveInput;

// unzOpen with the engine's own read functions: positioned reads through two small
// buffers, so that minizip's many small reads and repositionings between records cost no
// system call each, and the run of central records it walks is not dropped for each
// local header it checks. The archive is only ever read. `input`, when given, receives
// the file for ReadArchive.
unzFile OpenArchiveForReading(const std::string& path, ArchiveInput** input = nullptr);

// The same file opened by itself, without minizip, for walking an archive whose end
// records are missing (archive/local_walk.h); null when it cannot be opened. Closed with
// CloseArchiveInput.
ArchiveInput* OpenArchiveInput(const std::string& path);
void CloseArchiveInput(ArchiveInput* input);

// The file's size, as offsets for ReadArchive count it.
std::uint64_t ArchiveInputSize(ArchiveInput* input);

// Reads `size` bytes at `offset`, an offset as minizip reports it (for instance
// unzGetCurrentFileZStreamPos64): copied from a buffer when they lie in one (the data of
// a small entry comes in with its local header), read from the file straight into `out`
// otherwise. Returns how many were read (fewer only at the end of the file) or -1.
std::int64_t ReadArchive(ArchiveInput* input, std::uint64_t offset, void* out, std::uint32_t size);

// The offset ReadArchive takes for `fileOffset`, an offset that an archive's records
// count from the start of the file.
std::uint64_t OffsetInArchive(ArchiveInput* input, std::uint64_t fileOffset);

// Where the central directory begins, as an offset of the kind minizip reports: the end
// record's position (the last one in the file) less the directory's size, from the Zip64
// end record where the end record defers to it. So it holds for an archive behind other
// bytes too. None when no end record is found.
std::optional<std::uint64_t> CentralDirectoryStart(ArchiveInput* input);

// Whether the end records minizip found are not the file's own, though the file begins
// with a local header: none is whole in the file (the file ends inside the last one, and
// minizip took what it found), or they place the archive further on (the file's own end
// is missing and the last entry that is whole holds a zip archive, stored: its end
// records are the last in the file). The file's entries are then walked
// (archive/local_walk.h).
bool EndRecordsAreNotTheFilesOwn(ArchiveInput* input);
