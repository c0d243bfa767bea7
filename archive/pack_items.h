#pragma once
// What a pack adds for a selection of files and folders: every file below a folder, named
// relative to the folder's parent ("Fotos\2024\Strand.jpg" for the folder "...\Fotos"),
// and a folder entry for each folder that would otherwise leave no trace (an empty one).
// Links inside a folder are not followed and not stored: they are listed as skipped, so
// the user learns that the archive does not hold them. Paths are program paths ("\").
#include <string>
#include <vector>

namespace archive {

struct PackItem {
    bool folder = false;   // a folder entry (no data)
    std::string path;      // on disk
    std::string entryName; // relative, "\" between its parts
};

struct PackPlan {
    std::vector<PackItem> items; // in the order they go into the archive
    int files = 0;               // items that are files
    // Below a folder: links, FIFOs and devices, names the program has no form for, and
    // folders that cannot be read. Never added, in the order met.
    std::vector<std::string> skipped;
};

// A selected path ending in "\" is a folder; so is any other path that names a folder
// (a link named there is the user's own choice and is followed). Every other path is one
// file named by its file part, as a chosen file is.
PackPlan PlanPack(const std::vector<std::string>& selection);

} // namespace archive
