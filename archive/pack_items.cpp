#include "archive/pack_items.h"

#include "platform/listing.h"
#include "platform/paths.h"

namespace archive {

namespace {

void AddFolderTree(const std::string& folder, const std::string& entryName, PackPlan& plan) {
    std::vector<host::FolderItem> items;
    if (!host::ListFolder(folder, items)) {
        plan.skipped.push_back(folder);
        return;
    }
    const std::string prefix = entryName.empty() ? std::string() : entryName + '\\';
    bool holdsAnything = false;
    for (const auto& item : items) {
        const std::string path = folder + '\\' + item.name;
        switch (item.kind) {
        case host::ItemKind::File:
            plan.items.push_back({false, path, prefix + item.name});
            ++plan.files;
            holdsAnything = true;
            break;
        case host::ItemKind::Folder:
            AddFolderTree(path, prefix + item.name, plan);
            holdsAnything = true;
            break;
        case host::ItemKind::Missing: // went while it was listed
            break;
        default:
            plan.skipped.push_back(path);
        }
    }
    // A folder whose contents leave no entry (none, or only what is skipped) still comes
    // back when the archive is unpacked. The folder at a drive's root has no name of its own.
    if (!holdsAnything && !entryName.empty()) plan.items.push_back({true, folder, entryName});
}

} // namespace

PackPlan PlanPack(const std::vector<std::string>& selection) {
    PackPlan plan;
    for (std::string path : selection) {
        const bool marked = !path.empty() && path.back() == '\\';
        if (marked || host::KindOf(path, true) == host::ItemKind::Folder) {
            while (path.size() > 1 && path.back() == '\\' && path[path.size() - 2] != ':')
                path.pop_back();
            std::string base = paths::FilePart(path);
            if (!path.empty() && path.back() == '\\') path.pop_back(); // "C:\" -> "C:"
            AddFolderTree(path, base, plan);
        } else {
            plan.items.push_back({false, path, paths::FilePart(path)});
            ++plan.files;
        }
    }
    return plan;
}

} // namespace archive
