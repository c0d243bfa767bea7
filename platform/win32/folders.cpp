// Folder creation on Windows, CreateDirectoryW one component at a time, and what stands at
// a target. A link is a reparse point (a symbolic link or a junction); one inside the
// folders made below a base is in the way, as following it could leave the base.
#include "platform/folders.h"

#include "platform/step_hook.h"
#include "platform/win32/windows_api.h"

#include <cctype>

namespace {

// Makes one folder unless a folder (or a link to one) is already there.
bool MakeOneFolder(const std::string& path) {
    const std::wstring wide = host::WidePath(path);
    if (::CreateDirectoryW(wide.c_str(), nullptr)) return true;
    ::DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Where the folders of `path` begin: after "C:\", after "\\server\share\", after a
// leading "\", or at 0 for a relative path. The parts before are never made.
size_t FirstFolder(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path.size() > 2 && path[2] == '\\' ? 3 : 2;
    if (path.rfind("\\\\", 0) == 0) {
        size_t server = path.find('\\', 2);
        size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
        return share == std::string::npos ? path.size() : share + 1;
    }
    return path.rfind('\\', 0) == 0 ? 1 : 0;
}

} // namespace

namespace win {

BOOL MakeSureDirectoryPathExists(const char* path) {
    if (!path) return 0;
    std::string p = path;
    size_t last = p.find_last_of('\\');
    if (last == std::string::npos) return 1; // no folder part: nothing to make
    for (size_t i = FirstFolder(p); i <= last; ++i) {
        if (p[i] != '\\' || i == 0 || p[i - 1] == '\\') continue;
        if (!MakeOneFolder(p.substr(0, i))) return 0;
    }
    return 1;
}

} // namespace win

namespace host {

TargetKind InspectTarget(const std::string& path) {
    ::DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        ::DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TargetKind::Missing
                                                                              : TargetKind::Other;
    }
    // A link to a folder is a folder to the rename that would replace it.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TargetKind::Other;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return TargetKind::Replaceable;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? TargetKind::ReadOnlyFile
                                                  : TargetKind::Replaceable;
}

namespace {

// A folder held open for extraction: readable, shared for reading and writing but not for
// deletion, so that neither it nor (on NTFS) a folder above it can be renamed or replaced
// while it is held. `reparse` opens a reparse point itself rather than what it names.
::HANDLE HoldFolder(const std::string& path, bool reparse) {
    ::DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (reparse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    return ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, flags, nullptr);
}

} // namespace

Folder OpenFolder(const std::string& path) {
    Folder folder;
    if (path.empty()) return folder;
    folder.path = path.back() == '\\' ? path : path + '\\';
    folder.handle.reset(HoldFolder(folder.path, false));
    ::BY_HANDLE_FILE_INFORMATION info{};
    if (folder.handle && (!::GetFileInformationByHandle(folder.handle.get(), &info) ||
                          !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)))
        folder.handle.reset();
    return folder;
}

FolderResult OpenSubfolder(const Folder& parent, const std::string& name, Folder& out) {
    out.handle.reset();
    if (!parent || !UsableName(name)) return FolderResult::Failed;
    const std::string path = parent.path + name;
    if (!::CreateDirectoryW(WidePath(path).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
        return FolderResult::Failed;
    Handle held{HoldFolder(path, true)};
    ::BY_HANDLE_FILE_INFORMATION info{};
    if (!held || !::GetFileInformationByHandle(held.get(), &info)) return FolderResult::Failed;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return FolderResult::LinkInTheWay;
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderResult::Failed;
    out.handle = std::move(held);
    out.path = path + '\\';
    AtStep(steps::kFolderChecked, out.path);
    return FolderResult::Ok;
}

// The held handle may only read; the time goes through a second handle of the same folder,
// opened for its attributes alone (the held one keeps the path from being renamed).
bool SetFolderTime(const Folder& folder, const win::FILETIME& modified) {
    if (!folder) return false;
    std::string path = folder.path;
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    Handle attributes{::CreateFileW(
        WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    return attributes && win::SetFileTime(attributes.get(), nullptr, nullptr, &modified);
}

TargetKind InspectTargetIn(const Folder& folder, const std::string& name, FileIdentity* identity) {
    const std::string path = folder.path + name;
    TargetKind kind = InspectTarget(path);
    if (identity && kind != TargetKind::Missing) {
        Handle file{::CreateFileW(
            WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
            nullptr)};
        ::BY_HANDLE_FILE_INFORMATION info{};
        if (file && ::GetFileInformationByHandle(file.get(), &info))
            *identity = {info.dwVolumeSerialNumber,
                         (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }
    return kind;
}

bool UsableName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 32 || std::string_view("<>:\"/\\|?*").find(char(c)) != std::string_view::npos)
            return false;
    if (name.back() == '.' || name.back() == ' ') return false;
    // A device name stays one with an extension ("NUL.txt") and with blanks before it.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices)
        if (base == device) return false;
    if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
        base[3] >= '1' && base[3] <= '9')
        return false;
    return true;
}

} // namespace host
