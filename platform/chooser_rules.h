#pragma once
// What a file or folder chooser hands to the program, whatever draws the chooser.
//
// A chooser works with host paths (UTF-8, "/"); the program names files by program paths
// (UTF-8, "\"). A host name that has no program form never becomes another name and
// never drops out of a choice silently: the whole choice is refused with a message that
// says which name, and the chooser asks again. Every backend runs its choice through
// Judge, so that the rule is the same for the real window and for the tests.
#include "platform/toolkit.h"

#include <string>
#include <string_view>
#include <vector>

namespace chooser {

// The result room of a choice: all chosen program paths together, each with its end byte.
constexpr size_t kResultRoom = 512000;

enum class Outcome {
    Accepted,      // `paths` holds the program paths, in the order given
    Cancelled,     // nothing chosen, or more than the result room holds
    Unnamable,     // a name has no program form (not UTF-8, or a "\" in it)
    MissingFolder, // the folder of a chosen file does not exist
};

struct Verdict {
    Outcome outcome = Outcome::Cancelled;
    std::vector<std::string> paths; // program paths when accepted
    std::string shown;              // the refused name or folder, as far as it can be shown
};

enum class Mode {
    Files,  // chosen files: each one's folder must exist
    Folder, // a chosen folder: taken as it is
};

// Judges the host paths a chooser yields.
Verdict Judge(const std::vector<std::string>& hostPaths, Mode mode);

// The message that tells the user why a choice was refused (empty when it was not).
std::string RefusalMessage(const tk::ChooserTexts& texts, const Verdict& verdict);

// `path` with `suffix` appended when it holds `suffix` nowhere (folders included).
std::string WithSuffix(const std::string& path, const std::string& suffix);

// The save chooser's question before it yields `programPath`: empty when no file of that
// name exists (a folder is not a file to replace), else the question naming the file.
std::string ReplaceQuestion(const tk::ChooserTexts& texts, const std::string& programPath);

// Where a text typed into a chooser leads, as a host path: an absolute path as it is;
// "~" and "~/..." below `home`; anything else below `shownFolder`, the folder the chooser
// shows. "." and ".." steps and doubled "/" are resolved; no trailing "/" remains except
// on "/" itself.
std::string ResolveTyped(std::string_view shownFolder, std::string_view typed,
                         std::string_view home);

} // namespace chooser
