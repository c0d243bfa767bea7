#pragma once
// Files and folders handed to the window from outside rather than chosen in it: dropped on
// it, or named on the command line ("open with" in a file manager).
#include <string>
#include <vector>

namespace ui {

// A drop on MainWindow, its paths from the event just read. On "Packen" everything dropped
// joins the selection; on "Entpacken" exactly one zip archive fills the archive field
// (and proposes a destination), anything else is refused with a message.
void DropReceived();

// The files named at start (program paths, full). One zip archive opens "Entpacken" with
// the archive and a proposed destination; anything else is taken on "Packen". Paths where
// nothing exists are named in one message, the rest is taken all the same.
void OpenNamedFiles(const std::vector<std::string>& paths);

} // namespace ui
