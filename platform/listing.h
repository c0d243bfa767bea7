#pragma once
// What stands at a path, and what a folder holds, for packing folder trees. Paths are
// program paths (UTF-8, "\").
#include "platform/win.h"

#include <string>
#include <vector>

namespace host {

enum class ItemKind {
    Missing,   // nothing there, or it cannot be looked at
    File,      // a regular file
    Folder,    // a folder
    Link,      // a symbolic link (on Windows any reparse point: links and junctions)
    Other,     // a FIFO, a device, a socket
    Unnamable, // in a listing: a name the program has no form for (not UTF-8, or "\")
};

// What stands at `path`. With `followLink` a link counts as what it leads to (a link
// that leads nowhere is Missing); without, it is Link.
ItemKind KindOf(const std::string& path, bool followLink);

struct FolderItem {
    std::string name; // one component, program form; for Unnamable as far as it can be shown
    ItemKind kind = ItemKind::Missing; // links not followed
};

// The items of the folder `path` ("." and ".." left out), sorted by name byte for byte so
// that an archive lists them in the same order on every run. False when the folder cannot
// be read.
bool ListFolder(const std::string& path, std::vector<FolderItem>& items);

// The last write time of the file or folder at `path` (links followed); false when there
// is none to be had.
bool LastWriteTime(const std::string& path, win::FILETIME& out);

} // namespace host
