#pragma once
// Files written apart from their target and given its name only once complete: extracted
// entries, new archives and downloads. A failure or a crash leaves the old file as it was.
// Paths are program paths (UTF-8, "\").
#include "platform/folders.h"
#include "platform/handle.h"

#include <cstdint>
#include <string>

namespace host {

// A file being written for `target` in the target's folder, not visible under the
// target's name until it is placed.
// One that is neither placed nor discarded is discarded when it goes.
struct PendingFile {
    Handle handle;
    std::string tempPath; // its temporary name; empty while the file has no name at all
    // Made in an open folder (CreatePendingFileIn): `tempPath` is then a name inside it.
    // Borrowed: the folder stays open while the file is pending.
    win::HANDLE folder = win::INVALID_HANDLE_VALUE;
    bool attributesSet = false; // the caller gave the file its attributes (SetAttributesOf)
    FileIdentity identity;      // known once its attributes are set

    PendingFile() = default;
    PendingFile(PendingFile&&) = default;
    PendingFile& operator=(PendingFile&&) = delete;
    ~PendingFile();
};

// Creates the pending file for reading and writing: without any name where the file
// system allows (then nothing is left behind if the program ends before placing it),
// otherwise under a fresh hidden name beside the target, exclusively (an existing file
// or link of that name is never opened).
bool CreatePendingFile(const std::string& target, PendingFile& file);

// Gives the complete file the target's name in one step, replacing a file or link there
// (with host::ReplaceFile's refusals), and closes it. On failure, and in Discard, the
// file and its temporary name are removed; an existing target stays as it was.
bool PlacePendingFile(PendingFile& file, const std::string& target);
void DiscardPendingFile(PendingFile& file);

// The same inside an open folder: the file is made there and takes the name `name` there,
// whatever has become of the path the folder was opened by.
bool CreatePendingFileIn(const Folder& folder, PendingFile& file);
// `placed`, when given, receives the identity of the file that took the name.
bool PlacePendingFileIn(PendingFile& file, const Folder& folder, const std::string& name,
                        FileIdentity* placed = nullptr);

// Gives the pending file the attribute word `attributes` (with a Unix mode in its high 16
// bits, as zip entries made on Unix carry) through its own handle, before it has a name,
// so nothing else can receive them; `name` is the name it will take (a word that name
// would read as anyway is not stored). False when the host refuses.
bool SetAttributesOf(PendingFile& file, win::DWORD attributes, const std::string& name);

// The same through any open file that may be given attributes (OpenToCompareIn).
bool SetAttributesThrough(win::HANDLE file, win::DWORD attributes);

// Opens the file `name` inside `folder` for reading, to be compared with what would
// replace it, when it is a regular file of exactly `size` bytes whose time and
// attributes this process may set through the handle (never through a link). A closed
// handle otherwise: the file is then replaced as usual.
Handle OpenToCompareIn(const Folder& folder, const std::string& name, std::uint64_t size);

} // namespace host
