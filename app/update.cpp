// The update check: compare the server's version with the own one and, when the server's
// is greater, install that version beside the running program and hand over to it.
//
// What is started is exactly the file this run downloaded and checked. The program file
// comes over plain HTTP, so it has to prove itself: it must be a program for this
// machine and carry a signature trailer, made with the key built into this program, for
// exactly the version the server announced (app/signature.h). A build without a key
// installs nothing. The installation is a chain of steps, each of which must succeed:
// the download, that check, the rename, the copy into the program's folder, and the same
// check of the installed copy itself. When any of them fails, nothing is recorded,
// nothing is started, whatever this run put in place is removed, and start-up goes on to
// the window. So a broken or hostile server, or files left over from an earlier attempt,
// can neither replace the program with something unchecked nor keep it from opening.
#include "app/update.h"

#include "app/built_in.h"
#include "app/download.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/signature.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/win.h"

#include <cstdlib>
#include <string_view>

namespace update {
namespace {

const char* const kSettingsName = "settings.prefs";
const char* const kVersionTextName = "update.txt";
const char* const kVersionKey = "Version";
// The longest file name Windows file systems take; "Zelvanto" + version + ".exe" must fit.
constexpr std::size_t kMaxFileName = 255;

std::string ServerUrl(const char* path) {
    return "http://" + UpdateServerHost() + path;
}
std::string VersionTextUrl() {
    return ServerUrl("/update/version.txt");
}
std::string ProgramUrl() {
    return ServerUrl("/programs/Zelvanto.exe");
}

// Whether `file` is what may be installed and started as version `version`.
bool IsInstallable(const std::string& file, std::int64_t version) {
    return host::IsProgramForThisMachine(file) && IsSignedFor(file, version, UpdatePublicKey());
}

// Removes `file` and reports the failed step.
bool Discard(const std::string& file) {
    win::DeleteFileA(file.c_str());
    return false;
}

// The steps of the installation up to recording the new version; see the top of the
// file. False when one of them failed, with nothing of this run left in place.
bool InstallFiles(const UpdateFiles& files, std::int64_t remoteVersion) {
    if (UpdatePublicKey().empty()) return false; // nothing could ever pass the check
    if (!DownloadToFile(ProgramUrl(), files.download, ProgramDownloadLimits())) return false;
    if (!IsInstallable(files.download, remoteVersion)) return Discard(files.download);
    // A file already at the versioned name (left by an attempt that was cut short, or
    // planted) is no download of this run: the checked download replaces it, so that
    // neither it is installed nor it blocks every later update.
    if (!host::ReplaceFile(files.download, files.versioned)) return Discard(files.download);
    // A program run from the appdata folder itself is installed under the versioned name:
    // the checked download is in place already (Windows refuses to copy a file onto
    // itself).
    const bool inPlace = files.versioned == files.installed;
    bool copied = inPlace || win::CopyFileA(files.versioned.c_str(), files.installed.c_str(), 0);
    if (!inPlace) win::DeleteFileA(files.versioned.c_str());
    if (!copied) return false;
    if (!IsInstallable(files.installed, remoteVersion)) return Discard(files.installed);
    // Opening again closes the settings file held since the check, unchanged.
    OpenSettings(kSettingsName);
    WriteSettingNumber(kVersionKey, double(remoteVersion));
    CloseSettings();
    return true;
}

} // namespace

bool IsFileNamePart(const std::string& versionText) {
    if (std::string("Zelvanto").size() + versionText.size() + 4 > kMaxFileName) return false;
    for (char c : versionText) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
    }
    return true;
}

UpdateFiles FilesFor(const std::string& appData, const std::string& programFile,
                     const std::string& versionText) {
    size_t cut = programFile.find_last_of("\\/");
    std::string programFolder = cut == std::string::npos ? "" : programFile.substr(0, cut + 1);
    return {appData + "\\Zelvanto.exe", appData + "\\Zelvanto" + versionText + ".exe",
            programFolder + "Zelvanto" + versionText + ".exe"};
}

CheckResult CheckForUpdate(const std::string& appData, const std::string& programFile) {
    CheckResult result;
    if (!OpenSettings(kSettingsName)) {
        // First start in this folder: the version text is fetched but not looked at.
        result.outcome = Outcome::FirstStart;
        CreateSettings(kSettingsName);
        DownloadToFile(VersionTextUrl(), kVersionTextName, VersionTextDownloadLimits());
        WriteSettingNumber(kVersionKey, ProgramVersion);
        CloseSettings();
        win::DeleteFileA(kVersionTextName);
        return result;
    }
    // Only whether the settings file exists counts; the version stored in it does not.
    DownloadToFile(VersionTextUrl(), kVersionTextName, VersionTextDownloadLimits());
    result.versionText = host::ReadFirstLine(kVersionTextName);
    result.remoteVersion = TextToInt64(result.versionText);
    if (result.remoteVersion > std::int64_t{ProgramVersion}) {
        UpdateFiles files = FilesFor(appData, programFile, result.versionText);
        // A version text that cannot be part of a file name installs nothing, before
        // anything is fetched.
        if (IsFileNamePart(result.versionText) && InstallFiles(files, result.remoteVersion)) {
            // "update.txt" stays; the next start overwrites it.
            result.outcome = Outcome::Installed;
            result.installed = files.installed;
            return result;
        }
        result.outcome = Outcome::Refused;
    }
    win::DeleteFileA(kVersionTextName);
    return result;
}

void HandOver(const std::string& installed, const std::string& programFile) {
    // The new copy waits 500 ms and then deletes this one's file.
    if (host::LaunchProgram(installed, "/update \"" + programFile + "\"")) {
        ProgramShutdown();
        std::exit(0);
    }
    // Not started: this run's copy goes again, and start-up goes on to the window.
    win::DeleteFileA(installed.c_str());
}

} // namespace update

std::int64_t TextToInt64(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        base = 2;
        ++i;
    }
    // Unsigned arithmetic: wrapping modulo 2^64 is the defined behaviour wanted here.
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            break;
        if (digit >= base) break;
        value = value * base + digit;
    }
    if (negative) value = ~value + 1;
    return static_cast<std::int64_t>(value);
}

void RunUpdateCheck() {
    std::string programFile = host::ProgramFile();
    update::CheckResult result = update::CheckForUpdate(AppDataFolder(), programFile);
    if (result.outcome == update::Outcome::Installed)
        update::HandOver(result.installed, programFile);
}
