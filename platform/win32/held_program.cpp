// Held programs on Windows: a handle that lets others read the file but neither write,
// rename nor delete it, and names compared by the file's identity (the volume's serial
// number and the file's index). A link at the name is opened itself, never followed.
#include "platform/held_program.h"
#include "platform/step_hook.h"

#include "platform/win32/windows_api.h"

namespace host {
namespace {

bool Identity(::HANDLE h, ::BY_HANDLE_FILE_INFORMATION& info) {
    return h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info);
}

bool SameIdentity(const ::BY_HANDLE_FILE_INFORMATION& a, const ::BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// The identity of what `path` names now, looked at without reading it and without standing
// in anyone's way.
bool IdentityOf(const std::string& path, ::BY_HANDLE_FILE_INFORMATION& info) {
    if (path.empty()) return false;
    ::HANDLE h = ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    bool ok = Identity(h, info);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    return ok;
}

} // namespace

HeldProgram HoldProgram(const std::string& path, bool forRemoval) {
    HeldProgram program;
    ::DWORD access = GENERIC_READ | (forRemoval ? DELETE : 0);
    program.handle.reset(OpenDiskFile(path.c_str(), access, FILE_SHARE_READ, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
    if (program) program.path = path;
    return program;
}

bool NameNamesHeld(const HeldProgram& program) {
    ::BY_HANDLE_FILE_INFORMATION held{}, named{};
    return Identity(program.handle.get(), held) && IdentityOf(program.path, named) &&
           SameIdentity(held, named);
}

bool StillNamed(const HeldProgram& program) {
    AtStep(steps::kProgramNameCheck, program.path);
    return NameNamesHeld(program);
}

bool RemoveHeldProgram(HeldProgram& program) {
    if (!program) return false;
    ::FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    // Marked through the handle: the file deleted is the one held, whatever its name names.
    bool marked = ::SetFileInformationByHandle(program.handle.get(), FileDispositionInfo, &dispose,
                                               sizeof dispose);
    program.handle.reset(); // the deletion happens as the last handle closes
    return marked;
}

bool SameFile(const std::string& a, const std::string& b) {
    ::BY_HANDLE_FILE_INFORMATION first{}, second{};
    return IdentityOf(a, first) && IdentityOf(b, second) && SameIdentity(first, second);
}

} // namespace host
