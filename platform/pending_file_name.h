#pragma once
// For the hosts' pending files only: the step both take when the file gets a name of its own.
#include "platform/pending_file.h"

namespace host {

// A fresh name in `folder` ("" or ending in "\"): `lead`, "zelvanto-", a random prefix
// drawn once per process, a counter and ".part"; unique among the program's own files and
// hard to guess for anything else.
std::string FreshPendingName(const std::string& folder, char lead);

// Creates `file` for reading and writing under a fresh name in `folder`, with the given
// file attributes. A name already taken is never opened (CREATE_NEW); a folder that refuses
// new files refuses every name, so a few attempts settle it.
bool CreateNamedPendingFile(const std::string& folder, char lead, win::DWORD attributes,
                            PendingFile& file);

} // namespace host
