#pragma once
// The unpack workflow's handlers, called by the main loop for the "Entpacken" page.
#include <string>

namespace ui {

void UnpackArchiveFieldReported();     // UnpackArchiveField: UnpackArchivePath := its text
void UnpackChooseArchive();            // UnpackBrowseButton: archive choice
void UnpackDestinationFieldReported(); // DestinationField: DestinationFolder := its text
void UnpackChooseDestination();        // DestinationBrowseButton: folder choice
void UnpackRun();                      // UnpackButton: unpack

// True for a file whose name ends in ".zip" (as "Entpacken" requires) and which opens as a
// zip archive.
bool IsZipArchive(const std::string& path);
// The folder proposed for unpacking an archive: beside it, named like it without ".zip";
// when that name is taken, " (2)", " (3)", ... is added. Ends in "\".
std::string ProposedDestination(const std::string& archivePath);
// An archive handed over by a drop or at start: the archive field shows it and the
// destination field proposes the folder beside it.
void UnpackTakeArchive(const std::string& archivePath);

// The progress callback registered for extraction; always returns 0.
int OnExtractProgress(const std::string& fileName, float percent);

} // namespace ui
