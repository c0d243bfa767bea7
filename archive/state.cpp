// The engine's process-wide functions: one state that holds the writer, the reader, the
// password and the callbacks, handed to the engine's value types call by call. The
// results are the integers these functions have always given.
#include "archive/archive.h"

#include "archive/entry_names.h"
#include "platform/win.h"

#include <zlib.h>

ArchiveState& Archive() {
    static ArchiveState state;
    return state;
}

int ArchiveInit() {
    Archive().method = Z_DEFLATED;
    return 0;
}

// Deliberately releases nothing: a writer or reader still open stays as it is (callers
// finish with ArchiveClose before the program ends).
int ArchiveShutdown() {
    return 0;
}

int ArchiveSetPassword(const std::string& password) {
    ArchiveState& s = Archive();
    s.passwordSet = password.empty() ? 0 : 1;
    s.password = password;
    return 0;
}

int ArchiveSetCompressProgress(ProgressCallback callback) {
    Archive().compressProgress = callback;
    return 0;
}

int ArchiveSetExtractProgress(ProgressCallback callback) {
    Archive().extractProgress = callback;
    return 0;
}

std::string& EncodeEntryName(std::string& name) {
    name = EncodeName(name).stored;
    return name;
}

namespace {

// A callback as a sink: none stays none.
archive::ProgressSink Sink(ProgressCallback callback) {
    if (!callback) return nullptr;
    return callback;
}

// The password and callback in force now, for the writer's next step.
void TakeSettings(archive::WriterOptions& options) {
    const ArchiveState& s = Archive();
    options.password = s.passwordSet == 1 ? s.password : std::string();
    options.method = s.method;
    options.progress = Sink(s.compressProgress);
}

} // namespace

std::intptr_t ArchiveCreate(const std::string& path, int appendMode) {
    ArchiveState& s = Archive();
    if (s.writer.IsOpen()) {
        s.writer.Finish();
        s.lastCloseResult = s.writer.code();
    }
    archive::WriterOptions options;
    options.appendMode = appendMode;
    TakeSettings(options);
    if (s.writer.Create(path, options) != archive::WriteOutcome::Ok) return 0;
    return reinterpret_cast<std::intptr_t>(&s.writer);
}

int ArchiveAddFile(const std::string& path, int keepPath) {
    ArchiveState& s = Archive();
    if (!s.writer.IsOpen()) return ARCHIVE_FAILED;
    TakeSettings(s.writer.options());
    s.writer.AddFile(path, keepPath);
    return s.writer.code();
}

int ArchiveAddFileAs(const std::string& path, const std::string& entryName) {
    ArchiveState& s = Archive();
    if (!s.writer.IsOpen()) return ARCHIVE_FAILED;
    TakeSettings(s.writer.options());
    s.writer.AddFileAs(path, entryName);
    return s.writer.code();
}

int ArchiveAddFolder(const std::string& folderPath, const std::string& entryName) {
    ArchiveState& s = Archive();
    if (!s.writer.IsOpen()) return ARCHIVE_FAILED;
    s.writer.AddFolder(folderPath, entryName);
    return s.writer.code();
}

// Always 0: the archive's own outcome is ArchiveLastCloseResult's.
int ArchiveClose(const std::string& comment) {
    ArchiveState& s = Archive();
    s.lastCloseResult = ARCHIVE_OK;
    if (s.writer.IsOpen()) {
        s.writer.Finish(comment);
        s.lastCloseResult = s.writer.code();
    }
    s.reader.Close();
    return 0;
}

int ArchiveAbandon() {
    ArchiveState& s = Archive();
    s.writer.Abandon();
    return s.writer.code();
}

int ArchiveLastCloseResult() {
    return Archive().lastCloseResult;
}

std::intptr_t ArchiveOpenRead(const std::string& path) {
    ArchiveState& s = Archive();
    if (s.reader.Open(path) != archive::ReadOutcome::Ok) return 0;
    return reinterpret_cast<std::intptr_t>(&s.reader);
}

int ArchiveFirstEntry() {
    ArchiveState& s = Archive();
    s.reader.First();
    return s.reader.code();
}

int ArchiveNextEntry() {
    ArchiveState& s = Archive();
    s.reader.Next();
    return s.reader.code();
}

int ArchiveGetEntryInfo(ArchiveEntryInfo& info) {
    ArchiveState& s = Archive();
    s.reader.Entry(info);
    return s.reader.code();
}

// The password accepted for packing also opens encrypted entries here, and the packing
// callback also hears each chunk of every file written.
int ArchiveExtract(const std::string& archivePath, const std::string& pattern,
                   const std::string& destFolder, int keepPaths) {
    ArchiveState& s = Archive();
    s.extractReport = ArchiveExtractReport{};
    archive::ExtractOptions options;
    options.pattern = pattern;
    options.keepPaths = keepPaths;
    options.password = s.passwordSet == 1 ? s.password : std::string();
    options.chunkProgress = Sink(s.compressProgress);
    options.entryProgress = Sink(s.extractProgress);
    archive::ExtractReport report = archive::Extract(archivePath, destFolder, options);
    s.extractReport = report;
    return report.extracted;
}

const ArchiveExtractReport& ArchiveLastExtractReport() {
    return Archive().extractReport;
}
