#include "ui/unpack.h"

#include "archive/archive.h"
#include "platform/files.h"
#include "platform/listing.h"
#include "platform/text.h"
#include "platform/toolkit.h"
#include "ui/controls.h"
#include "ui/event_loop.h"
#include "ui/password_dialog.h"
#include "ui/progress.h"
#include "ui/texts.h"
#include "ui/ui_state.h"

#include <string>

namespace ui {

void UnpackArchiveFieldReported() {
    Ui().unpackArchivePath = tk::GetText(UnpackArchiveField);
}

void UnpackChooseArchive() {
    PrepareChoosers();
    auto& ui = Ui();
    ui.unpackArchivePath = tk::OpenFileRequester(texts::ChooseUnpackArchiveTitle, ui.defaultFolder,
                                                 texts::ZipFilter, 0, false);
    tk::SetText(UnpackArchiveField, ui.unpackArchivePath);
}

bool IsZipArchive(const std::string& path) {
    if (path.size() < 4 || path.compare(path.size() - 4, 4, texts::ZipSuffix) != 0) return false;
    if (host::KindOf(path, true) != host::ItemKind::File) return false;
    archive::ZipReader reader;
    return reader.Open(path) == archive::ReadOutcome::Ok;
}

std::string ProposedDestination(const std::string& archivePath) {
    const std::string base = archivePath.substr(0, archivePath.size() - 4);
    std::string folder = base;
    for (int number = 2; host::KindOf(folder, false) != host::ItemKind::Missing; ++number)
        folder = base + texts::NumberBefore + std::to_string(number) + texts::NumberAfter;
    return folder + '\\';
}

void UnpackTakeArchive(const std::string& archivePath) {
    auto& ui = Ui();
    ui.unpackArchivePath = archivePath;
    ui.destinationFolder = ProposedDestination(archivePath);
    tk::SetText(UnpackArchiveField, ui.unpackArchivePath);
    tk::SetText(DestinationField, ui.destinationFolder);
}

void UnpackDestinationFieldReported() {
    Ui().destinationFolder = tk::GetText(DestinationField);
}

void UnpackChooseDestination() {
    PrepareChoosers();
    std::string folder = tk::PathRequester(texts::DestinationPrompt, std::string());
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    Ui().destinationFolder = folder;
    tk::SetText(DestinationField, folder);
}

namespace {

// Why entries of the last extraction were not written, one line per reason that occurred,
// after how many they were; empty when every selected entry was written.
std::string EntriesNotWritten(const ArchiveExtractReport& report) {
    const struct {
        int count;
        const char* reason;
    } reasons[] = {
        {report.wrongPassword, texts::ReasonWrongPassword},
        {report.damagedData, texts::ReasonDamagedData},
        {report.unsafeName, texts::ReasonUnsafeName},
        {report.unsupported, texts::ReasonUnsupported},
        {report.cannotCreate, texts::ReasonCannotCreate},
        {int(report.repeatedNames.size()), texts::ReasonRepeatedName},
        {report.missing, texts::ReasonMissing},
    };
    int total = 0, kinds = 0;
    std::string lines;
    for (const auto& r : reasons) {
        if (r.count <= 0) continue;
        total += r.count;
        ++kinds;
        lines += "\n" + std::string(r.reason) + std::to_string(r.count);
    }
    if (total == 0) return {};
    // The repeated names themselves, so the user knows which files to look at.
    constexpr size_t kShown = 10;
    for (size_t i = 0; i < report.repeatedNames.size() && i < kShown; ++i)
        lines += "\n    " + text::ShownPath(report.repeatedNames[i]);
    if (report.repeatedNames.size() > kShown) lines += "\n    ...";
    return std::to_string(total) +
           (total == 1 ? texts::OneEntryNotWritten : texts::EntriesNotWritten) + "\n\n" +
           (kinds == 1 ? texts::ReasonHeading : texts::ReasonsHeading) + lines;
}

// What the user is told after an extraction; empty when every selected entry was written
// from a whole archive. A cut archive is always told of, with how many entries it gave.
std::string ExtractionMessage(const ArchiveExtractReport& report, int extracted) {
    if (!report.opened) return texts::ArchiveCannotBeOpened;
    std::string notWritten = EntriesNotWritten(report);
    if (!report.incomplete)
        return notWritten.empty() ? notWritten : texts::ErrorPrefix + notWritten;
    std::string message = std::string(texts::ArchiveIncomplete) + "\n\n" + texts::EntriesExtracted +
                          std::to_string(extracted);
    return notWritten.empty() ? message : message + "\n\n" + notWritten;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// True when any entry of the open archive is encrypted: archives made by other tools often
// begin with an unencrypted folder entry. An archive without entries has none.
bool AnyEntryEncrypted() {
    ArchiveEntryInfo info;
    for (int r = ArchiveFirstEntry(); r == 0; r = ArchiveNextEntry())
        if (ArchiveGetEntryInfo(info) == 0 && (info.generalPurposeFlag & 1) != 0) return true;
    return false;
}

// The paths "Entpacken" works on, from the fields' texts as they are now (a typed path
// counts even before the field has reported it); false, with the user told, when there is
// nothing to unpack.
bool TakeFields(std::string& archive, std::string& folder) {
    archive = tk::GetText(UnpackArchiveField);
    folder = tk::GetText(DestinationField);
    // ".zip" at the end, compared byte for byte and case-sensitive.
    if (!EndsWith(archive, texts::ZipSuffix)) {
        tk::ErrorMessage(texts::Caption, texts::NotAZipArchive);
        return false;
    }
    if (host::FileSize(archive) < 0) {
        tk::ErrorMessage(texts::Caption, texts::ArchiveMissing);
        return false;
    }
    // An empty destination would be the root of the drive; it is asked for instead.
    if (folder.empty()) {
        tk::ErrorMessage(texts::Caption, texts::DestinationMissing);
        return false;
    }
    if (folder.back() != '\\') folder += '\\';
    return true;
}

} // namespace

void UnpackRun() {
    auto& ui = Ui();
    if (!TakeFields(ui.unpackArchivePath, ui.destinationFolder)) return;
    // An archive that cannot be opened is reported before anything else; no password is
    // asked for an archive that cannot be read.
    if (ArchiveOpenRead(ui.unpackArchivePath) == 0) {
        tk::ErrorMessage(texts::Caption, texts::ArchiveCannotBeOpened);
        return;
    }
    if (AnyEntryEncrypted() && !PasswordDialogForUnpacking()) return;

    ArchiveSetExtractProgress(OnExtractProgress);
    const int extracted =
        ArchiveExtract(ui.unpackArchivePath, texts::AllEntries, ui.destinationFolder, 1);
    // The password typed for this unpack is withdrawn: the engine holds the one set
    // through "Passwort" again (or none).
    ArchiveSetPassword(ui.packPassword);
    std::string failures = ExtractionMessage(ArchiveLastExtractReport(), extracted);
    if (failures.empty())
        tk::Beep();
    else
        tk::ErrorMessage(texts::Caption, failures);
    // Both fields are emptied: the next unpack takes only what they show then.
    tk::SetText(DestinationField, std::string());
    tk::SetText(UnpackArchiveField, std::string());
    tk::SetProgress(UnpackProgressBar, 0);
}

int OnExtractProgress(const std::string&, float percent) {
    tk::SetProgress(UnpackProgressBar, ProgressPosition(percent));
    PumpPendingEvents();
    return 0;
}

} // namespace ui
