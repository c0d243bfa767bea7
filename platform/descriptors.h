#pragma once
// For the host layer itself only: the POSIX descriptor behind a win::HANDLE of
// platform/files.cpp, and a handle for a descriptor opened elsewhere in platform/.
#include "platform/win.h"

#include <string>

namespace host {

// Opens `hostPath` (host form) with the open(2) `flags` and `mode` when it is a regular
// file; -1 for anything else (a folder, a FIFO, a device, a socket) or when it cannot be
// opened. The open never waits: a FIFO without a writer would hold it forever. The
// descriptor is close-on-exec; O_NONBLOCK stays set, which has no effect on a regular file.
int OpenRegularFile(const std::string& hostPath, int flags, unsigned mode = 0);

// -1 for an invalid handle.
int DescriptorOf(win::HANDLE handle);
// Takes ownership of `fd`: CloseHandle closes it.
win::HANDLE HandleOf(int fd);

} // namespace host
