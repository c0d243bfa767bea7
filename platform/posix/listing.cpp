// Folder listings on POSIX: readdir, with lstat for what each name is, so a link is seen
// as a link and never followed.
#include "platform/listing.h"

#include "platform/text.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace host {

namespace {

// FIFOs, sockets and devices all come out as Other.
ItemKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return ItemKind::File;
    if (S_ISDIR(mode)) return ItemKind::Folder;
    if (S_ISLNK(mode)) return ItemKind::Link;
    return ItemKind::Other;
}

} // namespace

// With followLink a link reports the kind of what it names. Any failure of stat or lstat gives
// Missing, not only a missing name.
ItemKind KindOf(const std::string& path, bool followLink) {
    const std::string host = text::ToHostPath(path);
    struct stat st {};
    if ((followLink ? stat(host.c_str(), &st) : lstat(host.c_str(), &st)) != 0)
        return ItemKind::Missing;
    return KindOfMode(st.st_mode);
}

bool ListFolder(const std::string& path, std::vector<FolderItem>& items) {
    items.clear();
    std::string host = text::ToHostPath(path);
    // The trailing slash lets host + name form each item's path.
    if (host.empty() || host.back() != '/') host += '/';
    DIR* folder = opendir(host.c_str());
    if (!folder) return false;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderItem item;
        // A name the program's path form cannot hold, or one containing '/', is kept only in its
        // shown form and marked Unnamable; it is never looked up.
        if (!text::ToProgramPath(name, item.name) || name.find('/') != std::string::npos) {
            item.name = text::ShownUtf8(name);
            item.kind = ItemKind::Unnamable;
        } else {
            struct stat st {};
            // A name that cannot be looked up, for example because it was removed after readdir
            // returned it, is listed as Missing.
            item.kind =
                lstat((host + name).c_str(), &st) == 0 ? KindOfMode(st.st_mode) : ItemKind::Missing;
        }
        items.push_back(std::move(item));
    }
    closedir(folder);
    // readdir gives no fixed order, so items are sorted by name, byte by byte.
    std::sort(items.begin(), items.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
    return true;
}

bool LastWriteTime(const std::string& path, win::FILETIME& out) {
    struct stat st {};
    if (stat(text::ToHostPath(path).c_str(), &st) != 0) return false;
    // 100-nanosecond ticks since 1601-01-01 UTC.
    constexpr long long kUnixEpochTicks = 116444736000000000LL;
    // Seconds become 100-nanosecond ticks and nanoseconds are cut to whole ticks. For example, an
    // mtime of 0 s and 250 ns gives 116444736000000000 + 2.
    const auto ticks = static_cast<unsigned long long>(
        kUnixEpochTicks + static_cast<long long>(st.st_mtim.tv_sec) * 10000000LL +
        st.st_mtim.tv_nsec / 100);
    // The 64-bit count is split into the two 32-bit halves FILETIME holds.
    out.dwLowDateTime = static_cast<win::DWORD>(ticks & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<win::DWORD>(ticks >> 32);
    return true;
}

} // namespace host
