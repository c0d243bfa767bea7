// Pending files on Windows: a hidden file under a fresh name in the target's folder,
// created exclusively (CREATE_NEW), and moved over the target with MoveFileExW once
// complete. The handle is closed before the move, since a file open without delete
// sharing cannot be renamed, and the hidden attribute is taken off before the file takes
// the target's name.
#include "platform/pending_file.h"
#include "platform/pending_file_name.h"

#include "platform/paths.h"
#include "platform/step_hook.h"
#include "platform/win32/windows_api.h"

namespace host {

bool CreatePendingFile(const std::string& target, PendingFile& file) {
    DiscardPendingFile(file);
    return CreateNamedPendingFile(paths::FolderPart(target), '~', FILE_ATTRIBUTE_HIDDEN, file);
}

// The data are flushed before the file takes its name; the move itself is written through
// (ReplaceFile), so a complete file reported placed survives a power cut.
bool PlacePendingFile(PendingFile& file, const std::string& target) {
    bool placed = false;
    if (file.handle && !file.tempPath.empty() && ::FlushFileBuffers(file.handle.get()) &&
        file.handle.close()) {
        const std::wstring pending = WidePath(file.tempPath);
        ::DWORD attributes = ::GetFileAttributesW(pending.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            attributes &= ~::DWORD(FILE_ATTRIBUTE_HIDDEN);
            placed = ::SetFileAttributesW(pending.c_str(),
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
    if (!file.tempPath.empty()) {
        // A read-only attribute given to the pending file would refuse the deletion.
        const std::wstring pending = WidePath(file.tempPath);
        ::SetFileAttributesW(pending.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(pending.c_str());
    }
    file.tempPath.clear();
    file.attributesSet = false;
}

bool CreatePendingFileIn(const Folder& folder, PendingFile& file) {
    DiscardPendingFile(file);
    return folder && CreateNamedPendingFile(folder.path, '~', FILE_ATTRIBUTE_HIDDEN, file);
}

// The folders on the way are held open without delete sharing, so the path still leads
// where the folder was opened.
bool PlacePendingFileIn(PendingFile& file, const Folder& folder, const std::string& name,
                        FileIdentity* identity) {
    const std::string target = folder.path + name;
    AtStep(steps::kFileWritten, target);
    // The file keeps its identity when it moves: it is read while the handle is open.
    ::BY_HANDLE_FILE_INFORMATION info{};
    if (identity && file.handle && ::GetFileInformationByHandle(file.handle.get(), &info))
        *identity = {info.dwVolumeSerialNumber,
                     (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    if (!file.attributesSet) {
        if (!PlacePendingFile(file, target)) return false;
        AtStep(steps::kFilePlaced, target);
        return true;
    }
    // The attributes are the file's own already: only the name moves.
    bool placed = file.handle && !file.tempPath.empty() && file.handle.close() &&
                  ReplaceFile(file.tempPath, target);
    if (!placed) {
        DiscardPendingFile(file);
        return false;
    }
    file.tempPath.clear();
    file.attributesSet = false;
    AtStep(steps::kFilePlaced, target);
    return true;
}

// Through the open handle (FileBasicInfo, times left as they are).
bool SetAttributesThrough(win::HANDLE file, win::DWORD attributes) {
    ::FILE_BASIC_INFO info{};
    info.FileAttributes = SystemAttributeWord(attributes);
    return ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != 0;
}

// Before the file has its name; the hidden attribute of the pending name goes with it, as
// the entry's word says.
bool SetAttributesOf(PendingFile& file, win::DWORD attributes, const std::string&) {
    if (!SetAttributesThrough(file.handle.get(), attributes)) return false;
    file.attributesSet = true;
    return true;
}

Handle OpenToCompareIn(const Folder& folder, const std::string& name, std::uint64_t size) {
    // The folders on the way are held, so the path still leads where they were opened; a
    // reparse point is opened itself and then refused as no plain file.
    Handle file{::CreateFileW(
        WidePath(folder.path + name).c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    ::BY_HANDLE_FILE_INFORMATION info{};
    if (!file || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) ||
        ((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow) != size)
        return Handle{};
    return file;
}

} // namespace host
