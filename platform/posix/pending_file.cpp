// Pending files on POSIX: an unnamed file (O_TMPFILE) in the target's folder where the file
// system allows, linked to its name through /proc once complete; otherwise a fresh hidden
// name beside the target, renamed over it.
#include "platform/pending_file.h"
#include "platform/pending_file_name.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/posix/descriptors.h"
#include "platform/step_hook.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Gives the unnamed file behind `fd` the name `hostName` in the folder `dir` (AT_FDCWD:
// a path); fails on an existing name.
bool LinkUnnamed(int fd, int dir, const std::string& hostName) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, dir, hostName.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool LinkUnnamed(int fd, const std::string& path) {
    return LinkUnnamed(fd, AT_FDCWD, text::ToHostPath(path));
}

// An unnamed file is named later through /proc; without it only a named one will do.
bool CanNameLater() {
    static const bool can = access("/proc/self/fd", F_OK) == 0;
    return can;
}

} // namespace

bool CreatePendingFile(const std::string& target, PendingFile& file) {
    DiscardPendingFile(file);
    std::string folder = paths::FolderPart(target);
    std::string hostFolder = text::ToHostPath(folder.empty() ? std::string(".") : folder);
    int fd = CanNameLater() ? open(hostFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666) : -1;
    if (fd >= 0) {
        file.handle.reset(HandleOf(fd));
        return true;
    }
    // Without unnamed files: a fresh hidden name beside the target.
    return CreateNamedPendingFile(folder, '.', win::FILE_ATTRIBUTE_NORMAL, file);
}

// Durable: the data are flushed before the file takes the name, and the folder after (in
// ReplaceFile too), so that a complete file reported placed survives a power cut.
bool PlacePendingFile(PendingFile& file, const std::string& target) {
    bool placed = false;
    if (file.tempPath.empty()) {
        int fd = DescriptorOf(file.handle.get());
        // A missing target takes the name at once; an existing one is replaced through a
        // temporary name, as a name cannot be linked over another.
        if (fsync(fd) != 0) {
            DiscardPendingFile(file);
            return false;
        }
        if (LinkUnnamed(fd, target)) {
            placed = SyncFolderOf(text::ToHostPath(target));
        } else if (errno == EEXIST) {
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
    if (!file.tempPath.empty()) {
        if (file.folder != win::INVALID_HANDLE_VALUE)
            unlinkat(DescriptorOf(file.folder), file.tempPath.c_str(), 0);
        else
            win::DeleteFileA(file.tempPath.c_str());
    }
    file.tempPath.clear();
    file.folder = win::INVALID_HANDLE_VALUE;
    file.attributesSet = false;
}

bool CreatePendingFileIn(const Folder& folder, PendingFile& file) {
    DiscardPendingFile(file);
    const int dir = DescriptorOf(folder.handle.get());
    if (dir < 0) return false;
    Descriptor fd{CanNameLater() ? openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666) : -1};
    // Without unnamed files: a fresh hidden name in the folder, never an existing one.
    for (int attempt = 0; !fd && attempt < 8; ++attempt) {
        std::string name = FreshPendingName(std::string(), '.');
        fd.reset(
            openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd) file.tempPath = name;
    }
    if (!fd) return false;
    file.handle.reset(HandleOf(fd.release()));
    file.folder = folder.handle.get();
    return true;
}

bool PlacePendingFileIn(PendingFile& file, const Folder& folder, const std::string& name,
                        FileIdentity* identity) {
    AtStep(steps::kFileWritten, folder.path + name);
    const int dir = DescriptorOf(folder.handle.get());
    const std::string hostName = text::ToHostPath(name);
    // A read-only file or a folder at the name stays as it is, as with ReplaceFile; what
    // stands there is looked at only when the name is taken.
    auto replaceable = [&] {
        TargetKind kind = InspectTargetIn(folder, name);
        return kind != TargetKind::ReadOnlyFile && kind != TargetKind::Other;
    };
    bool placed = false;
    if (file.tempPath.empty()) {
        int fd = DescriptorOf(file.handle.get());
        // A missing name is taken at once; an existing one is replaced through a temporary
        // name, as a name cannot be linked over another.
        placed = LinkUnnamed(fd, dir, hostName);
        if (!placed && errno == EEXIST && replaceable()) {
            for (int attempt = 0; attempt < 8 && file.tempPath.empty(); ++attempt) {
                std::string candidate = FreshPendingName(std::string(), '.');
                if (LinkUnnamed(fd, dir, candidate)) file.tempPath = candidate;
            }
            placed = !file.tempPath.empty() &&
                     renameat(dir, file.tempPath.c_str(), dir, hostName.c_str()) == 0;
        }
    } else {
        placed = replaceable() && renameat(dir, file.tempPath.c_str(), dir, hostName.c_str()) == 0;
    }
    if (!placed) {
        DiscardPendingFile(file);
        return false;
    }
    struct stat st {};
    if (identity && file.attributesSet)
        *identity = file.identity;
    else if (identity && fstat(DescriptorOf(file.handle.get()), &st) == 0)
        *identity = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    file.handle.reset();
    file.tempPath.clear();
    file.folder = win::INVALID_HANDLE_VALUE;
    file.attributesSet = false;
    AtStep(steps::kFilePlaced, folder.path + name);
    return true;
}

Handle OpenToCompareIn(const Folder& folder, const std::string& name, std::uint64_t size) {
    Descriptor fd{openat(DescriptorOf(folder.handle.get()), text::ToHostPath(name).c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat st {};
    // Setting a file's time through a descriptor opened for reading takes its owner.
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::uint64_t(st.st_size) != size || (st.st_uid != geteuid() && geteuid() != 0))
        return Handle{};
    return Handle{HandleOf(fd.release())};
}

} // namespace host
