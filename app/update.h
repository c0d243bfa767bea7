#pragma once
// The update check at start-up and the replacement of the running program by a newer one.
#include "platform/held_program.h"

#include <cstdint>
#include <string>

// The number syntax of the version text: blanks and tabs, a sign, "$" hex, "%" binary or
// decimal digits; wraps modulo 2^64.
std::int64_t TextToInt64(const std::string& text);

// Asks the update server for the current version and installs a newer one; returns, or
// ends the process once the installed copy has been started.
void RunUpdateCheck();

// The parts RunUpdateCheck is made of, each usable on its own.
namespace update {

// The names an update to `versionText` uses: the download, its versioned name in the
// same folder, and the installed copy beside `programFile`.
struct UpdateFiles {
    std::string download;  // appData + "\Zelvanto.exe"
    std::string versioned; // appData + "\Zelvanto" + versionText + ".exe"
    std::string installed; // folder of programFile + "Zelvanto" + versionText + ".exe"
};
UpdateFiles FilesFor(const std::string& appData, const std::string& programFile,
                     const std::string& versionText);

enum class Outcome {
    FirstStart, // no settings file: created with the own version, no comparison made
    NoUpdate,   // the server's version is not greater than the own one
    Refused,    // a newer version was offered, but a step of its installation failed
    Installed,  // the newer copy is installed and its version recorded
};

struct CheckResult {
    Outcome outcome = Outcome::NoUpdate;
    std::string versionText;
    std::int64_t remoteVersion = 0;
    std::string installed; // the installed copy (Outcome::Installed)
    // The installed copy, held since its check (Outcome::Installed): what is started.
    host::HeldProgram held;
};

// Everything of the check but the hand-over: reads or creates "settings.prefs" in the
// current folder, fetches the version text into "update.txt", and installs a newer
// version beside `programFile` with the download going through `appData`. "update.txt"
// is deleted unless the outcome is Installed. On every outcome but FirstStart and
// Installed the settings file stays open, unchanged.
CheckResult CheckForUpdate(const std::string& appData, const std::string& programFile);

// Starts the held installed copy with "/update" and the quoted `programFile`; true when
// it was started.
bool StartInstalledCopy(CheckResult& installed, const std::string& programFile);

// StartInstalledCopy, then shuts the program down and ends the process with exit code 0.
// Returns only when the copy could not be started, having removed it.
void HandOver(CheckResult& installed, const std::string& programFile);

// The hand-over's removal of the replaced copy, for the copy running as `programFile`:
// `replaced` is removed only when it can be what a hand-over means, an older copy of this
// program beside this one. Its name says so first, without touching the file system: the
// folder part is `programFile`'s, byte for byte; the file name is "Zelvanto" + a text
// IsFileNamePart takes + ".exe"; it is not `programFile` itself; and it is no network
// (two separators at its start) or device path ("\\.\", "\\?\", "\??\"; no "?" or "*"
// anywhere, no ":" but the drive's). Then the file itself, through one hold: a program for this
// machine. Anything else stays. True when the file was removed.
bool IsReplacedCopyName(const std::string& replaced, const std::string& programFile);
bool RemoveReplacedCopy(const std::string& replaced, const std::string& programFile);

// Whether the version text can be part of a Windows file name as "Zelvanto" + text +
// ".exe": none of < > : " / \ | ? *, no control byte, and the name no longer than 255.
bool IsFileNamePart(const std::string& versionText);

} // namespace update
