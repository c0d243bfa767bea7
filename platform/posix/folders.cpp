// Folder creation below a chosen base, and what stands at a target, on POSIX. Open folders
// are descriptors; names below them go through openat and its kin, with O_NOFOLLOW where a
// link could stand.
#include "platform/folders.h"

#include "platform/posix/descriptors.h"
#include "platform/step_hook.h"
#include "platform/text.h"
#include "platform/win.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes one folder unless a folder, or a link to one, is already there.
bool MakeOneFolder(const std::string& hostPath) {
    if (mkdir(hostPath.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st {};
    return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

namespace win {

BOOL MakeSureDirectoryPathExists(const char* path) {
    if (!path) return 0;
    std::string p = path;
    size_t last = p.find_last_of('\\');
    if (last == std::string::npos) return 1; // no folder part: nothing to make
    std::string host = text::ToHostPath(p.substr(0, last + 1));
    // Every prefix that ends before a "/" is one folder of the path.
    for (size_t i = 1; i < host.size(); ++i) {
        if (host[i] != '/' || host[i - 1] == '/') continue;
        if (!MakeOneFolder(host.substr(0, i))) return 0;
    }
    return 1;
}

} // namespace win

namespace host {

TargetKind InspectTarget(const std::string& path) {
    struct stat st {};
    if (lstat(text::ToHostPath(path).c_str(), &st) != 0)
        return errno == ENOENT ? TargetKind::Missing : TargetKind::Other;
    if (S_ISLNK(st.st_mode))
        return stat(text::ToHostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)
                   ? TargetKind::Other
                   : TargetKind::Replaceable;
    if (!S_ISREG(st.st_mode)) return TargetKind::Other;
    return (win::GetFileAttributesA(path.c_str()) & win::FILE_ATTRIBUTE_READONLY)
               ? TargetKind::ReadOnlyFile
               : TargetKind::Replaceable;
}

Folder OpenFolder(const std::string& path) {
    Folder folder;
    std::string hostPath = text::ToHostPath(path.empty() ? std::string(".") : path);
    Descriptor fd{open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!fd) return folder;
    folder.handle.reset(HandleOf(fd.release()));
    folder.path = path.empty() || path.back() == '\\' ? path : path + '\\';
    return folder;
}

FolderResult OpenSubfolder(const Folder& parent, const std::string& name, Folder& out) {
    out.handle.reset();
    const int dir = DescriptorOf(parent.handle.get());
    if (dir < 0 || !UsableName(name)) return FolderResult::Failed;
    const std::string hostName = text::ToHostPath(name);
    if (mkdirat(dir, hostName.c_str(), 0777) != 0 && errno != EEXIST) return FolderResult::Failed;
    Descriptor fd{openat(dir, hostName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (!fd) {
        struct stat st {};
        bool link =
            fstatat(dir, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        return link ? FolderResult::LinkInTheWay : FolderResult::Failed;
    }
    out.handle.reset(HandleOf(fd.release()));
    out.path = parent.path + name + '\\';
    AtStep(steps::kFolderChecked, out.path);
    return FolderResult::Ok;
}

bool SetFolderTime(const Folder& folder, const win::FILETIME& modified) {
    // The folder's own descriptor: futimens, as for files.
    return folder && win::SetFileTime(folder.handle.get(), nullptr, nullptr, &modified);
}

TargetKind InspectTargetIn(const Folder& folder, const std::string& name, FileIdentity* identity) {
    struct stat st {};
    if (fstatat(DescriptorOf(folder.handle.get()), text::ToHostPath(name).c_str(), &st,
                AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? TargetKind::Missing : TargetKind::Other;
    if (identity) *identity = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    // A link is looked through only to tell whether it names a folder, which stays (as a
    // folder would); nothing is ever written through it.
    if (S_ISLNK(st.st_mode))
        return fstatat(DescriptorOf(folder.handle.get()), text::ToHostPath(name).c_str(), &st, 0) ==
                           0 &&
                       S_ISDIR(st.st_mode)
                   ? TargetKind::Other
                   : TargetKind::Replaceable;
    if (!S_ISREG(st.st_mode)) return TargetKind::Other;
    // The mode decides read-only for files, as it does for the attribute word.
    return (st.st_mode & 0222) ? TargetKind::Replaceable : TargetKind::ReadOnlyFile;
}

bool UsableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace host
