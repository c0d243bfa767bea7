/*
 * Keeps the single UiState record that every handler reads and writes, and hands the toolkit's
 * file choosers their German labels and refusal messages, filled from the texts header.
 */
#include "ui/ui_state.h"

#include "ui/texts.h"

namespace ui {

UiState& Ui() {
    // A function-local static is built on the first call, so every later call returns that same
    // object, and the main loop, the nested dialog loops and the handlers share one record.
    static UiState state;
    return state;
}

void PrepareChoosers() {
    tk::ChooserTexts t;
    t.caption = texts::Caption;
    t.unnamableBefore = texts::UnnamableBefore;
    t.unnamableAfter = texts::UnnamableAfter;
    t.missingFolderBefore = texts::MissingFolderBefore;
    t.missingFolderAfter = texts::MissingFolderAfter;
    t.fileType = texts::ChooserFileType;
    t.fileName = texts::ChooserFileName;
    t.cancel = texts::ChooserCancel;
    t.preview = texts::ChooserPreview;
    t.showHidden = texts::ChooserShowHidden;
    t.favorites = texts::ChooserFavorites;
    t.addFavorite = texts::ChooserAddFavorite;
    t.manageFavorites = texts::ChooserManageFavorites;
    t.fileSystems = texts::ChooserFileSystems;
    t.newFolder = texts::ChooserNewFolder;
    t.newFolderTooltip = texts::ChooserNewFolderTooltip;
    t.customFilter = texts::ChooserCustomFilter;
    t.existingFile = texts::ChooserExistingFile;
    t.allFiles = texts::ChooserAllFiles;
    t.folderName = texts::ChooserFolderName;
    t.ok = texts::ChooserOk;
    t.save = texts::ChooserSave;
    t.replaceBefore = texts::ReplaceBefore;
    t.replaceAfter = texts::ReplaceAfter;
    t.yes = texts::ChooserYes;
    t.no = texts::ChooserNo;
    // The toolkit gets the texts only here, in one call; a ChooserTexts member not set above keeps
    // its initial value.
    tk::SetChooserTexts(t);
}

} // namespace ui
