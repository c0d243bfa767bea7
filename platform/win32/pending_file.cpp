// Pending files on Windows: a hidden file under a fresh name in the target's folder,
// created exclusively (CREATE_NEW), and moved over the target with MoveFileExA once
// complete. The handle is closed before the move, since a file open without delete
// sharing cannot be renamed, and the hidden attribute is taken off before the file takes
// the target's name.
#include "platform/pending_file.h"

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/win32/windows_api.h"

#include <cstdio>

namespace host {
namespace {

// A fresh name in `folder`: a random prefix drawn once per process and a counter, unique
// among the program's own files and hard to guess for anything else.
std::string FreshName(const std::string& folder) {
    static std::uint64_t prefix = 0, counter = 0;
    if (prefix == 0) RandomBytes(&prefix, sizeof prefix);
    char name[64];
    std::snprintf(name, sizeof name, "~zelvanto-%016llx-%llu.part",
                  static_cast<unsigned long long>(prefix),
                  static_cast<unsigned long long>(++counter));
    return folder + name;
}

} // namespace

bool CreatePendingFile(const std::string& target, PendingFile& file) {
    DiscardPendingFile(file);
    std::string folder = paths::FolderPart(target);
    // A name already taken is never opened; a folder that refuses new files refuses every
    // name, so a few attempts settle it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string candidate = FreshName(folder);
        file.handle.reset(OpenDiskFile(candidate.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN));
        if (file.handle) {
            file.tempPath = candidate;
            return true;
        }
    }
    return false;
}

bool PlacePendingFile(PendingFile& file, const std::string& target) {
    bool placed = false;
    if (file.handle && !file.tempPath.empty() && file.handle.close()) {
        ::DWORD attributes = ::GetFileAttributesA(file.tempPath.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            attributes &= ~::DWORD(FILE_ATTRIBUTE_HIDDEN);
            placed = ::SetFileAttributesA(file.tempPath.c_str(),
                                          attributes ? attributes : FILE_ATTRIBUTE_NORMAL) &&
                     ReplaceFile(file.tempPath, target);
        }
    }
    if (placed) {
        file.tempPath.clear();
        return true;
    }
    DiscardPendingFile(file);
    return false;
}

void DiscardPendingFile(PendingFile& file) {
    file.handle.reset();
    if (!file.tempPath.empty()) ::DeleteFileA(file.tempPath.c_str());
    file.tempPath.clear();
}

} // namespace host
