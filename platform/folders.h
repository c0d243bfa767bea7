#pragma once
// Folders below a chosen base that are checked to be real folders, and what stands at a
// target before a file is placed there. Paths are program paths (UTF-8, "\").
#include "platform/handle.h"
#include "platform/win.h"

#include <compare>
#include <cstdint>
#include <string>

namespace host {

enum class FolderResult {
    Ok,
    LinkInTheWay, // a component is a symbolic link: following it could leave the base
    Failed,       // a component is a file, or cannot be made
};

enum class TargetKind {
    Missing,
    Replaceable,  // a writable file, or a link that does not name a folder (replacing it
                  // replaces the link, not what it names)
    ReadOnlyFile, // stays as it is
    Other,        // a folder, a link to one, or anything else that is not a file
};

// What stands at `path` itself; a link there is never followed.
TargetKind InspectTarget(const std::string& path);

// An open folder that extraction writes into. Every name below it is resolved from the
// open folder, one component at a time and never through a link, so a folder swapped for a
// link after it was checked cannot send a file elsewhere: files are created, timed, given
// their attributes and named through handles, not paths. On Windows the folders of a chain
// are held open without delete sharing, so none of them can be renamed or replaced while
// extraction uses them.
struct Folder {
    Handle handle;
    std::string path; // its program path, ending in "\"
    explicit operator bool() const { return bool(handle); }
};

// Opens the existing folder `path`, the user's own choice (links on its way are followed).
Folder OpenFolder(const std::string& path);

// Opens the folder `name` (one component) inside `parent`, making it when missing. A link
// there is LinkInTheWay, a file or anything else Failed; `out` is open only on Ok.
FolderResult OpenSubfolder(const Folder& parent, const std::string& name, Folder& out);

// Gives the open folder the last-write time `modified` (UTC). False when the host refuses.
bool SetFolderTime(const Folder& folder, const win::FILETIME& modified);

// Which file a name leads to: the same identity is the same file, whatever name (another
// letter case on Windows, a second link on Linux) leads there.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// What stands at `name` inside `folder`; a link there is never followed. `identity`, when
// given, receives the identity of a file that stands there.
TargetKind InspectTargetIn(const Folder& folder, const std::string& name,
                           FileIdentity* identity = nullptr);

// Whether `name` can name a file or folder of its own on this host: never "", "." or "..";
// on Windows also no character Windows forbids in names (< > : " / \ | ? * and control
// characters, so no alternate data stream), no trailing dot or blank, and no device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension).
bool UsableName(const std::string& name);

} // namespace host
