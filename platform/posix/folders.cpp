// Folder creation below a chosen base, and what stands at a target, on POSIX.
#include "platform/folders.h"

#include "platform/text.h"
#include "platform/win.h"

#include <cerrno>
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

FolderResult MakeFoldersBelow(const std::string& base, const std::string& relative) {
    size_t last = relative.find_last_of('\\');
    if (last == std::string::npos) return FolderResult::Ok;
    std::string hostBase = text::ToHostPath(base);
    std::string hostRel = text::ToHostPath(relative.substr(0, last + 1));
    for (size_t i = 0; i < hostRel.size(); ++i) {
        if (hostRel[i] != '/' || i == 0 || hostRel[i - 1] == '/') continue;
        std::string path = hostBase + hostRel.substr(0, i);
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return FolderResult::Failed;
            if (lstat(path.c_str(), &st) != 0) return FolderResult::Failed;
        }
        if (S_ISLNK(st.st_mode)) return FolderResult::LinkInTheWay;
        if (!S_ISDIR(st.st_mode)) return FolderResult::Failed;
    }
    return FolderResult::Ok;
}

TargetKind InspectTarget(const std::string& path) {
    struct stat st {};
    if (lstat(text::ToHostPath(path).c_str(), &st) != 0)
        return errno == ENOENT ? TargetKind::Missing : TargetKind::Other;
    if (S_ISLNK(st.st_mode)) return TargetKind::Replaceable;
    if (!S_ISREG(st.st_mode)) return TargetKind::Other;
    return (win::GetFileAttributesA(path.c_str()) & win::FILE_ATTRIBUTE_READONLY)
               ? TargetKind::ReadOnlyFile
               : TargetKind::Replaceable;
}

} // namespace host
