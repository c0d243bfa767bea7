#pragma once
// The values of the user interface: one process-wide plain record.
#include "platform/toolkit.h"

#include <string>
#include <vector>

namespace ui {

// The last event a loop read. The main loop and the password dialog's nested loops
// write it; the main loop's end test reads it after a handler returns. PumpPendingEvents
// leaves it alone.
struct LoopEvent {
    int kind = 0;
    int window = 0;
    int control = 0;
    int subtype = 0;
};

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

    // Event loop.
    LoopEvent lastEvent;
    int quitRequested = 0; // QuitRequested: set by QuitButton
};

UiState& Ui();

// Hands the choosers their German texts: their own labels, and the messages with which
// they refuse a name the program cannot use or a folder that does not exist. Called
// before every chooser is opened.
void PrepareChoosers();

} // namespace ui
