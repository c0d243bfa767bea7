// Folder listings on Windows: FindFirstFileW. A reparse point (a symbolic link or a
// junction) is a link and never followed.
#include "platform/listing.h"

#include "platform/win32/windows_api.h"

#include <algorithm>

namespace host {

namespace {

ItemKind KindOfAttributes(::DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ItemKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ItemKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return ItemKind::Other;
    return ItemKind::File;
}

} // namespace

ItemKind KindOf(const std::string& path, bool followLink) {
    ::DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ItemKind::Missing;
    ItemKind kind = KindOfAttributes(attributes);
    if (kind != ItemKind::Link || !followLink) return kind;
    // What the link leads to: opening it follows it.
    ::HANDLE target = ::CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return ItemKind::Missing;
    ::BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(target, &info);
    ::CloseHandle(target);
    if (!known) return ItemKind::Missing;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? ItemKind::Folder : ItemKind::File;
}

bool ListFolder(const std::string& path, std::vector<FolderItem>& items) {
    items.clear();
    std::string pattern = path;
    if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    ::WIN32_FIND_DATAW found{};
    ::HANDLE search = ::FindFirstFileW(WidePath(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND; // an empty drive root
    do {
        const std::wstring wide = found.cFileName;
        if (wide == L"." || wide == L"..") continue;
        // A name with a lone surrogate in it (NTFS allows one) has no UTF-8 form; it is
        // shown with U+FFFD in its place.
        std::string name;
        const bool unnamable = !FromWide(wide, name);
        if (unnamable) name = ShownFromWide(wide);
        items.push_back(
            {name, unnamable ? ItemKind::Unnamable : KindOfAttributes(found.dwFileAttributes)});
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(items.begin(), items.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
    return true;
}

bool LastWriteTime(const std::string& path, win::FILETIME& out) {
    ::HANDLE file = ::CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::FILETIME written{};
    const bool known = ::GetFileTime(file, nullptr, nullptr, &written);
    ::CloseHandle(file);
    if (!known) return false;
    out.dwLowDateTime = written.dwLowDateTime;
    out.dwHighDateTime = written.dwHighDateTime;
    return true;
}

} // namespace host
