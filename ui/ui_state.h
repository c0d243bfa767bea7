#pragma once
// The values of the user interface: one process-wide plain record.
#include "platform/toolkit.h"

#include <string>
#include <vector>

namespace ui {

struct UiState {
    // Fixed at start-up.
    std::string defaultFolder;   // DefaultFolder: Homedrive "\" Homepath "\Desktop"
    tk::FontId boldFont = 0;     // BoldFont; 0 when it could not be had
    tk::ImageId bannerImage = 0; // 0 when the picture could not be decoded
    tk::ImageId browseImage = 0;

    // Pack workflow.
    // SelectedFiles: what the next pack takes, all of it shown in SourceField. Each choice
    // appends to it; a completed pack empties it.
    std::vector<std::string> selectedFiles;
    std::string packArchivePath; // PackArchivePath
    int formatChosen = 0;        // FormatChosen: ZipCheckBox's last reported state
    // The password set through "Passwort" (empty: none). It alone encrypts packs; a
    // password typed for an unpack serves that unpack only.
    std::string packPassword;

    // Unpack workflow: the values follow the fields' reports, and "Entpacken" takes the
    // fields' texts themselves.
    std::string unpackArchivePath; // UnpackArchivePath
    std::string destinationFolder; // DestinationFolder
};

UiState& Ui();

// Hands the choosers their German texts: their own labels, and the messages with which
// they refuse a name the program cannot use or a folder that does not exist. Called
// before every chooser is opened.
void PrepareChoosers();

} // namespace ui
