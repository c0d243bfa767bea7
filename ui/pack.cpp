#include "ui/pack.h"

#include "archive/archive.h"
#include "archive/pack_items.h"
#include "platform/listing.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/toolkit.h"
#include "ui/controls.h"
#include "ui/event_loop.h"
#include "ui/progress.h"
#include "ui/texts.h"
#include "ui/ui_state.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ui {

namespace {

// A selected file by its name, a selected folder (kept with a final "\") by its name and
// that separator, so that "Fotos/" is seen to be a folder.
std::string ShownName(const std::string& path) {
    if (path.empty() || path.back() != '\\') return paths::FilePart(path);
    const std::string name = paths::FilePart(path.substr(0, path.size() - 1));
    return name.empty() ? path : name + '\\';
}

// What SourceField shows for the files the next pack takes: one file or folder by its full
// path; several by their names, or, when those do not fit the field, by their count and
// the first names. Nothing for none.
std::string SelectionText(const std::vector<std::string>& files) {
    if (files.size() <= 1) return files.empty() ? std::string() : files.front();
    // About as many characters as the field shows in BoldFont without scrolling.
    constexpr size_t kFits = 38;
    std::string names;
    for (const auto& file : files)
        names += (names.empty() ? "" : texts::NameSeparator) + ShownName(file);
    if (names.size() <= kFits) return names;
    std::string shown = std::to_string(files.size()) + texts::FilesCount;
    const size_t start = shown.size();
    for (const auto& file : files) {
        std::string name = ShownName(file);
        if (shown.size() > start && shown.size() + name.size() > kFits) break;
        shown += (shown.size() > start ? texts::NameSeparator : "") + name;
    }
    return shown + texts::Ellipsis;
}

void ShowSelection() {
    tk::SetText(SourceField, SelectionText(Ui().selectedFiles));
}

} // namespace

// SourceField shows the selection and nothing else: a text typed into it is replaced by
// the selection again (the replacement's own report then finds them equal).
void PackSourceFieldReported() {
    const std::string shown = SelectionText(Ui().selectedFiles);
    if (tk::GetText(SourceField) != shown) tk::SetText(SourceField, shown);
}

void PackChooseFiles() {
    PrepareChoosers();
    // Every path the chooser yields is appended, the first to the last, so that choices
    // from several folders add up; a path chosen again is there already (the archive
    // holds each name once). A cancel yields nothing and changes nothing.
    std::string path = tk::OpenFileRequester(texts::ChooseFilesTitle, Ui().defaultFolder,
                                             texts::AllFilesFilter, 0, true);
    if (path.empty()) return;
    std::vector<std::string>& selected = Ui().selectedFiles;
    while (!path.empty()) {
        if (std::find(selected.begin(), selected.end(), path) == selected.end())
            selected.push_back(path);
        path = tk::NextSelectedFile();
    }
    ShowSelection();
}

void PackTakePaths(const std::vector<std::string>& paths) {
    std::vector<std::string>& selected = Ui().selectedFiles;
    for (std::string path : paths) {
        // A folder is kept with a final "\": the pack takes everything below it.
        if (host::KindOf(path, true) == host::ItemKind::Folder && !path.empty() &&
            path.back() != '\\')
            path += '\\';
        if (std::find(selected.begin(), selected.end(), path) == selected.end())
            selected.push_back(path);
    }
    ShowSelection();
}

void PackArchiveFieldReported() {
    Ui().packArchivePath = tk::GetText(ArchiveField);
}

void PackChooseArchive() {
    if (tk::GetState(ZipCheckBox) != 1) {
        tk::ErrorMessage(texts::Caption, texts::NoOutputFormat);
        return;
    }
    PrepareChoosers();
    std::string& path = Ui().packArchivePath;
    // The chooser completes a name without ".zip" anywhere (folders included) before it
    // asks whether to replace the file; a cancel gives ".zip" alone.
    path = tk::SaveFileRequester(texts::ChooseArchiveTitle, Ui().defaultFolder, texts::ZipFilter, 0,
                                 texts::ZipSuffix);
    if (path.empty()) path = texts::ZipSuffix;
    tk::SetText(ArchiveField, path);
}

void PackFormatReported() {
    Ui().formatChosen = tk::GetState(ZipCheckBox);
}

namespace {

// Files the engine refused tell the user which ones are missing from the archive, so a
// backup is never believed whole when it is not.
std::string FilesNotPackedMessage(const std::vector<std::string>& refused) {
    std::string text = texts::ErrorPrefix + std::to_string(refused.size()) +
                       (refused.size() == 1 ? texts::OneFileNotPacked : texts::FilesNotPacked);
    constexpr size_t kShown = 10;
    // Each path in the form the fields show it.
    for (size_t i = 0; i < refused.size() && i < kShown; ++i)
        text += "\n" + text::ShownPath(refused[i]);
    if (refused.size() > kShown) text += "\n...";
    return text;
}

} // namespace

void PackRun() {
    auto& ui = Ui();
    if (ui.formatChosen == 0) {
        tk::ErrorMessage(texts::Caption, texts::FormatNotChosen);
        return;
    }
    // Only the password set through "Passwort" encrypts a pack.
    ArchiveSetPassword(ui.packPassword);
    // An archive that cannot be made is reported at once: adding files to nothing would
    // end with the beep that otherwise means the archive is complete.
    if (ArchiveCreate(ui.packArchivePath, 0) == 0) {
        tk::ErrorMessage(texts::Caption, texts::ArchiveCannotBeCreated);
        return;
    }
    ArchiveSetCompressProgress(OnCompressProgress);
    // The list cannot change while the files are added (every event is dropped meanwhile),
    // but the plan is made from it once, before the first file. A chosen file is named by
    // its file part; a folder brings everything below it, named from the folder on. The
    // total counts files; folder entries add no step.
    const archive::PackPlan plan = archive::PlanPack(ui.selectedFiles);
    tk::SetProgressMaximum(TotalProgressBar, plan.files);
    std::vector<std::string> refused = plan.skipped;
    int counter = 0, added = 0;
    for (const auto& item : plan.items) {
        if (item.folder) {
            if (ArchiveAddFolder(item.path, item.entryName) != ARCHIVE_OK)
                refused.push_back(item.path + '\\');
            else
                ++added;
            continue;
        }
        ++counter;
        if (ArchiveAddFileAs(item.path, item.entryName) != ARCHIVE_OK)
            refused.push_back(item.path);
        else
            ++added;
        tk::SetProgress(TotalProgressBar, counter);
    }
    // A pack that could add nothing of what was chosen leaves no archive behind: an empty
    // one would look like a result. The user is told which files, and that none was made,
    // or, when the archive itself failed, that.
    if (added == 0 && !refused.empty()) {
        tk::ErrorMessage(texts::Caption,
                         ArchiveAbandon() != ARCHIVE_OK
                             ? std::string(texts::ArchiveNotWritten)
                             : FilesNotPackedMessage(refused) + "\n\n" + texts::NoArchiveMade);
        tk::SetProgress(TotalProgressBar, 0);
        tk::SetProgress(FileProgressBar, 0);
        return;
    }
    ArchiveClose(std::string());
    // A failed archive was not written at all (an existing one keeps its bytes), so that
    // is the one thing to tell, and the selection stays for another try. A written archive
    // is done with its selection: the next one holds only what is chosen for it.
    if (ArchiveLastCloseResult() != ARCHIVE_OK) {
        tk::ErrorMessage(texts::Caption, texts::ArchiveNotWritten);
    } else {
        ui.selectedFiles.clear();
        ShowSelection();
        if (refused.empty())
            tk::Beep();
        else
            tk::ErrorMessage(texts::Caption, FilesNotPackedMessage(refused));
    }
    tk::SetProgress(TotalProgressBar, 0);
    tk::SetProgress(FileProgressBar, 0);
}

int OnCompressProgress(const std::string& fileName, float percent) {
    tk::SetProgress(FileProgressBar, ProgressPosition(percent));
    std::string part = paths::FilePart(fileName);
    if (part.size() >= 16) part = part.substr(0, 12) + texts::Ellipsis;
    tk::SetText(CurrentFileLabel, texts::FilePrefix + part);
    PumpPendingEvents();
    return 0;
}

} // namespace ui
