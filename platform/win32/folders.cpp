// Folder creation on Windows, CreateDirectoryA one component at a time, and what stands at
// a target. A link is a reparse point (a symbolic link or a junction); one inside the
// folders made below a base is in the way, as following it could leave the base.
#include "platform/folders.h"

#include "platform/win32/windows_api.h"

namespace {

// Makes one folder unless a folder (or a link to one) is already there.
bool MakeOneFolder(const std::string& path) {
    if (::CreateDirectoryA(path.c_str(), nullptr)) return true;
    ::DWORD attributes = ::GetFileAttributesA(path.c_str());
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

FolderResult MakeFoldersBelow(const std::string& base, const std::string& relative) {
    size_t last = relative.find_last_of('\\');
    if (last == std::string::npos) return FolderResult::Ok;
    for (size_t i = 0; i <= last; ++i) {
        if (relative[i] != '\\' || i == 0 || relative[i - 1] == '\\') continue;
        std::string path = base + relative.substr(0, i);
        ::DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!::CreateDirectoryA(path.c_str(), nullptr) &&
                ::GetLastError() != ERROR_ALREADY_EXISTS)
                return FolderResult::Failed;
            attributes = ::GetFileAttributesA(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) return FolderResult::Failed;
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FolderResult::LinkInTheWay;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderResult::Failed;
    }
    return FolderResult::Ok;
}

TargetKind InspectTarget(const std::string& path) {
    ::DWORD attributes = ::GetFileAttributesA(path.c_str());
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

} // namespace host
