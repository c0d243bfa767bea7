#pragma once
// A file kept open for a long time with the share rules of a Windows file opened with
// read-and-write access and "others may read" sharing: while one of the program's processes
// holds it, any program may still read it through an ordinary open, but no other holder can
// take it. On Windows these are the share modes themselves. On Linux they are emulated
// with advisory locks (flock), so they bind only the program's own processes: a holder with
// write access has the exclusive lock, a holder with read access only a shared one, and
// every attempt to hold the file asks for its lock without waiting.
//
// Paths are program paths (UTF-8, "\"). A read-only file refuses write access (on Linux
// even to root: no write permission bits, or the read-only bit of the attribute word).
#include "platform/handle.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// A held file; false when none is held. Closing it (or its end) releases the file and
// its lock.
struct HeldFile {
    Handle handle;
    bool writable = false; // held with write access
    explicit operator bool() const { return static_cast<bool>(handle); }
};

// Opens an existing regular file for reading and writing or, when write access is refused
// (read-only file, no permission, or another holder has it for reading), for reading only.
// Holds nothing when neither works: missing, a folder or other non-regular file, or held
// for writing by another process.
HeldFile OpenHeldFile(const std::string& path);

// Creates the file, or empties an existing one, and holds it for reading and writing.
// Holds nothing, leaving any existing file untouched, when that is refused (unwritable
// folder, read-only file, a folder of that name, or another holder).
HeldFile CreateHeldFile(const std::string& path);

// The whole contents from the first byte. False on a read error.
bool ReadHeldFile(const HeldFile& file, std::string& contents);

// Replaces the contents from the first byte and cuts the file after the last byte written.
// False, with the file unchanged, when it is held for reading only or when the disk cannot
// take the longer text (the room is reserved before the first byte is overwritten).
bool RewriteHeldFile(const HeldFile& file, std::string_view contents);

} // namespace host
