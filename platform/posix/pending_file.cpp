// Pending files on POSIX: an unnamed file (O_TMPFILE) in the target's folder where the file
// system allows, linked to its name through /proc once complete; otherwise a fresh hidden
// name beside the target, renamed over it.
#include "platform/pending_file.h"
#include "platform/pending_file_name.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/posix/descriptors.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

// Gives the unnamed file behind `fd` the name `path`; fails on an existing name.
bool LinkUnnamed(int fd, const std::string& path) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, AT_FDCWD, text::ToHostPath(path).c_str(), AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

bool CreatePendingFile(const std::string& target, PendingFile& file) {
    DiscardPendingFile(file);
    std::string folder = paths::FolderPart(target);
    std::string hostFolder = text::ToHostPath(folder.empty() ? std::string(".") : folder);
    // An unnamed file is named later through /proc; without it only a named one will do.
    static const bool canNameLater = access("/proc/self/fd", F_OK) == 0;
    int fd = canNameLater ? open(hostFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666) : -1;
    if (fd >= 0) {
        file.handle.reset(HandleOf(fd));
        return true;
    }
    // Without unnamed files: a fresh hidden name beside the target.
    return CreateNamedPendingFile(folder, '.', win::FILE_ATTRIBUTE_NORMAL, file);
}

bool PlacePendingFile(PendingFile& file, const std::string& target) {
    bool placed = false;
    if (file.tempPath.empty()) {
        int fd = DescriptorOf(file.handle.get());
        // A missing target takes the name at once; an existing one is replaced through a
        // temporary name, as a name cannot be linked over another.
        placed = LinkUnnamed(fd, target);
        if (!placed && errno == EEXIST) {
            for (int attempt = 0; attempt < 8 && file.tempPath.empty(); ++attempt) {
                std::string candidate = FreshPendingName(paths::FolderPart(target), '.');
                if (LinkUnnamed(fd, candidate)) file.tempPath = candidate;
            }
            placed = !file.tempPath.empty() && ReplaceFile(file.tempPath, target);
        }
    } else {
        placed = ReplaceFile(file.tempPath, target);
    }
    if (placed) {
        file.handle.reset();
        file.tempPath.clear();
        return true;
    }
    DiscardPendingFile(file);
    return false;
}

void DiscardPendingFile(PendingFile& file) {
    file.handle.reset();
    if (!file.tempPath.empty()) win::DeleteFileA(file.tempPath.c_str());
    file.tempPath.clear();
}

} // namespace host
