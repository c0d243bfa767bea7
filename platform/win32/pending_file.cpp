// Pending files on Windows: a hidden file under a fresh name in the target's folder,
// created exclusively (CREATE_NEW), and moved over the target with MoveFileExA once
// complete. The handle is closed before the move, since a file open without delete
// sharing cannot be renamed, and the hidden attribute is taken off before the file takes
// the target's name.
#include "platform/pending_file.h"
#include "platform/pending_file_name.h"

#include "platform/paths.h"
#include "platform/win32/windows_api.h"

namespace host {

bool CreatePendingFile(const std::string& target, PendingFile& file) {
    DiscardPendingFile(file);
    return CreateNamedPendingFile(paths::FolderPart(target), '~', FILE_ATTRIBUTE_HIDDEN, file);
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
