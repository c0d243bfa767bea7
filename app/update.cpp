// The update check: compare the server's version with the own one and, when the server's
// is greater, install that version beside the running program and hand over to it. What
// is started is exactly the file this run downloaded and checked; when anything fails,
// nothing is recorded or started and start-up goes on to the window.
#include "app/update.h"

#include "app/built_in.h"
#include "app/download.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/signature.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/win.h"

#include <algorithm>
#include <cstdio>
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

// Whether the held file is what may be installed and started as version `version`.
bool IsInstallable(const host::HeldProgram& program, std::int64_t version) {
    return host::IsProgramForThisMachine(program) &&
           IsSignedFor(program.handle.get(), version, UpdatePublicKey());
}

// Removes `file` and reports the failed step.
bool Discard(const std::string& file) {
    win::DeleteFileA(file.c_str());
    return false;
}

// The folder part with its trailing separator; empty when there is none.
std::string FolderOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A path the system would read as a network share, a device or a stream.
bool IsNetworkOrDevicePath(const std::string& path) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return true;
    // A "?" or "*" is no part of a file's name; it marks the system's own namespaces.
    if (path.find_first_of("?*") != std::string::npos) return true;
    size_t colon = path.find(':');
    return colon != std::string::npos && (colon != 1 || path.find(':', 2) != std::string::npos);
}

// Where the program file is downloaded: AppDataFolder's "Zelvanto.exe", unless that is
// the running program itself, which the download must never replace (a refused offer
// would then remove it too). Then a fresh name beside it, one that names nothing yet; the
// empty text, which no download can go to, when none is found.
std::string DownloadTarget(const UpdateFiles& files, const std::string& programFile) {
    if (!host::SameFile(files.download, programFile)) return files.download;
    const std::string folder = FolderOf(files.download);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[4];
        host::RandomBytes(random, sizeof random);
        char name[32];
        std::snprintf(name, sizeof name, "Zelvanto-%02x%02x%02x%02x.exe", random[0], random[1],
                      random[2], random[3]);
        std::string target = folder + name;
        if (win::GetFileAttributesA(target.c_str()) == win::INVALID_FILE_ATTRIBUTES) return target;
    }
    return {};
}

// The steps of the installation up to recording the new version. The program file comes
// over plain HTTP, so it has to prove itself: it must be a program for this machine and
// carry a signature trailer, made with the key built into this program, for exactly the
// version the server announced (app/signature.h); a build without a key installs nothing.
// Each step must succeed: the download, that check, the rename, the copy into the
// program's folder, and the same check of the installed copy itself, held open from that
// check until it is started (platform/held_program.h), so that a file put under its name
// meanwhile is never what runs. So a broken or hostile server, files left over from an
// earlier attempt, or someone who may write the program's folder can neither replace the
// program with something unchecked nor keep it from opening.
// On success `installed` holds the installed copy, checked through that hold. False when
// one of the steps failed, with nothing of this run left in place.
bool InstallFiles(const UpdateFiles& files, const std::string& programFile,
                  std::int64_t remoteVersion, host::HeldProgram& installed) {
    if (UpdatePublicKey().empty()) return false; // nothing could ever pass the check
    const std::string download = DownloadTarget(files, programFile);
    // A body longer than a signed program may be is refused as it arrives.
    DownloadLimits limits = ProgramDownloadLimits();
    limits.maxBodyBytes = std::min<std::uint64_t>(limits.maxBodyBytes, kMaxSignedFileSize);
    if (!DownloadToFile(ProgramUrl(), download, limits)) return false;
    // Held for its check alone, and let go before it may have to be removed.
    bool good = IsInstallable(host::HoldProgram(download), remoteVersion);
    if (!good) return Discard(download);
    // A file already at the versioned name (left by an attempt that was cut short, or
    // planted) is no download of this run: the checked download replaces it, so that
    // neither it is installed nor it blocks every later update.
    if (!host::ReplaceFile(download, files.versioned)) return Discard(download);
    // A program run from the appdata folder itself is installed under the versioned name:
    // the checked download is in place already (Windows refuses to copy a file onto
    // itself).
    const bool inPlace = files.versioned == files.installed;
    bool copied = inPlace || win::CopyFileA(files.versioned.c_str(), files.installed.c_str(), 0);
    if (!inPlace) win::DeleteFileA(files.versioned.c_str());
    if (!copied) return false;
    // Checked once more where it is started from, and held from that check on.
    installed = host::HoldProgram(files.installed);
    if (!IsInstallable(installed, remoteVersion)) {
        installed = {};
        return Discard(files.installed);
    }
    // Someone who may write the folder may have put another file under the name since the
    // copy: that file is theirs, and this update ends without it.
    if (!host::StillNamed(installed)) {
        installed = {};
        return false;
    }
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

bool IsReplacedCopyName(const std::string& replaced, const std::string& programFile) {
    if (replaced.empty()) return false;
    if (IsNetworkOrDevicePath(replaced) || IsNetworkOrDevicePath(programFile)) return false;
    // Both hosts read "/" and "\\" alike as separators.
    auto sameSeparators = [](std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    };
    const std::string folder = FolderOf(replaced);
    if (folder.empty() || sameSeparators(folder) != sameSeparators(FolderOf(programFile)))
        return false;
    const std::string name = replaced.substr(folder.size());
    if (name == programFile.substr(FolderOf(programFile).size())) return false; // itself
    const std::string_view prefix = "Zelvanto", suffix = ".exe";
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    return IsFileNamePart(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
}

bool RemoveReplacedCopy(const std::string& replaced, const std::string& programFile) {
    if (!IsReplacedCopyName(replaced, programFile)) return false;
    host::HeldProgram copy = host::HoldProgram(replaced, true);
    return host::IsProgramForThisMachine(copy) && host::RemoveHeldProgram(copy);
}

UpdateFiles FilesFor(const std::string& appData, const std::string& programFile,
                     const std::string& versionText) {
    return {appData + "\\Zelvanto.exe", appData + "\\Zelvanto" + versionText + ".exe",
            FolderOf(programFile) + "Zelvanto" + versionText + ".exe"};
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
        if (IsFileNamePart(result.versionText) &&
            InstallFiles(files, programFile, result.remoteVersion, result.held)) {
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

bool StartInstalledCopy(CheckResult& installed, const std::string& programFile) {
    // The new copy waits 500 ms and then deletes this one's file.
    return host::StartHeldProgram(installed.held, "/update \"" + programFile + "\"");
}

void HandOver(CheckResult& installed, const std::string& programFile) {
    if (StartInstalledCopy(installed, programFile)) {
        ProgramShutdown();
        std::exit(0);
    }
    // Not started: this run's copy goes again, and start-up goes on to the window.
    win::DeleteFileA(installed.installed.c_str());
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
    if (result.outcome == update::Outcome::Installed) update::HandOver(result, programFile);
}
