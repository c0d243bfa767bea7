/*
 * Turns paths handed in from outside into the pack selection or the unpack archive. A drop is
 * routed by the active tab, and files named at start by whether they are a single zip archive. A
 * drop reads its paths, and the names that could not be held, from the toolkit's last drop. Each
 * refusal is shown as one error message.
 */
#include "ui/handed_files.h"

#include "platform/listing.h"
#include "platform/text.h"
#include "platform/toolkit.h"
#include "ui/controls.h"
#include "ui/pack.h"
#include "ui/texts.h"
#include "ui/unpack.h"

namespace ui {

namespace {

// Why a drop on "Entpacken" cannot be taken; empty when it can.
std::string DropRefusal(const std::vector<std::string>& paths) {
    // The checks run in this order, so two dropped archives are refused as "one archive" before
    // either is checked for being a folder or a zip.
    if (paths.size() != 1) return texts::DropOneArchive;
    if (host::KindOf(paths.front(), true) == host::ItemKind::Folder)
        return texts::DropFolderRefused;
    if (!IsZipArchive(paths.front()))
        return std::string(texts::DropNotAnArchive) + "\n" + text::ShownPath(paths.front());
    return {};
}

} // namespace

void DropReceived() {
    const std::vector<std::string> paths = tk::DroppedPaths();
    const std::vector<std::string> unnamable = tk::DroppedUnnamable();
    // A name the program cannot hold is told, never silently left out; the choosers' text
    // says why.
    const std::string unnamableMessage =
        unnamable.empty() ? std::string()
                          : texts::UnnamableBefore + unnamable.front() + texts::UnnamableAfter;
    if (tk::SelectedTab(TabPanel) != UnpackPage) {
        if (!unnamableMessage.empty()) tk::ErrorMessage(texts::Caption, unnamableMessage);
        if (!paths.empty()) PackTakePaths(paths);
        return;
    }
    // Unnamable names count as items too: one good path plus one unnamable name makes two, so
    // DropOneArchive is shown rather than the unnamable message.
    const std::string refusal = paths.size() + unnamable.size() != 1 ? texts::DropOneArchive
                                : !unnamable.empty()                 ? unnamableMessage
                                                                     : DropRefusal(paths);
    if (!refusal.empty()) {
        tk::ErrorMessage(texts::Caption, refusal);
        return;
    }
    UnpackTakeArchive(paths.front());
}

void OpenNamedFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> present, missing;
    for (const auto& path : paths)
        (host::KindOf(path, true) == host::ItemKind::Missing ? missing : present).push_back(path);
    if (!missing.empty()) {
        std::string message = missing.size() == 1 ? texts::OneFileMissing : texts::FilesMissing;
        for (const auto& path : missing)
            message += "\n" + text::ShownPath(path);
        tk::ErrorMessage(texts::Caption, message);
    }
    if (present.size() == 1 && IsZipArchive(present.front())) {
        tk::SelectTab(TabPanel, UnpackPage);
        UnpackTakeArchive(present.front());
    } else if (!present.empty()) {
        PackTakePaths(present);
    }
}

} // namespace ui
