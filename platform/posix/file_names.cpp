// Whole-file operations by name: delete, rename, copy, replace, size, truncate.
#include "platform/files.h"
#include "platform/pending_file.h"
#include "platform/posix/descriptors.h"
#include "platform/text.h"
#include "platform/win.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

BOOL DeleteFileA(const char* fileName) {
    if (!fileName || !*fileName) return 0;
    std::string path = text::ToHostPath(fileName);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
    return unlink(path.c_str()) == 0;
}

BOOL MoveFileA(const char* existingName, const char* newName) {
    if (!existingName || !newName || !*existingName || !*newName) return 0;
    std::string from = text::ToHostPath(existingName), to = text::ToHostPath(newName);
    // renameat2(RENAME_NOREPLACE) is not everywhere; a hard link fails on an existing
    // target atomically, and is the common case on one file system.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 1;
    }
    if (errno == EEXIST) return 0;
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0) return 0;
    return rename(from.c_str(), to.c_str()) == 0;
}

// The copy is written apart from the target and given its name only when complete, so
// that a link standing at the target is replaced, never written through, and a failed
// copy leaves the target as it was.
BOOL CopyFileA(const char* existingName, const char* newName, BOOL failIfExists) {
    if (!existingName || !newName || !*newName) return 0;
    std::string from = text::ToHostPath(existingName), to = text::ToHostPath(newName);
    struct stat st {};
    if (failIfExists && lstat(to.c_str(), &st) == 0) return 0;
    host::Handle source{host::HandleOf(host::OpenRegularFile(from, O_RDONLY).release())};
    struct stat sourceStat {};
    if (!source || fstat(host::DescriptorOf(source.get()), &sourceStat) != 0) return 0;
    host::PendingFile pending;
    if (!host::CreatePendingFile(newName, pending)) return 0;
    int in = host::DescriptorOf(source.get());
    int out = host::DescriptorOf(pending.handle.get());
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (ok) ok = fchmod(out, sourceStat.st_mode & 0777) == 0;
    return ok && host::PlacePendingFile(pending, newName); // else the pending copy is discarded
}

} // namespace win

namespace host {

std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(text::ToHostPath(path).c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? -1 : std::int64_t(st.st_size);
}

bool TruncateFile(const std::string& path, std::int64_t size) {
    if (path.empty() || size < 0) return false;
    win::DWORD attributes = win::GetFileAttributesA(path.c_str());
    if (attributes == win::INVALID_FILE_ATTRIBUTES ||
        (attributes & (win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    return truncate(text::ToHostPath(path).c_str(), off_t(size)) == 0;
}

bool SyncFolder(int folder) {
    // Some file systems cannot flush a folder (EINVAL): there is nothing more to do.
    return folder >= 0 && (fsync(folder) == 0 || errno == EINVAL);
}

bool SyncFolderOf(const std::string& hostPath) {
    std::size_t cut = hostPath.find_last_of('/');
    std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : hostPath.substr(0, cut);
    Descriptor fd{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    return fd && SyncFolder(fd.get());
}

// Durable: the file's data reach the device before it takes the name, and the folder's
// new entry after, so that a power cut leaves the old file or the whole new one.
bool ReplaceFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    win::DWORD attributes = win::GetFileAttributesA(to.c_str());
    if (attributes != win::INVALID_FILE_ATTRIBUTES &&
        (attributes & (win::FILE_ATTRIBUTE_DIRECTORY | win::FILE_ATTRIBUTE_READONLY)))
        return false;
    const std::string hostFrom = text::ToHostPath(from), hostTo = text::ToHostPath(to);
    Descriptor data = OpenRegularFile(hostFrom, O_RDONLY);
    if (!data || fsync(data.get()) != 0) return false;
    data.reset();
    return rename(hostFrom.c_str(), hostTo.c_str()) == 0 && SyncFolderOf(hostTo);
}

} // namespace host
