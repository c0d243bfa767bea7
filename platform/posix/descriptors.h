#pragma once
// For the POSIX host itself only: a win::HANDLE is the descriptor it stands for, cast to a
// pointer (INVALID_HANDLE_VALUE is -1, no descriptor).
#include "platform/handle.h"
#include "platform/win.h"

#include <cstdint>
#include <string>
#include <unistd.h>

namespace host {

// A descriptor the host layer owns for the length of a call (or hands on with release()).
struct DescriptorKind {
    using Value = int;
    static Value None() { return -1; }
    static bool Close(Value fd) { return close(fd) == 0; }
};
using Descriptor = Owned<DescriptorKind>;

// Opens `hostPath` (host form) with the open(2) `flags` and `mode` when it is a regular
// file; none for anything else (a folder, a FIFO, a device, a socket) or when it cannot be
// opened. The open never waits: a FIFO without a writer would hold it forever. The
// descriptor is close-on-exec; O_NONBLOCK stays set, which has no effect on a regular file.
Descriptor OpenRegularFile(const std::string& hostPath, int flags, unsigned mode = 0);

// Durability of a name: flushes the folder that holds `hostPath` (host form), so that a
// name just given, taken or replaced there survives a power cut. False when the host
// refuses (a file system that cannot flush folders at all counts as done).
bool SyncFolderOf(const std::string& hostPath);
// The same for an open folder.
bool SyncFolder(int folder);

inline int DescriptorOf(win::HANDLE handle) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}
inline win::HANDLE HandleOf(int fd) {
    return reinterpret_cast<win::HANDLE>(static_cast<std::intptr_t>(fd < 0 ? -1 : fd));
}

} // namespace host
