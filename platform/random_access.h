#pragma once
// Read-only files read at any offset, without relying on a file position: the archive
// reader keeps its own position and buffer over them. Paths are program paths.
#include "platform/handle.h"

#include <cstdint>
#include <string>

namespace host {

// Opens an existing regular file for reading; a closed handle when it cannot be opened.
Handle OpenRandomFile(const std::string& path);
// Reads up to `size` bytes at `offset`; returns how many were read (fewer only at the
// end of the file), or -1 on a read error.
std::int64_t ReadAt(win::HANDLE file, std::uint64_t offset, void* buffer, std::uint32_t size);

} // namespace host
