#pragma once
// A program file held open from its check to its start or its removal, so that what is
// started or removed is the very file that was checked, whatever happens to its name in
// between. Anyone who may write the program's folder can put another file under the
// name at any moment; a check by name followed by a start by name would start that one.
//
// Linux: the file is opened once (a link at the name is not followed) and started from
// that descriptor (fexecve), so the bytes checked are the bytes run. Windows: the file is
// opened with a handle that lets others read it but neither write, rename nor delete it;
// the handle stays open until the started process exists, so the name cannot change
// before the system has opened the file for the new process.
//
// Paths are program paths (UTF-8, "\").
#include "platform/handle.h"

#include <functional>
#include <string>

namespace host {

struct HeldProgram {
    Handle handle;    // read through it: win::ReadFile, host::ReadAt, win::GetFileSizeEx
    std::string path; // the name it was opened by
    explicit operator bool() const { return static_cast<bool>(handle); }
};

// Opens an existing regular file for reading and holds it; nothing is held for a missing
// file, a folder, a device, a link (Linux) or a file held for writing by someone else.
// `forRemoval` also asks for the right to delete it (RemoveHeldProgram).
HeldProgram HoldProgram(const std::string& path, bool forRemoval = false);

// True when the held file is a complete program of this machine (see process.h).
bool IsProgramForThisMachine(const HeldProgram& program);

// True when the held file's name still names the held file.
bool StillNamed(const HeldProgram& program);

// Starts exactly the held file with the parameter text as a separate process in the
// current folder and does not wait: the command line is CommandLineFor(path, parameters).
// The process inherits no open files but the standard streams and is never left as this
// process's zombie. On Linux the parameter text is split with SplitCommandLine into argv
// (argv[0] the held file's name) and the file is made executable first (a download carries
// no execute bit). There is no fallback to the desktop's opener or the shell's open
// action: it would open the file by its name again. Returns true when the process was
// started; the hold is released either way.
bool StartHeldProgram(HeldProgram& program, const std::string& parameters);

// Deletes the held file (held with `forRemoval`): on Windows through its handle, on Linux
// its name, only while the name still names the held file. The hold is released either
// way; true when the file is gone.
bool RemoveHeldProgram(HeldProgram& program);

// True when both names name the same file at this moment; a link at either name is not
// followed. False when either cannot be looked at.
bool SameFile(const std::string& a, const std::string& b);

// Between a check and the step that relies on it, the host layer announces the steps
// steps::kProgramNameCheck and steps::kProgramStart (platform/step_hook.h), so that tests
// can change the file system there.

} // namespace host
