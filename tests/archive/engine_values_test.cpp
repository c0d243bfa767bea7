// The engine's writers, readers and extractions as values a caller owns: several alive at
// once, each with its own options and sinks, and the outcome of every step they take.
// posix/engine_values_test.cpp holds the faults that need the Linux host.
#include "archive/engine.h"
#include "platform/win.h"
#include "support/zip_bytes.h"
#include "writer_fixture.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace writer_test {
namespace {

using archive::ExtractOptions;
using archive::ExtractReport;
using archive::ReadOutcome;
using archive::ZipReader;

// The names a recorder heard, the empty end-call name left out.
std::set<std::string> Names(const Recorder& r) {
    std::set<std::string> names;
    // Reports with an empty name are left out; a set keeps each name once, however many reports a
    // file gave.
    for (const Report& report : r.reports)
        if (!report.name.empty()) names.insert(report.name);
    return names;
}

// Two writers, one with a password and one without, and an extraction, all alive at
// once: the second writer adds inside the first one's progress report, and the
// extraction inside it as well, adding to the second writer from its own report. Each
// result is what it would be alone, and each sink heard only its own names.
TEST_F(Writer, TwoWritersAndAnExtractionLiveAtOnceEachWithItsOwnOptions) {
    // Five source files of different sizes; a1, b1 and x are large enough to give more than one
    // progress report each.
    const std::string a1 = Make("a/eins.txt", TextBytes(250000, 1));
    const std::string a2 = Make("a/zwei.bin", RandomBytes(120000, 2));
    const std::string b1 = Make("b/drei.txt", TextBytes(150000, 3));
    const std::string b2 = Make("b/vier.txt", TextBytes(700, 4));
    const std::string x = Make("x/fuenf.txt", TextBytes(230000, 5));
    // The source archive holds only x, under the password the extraction below is given.
    const std::string source = Pack("quelle.zip", {x}, "lesen");

    // first and second hear the two writers, chunks and entries hear the extraction's two sinks.
    Recorder first, second, chunks, entries;
    ZipWriter one, two;
    // Writer one encrypts with "geheim"; writer two is given no password, so its entries are
    // checked below as unencrypted.
    ASSERT_EQ(
        one.Create(Program(dir.host("eins.zip")), {.password = "geheim", .progress = first.Sink()}),
        WriteOutcome::Ok);
    ASSERT_EQ(two.Create(Program(dir.host("zwei.zip")), {.progress = second.Sink()}),
              WriteOutcome::Ok);

    ExtractReport report;
    Outcomes nested;
    // Only the first chunk report adds b2, so two's AddFile of b2 runs inside the extraction,
    // which itself runs inside writer one's report: three steps are open at once.
    chunks.onReport = [&] {
        if (chunks.reports.size() == 1) nested.push_back(two.AddFile(Program(b2), 0));
    };
    // Acting only on the first report keeps b1 and the extraction from running again on later
    // reports of a1 or a2.
    first.onReport = [&] {
        if (first.reports.size() != 1) return;
        // b1 is added before the extraction starts, so nested holds b1's outcome first and b2's
        // second.
        nested.push_back(two.AddFile(Program(b1), 0));
        report = archive::Extract(
            Program(source), Program(dir.host("raus")),
            {.password = "lesen", .chunkProgress = chunks.Sink(), .entryProgress = entries.Sink()});
    };
    EXPECT_EQ(one.AddFile(Program(a1), 0), WriteOutcome::Ok);
    EXPECT_EQ(one.AddFile(Program(a2), 0), WriteOutcome::Ok);
    // Exactly two nested adds ran, one from each hook, and both succeeded.
    EXPECT_EQ(nested, (Outcomes{WriteOutcome::Ok, WriteOutcome::Ok}));
    // Writer two is finished before writer one, the reverse of their creation order.
    EXPECT_EQ(two.Finish(), WriteOutcome::Ok);
    EXPECT_EQ(one.Finish(), WriteOutcome::Ok);

    EXPECT_EQ(report.extracted, 1);
    // Summing the failure counters checks all of them are zero in one comparison.
    EXPECT_EQ(report.wrongPassword + report.damagedData + report.cannotCreate, 0);
    EXPECT_EQ(ts::ReadFile(dir.host("raus/fuenf.txt")), ts::ReadFile(x));

    struct Expected {
        std::string archive, password;
        std::vector<std::string> files;
    };
    // Each archive is paired with its password and its files in the order they were added, which
    // the entry index below relies on.
    for (const Expected& e : {Expected{dir.host("eins.zip"), "geheim", {a1, a2}},
                              Expected{dir.host("zwei.zip"), "", {b1, b2}}}) {
        SCOPED_TRACE(e.archive);
        zr::Archive a = zr::Read(e.archive);
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), e.files.size());
        for (std::size_t i = 0; i < e.files.size(); ++i) {
            // Bit 0 of the ZIP general purpose flags marks an encrypted entry; it must be set only
            // in the archive written with a password.
            EXPECT_EQ(a.entries[i].flags & 1, e.password.empty() ? 0 : 1);
            bool ok = false;
            // Content reports through ok whether the entry could be read, so both the bytes and
            // the flag are checked.
            EXPECT_EQ(zr::Content(a.entries[i], e.password, ok), ts::ReadFile(e.files[i]));
            EXPECT_TRUE(ok);
        }
    }
    EXPECT_EQ(Names(first), (std::set<std::string>{Program(a1), Program(a2)}));
    EXPECT_EQ(Names(second), (std::set<std::string>{Program(b1), Program(b2)}));
    // The extraction reports the entry's name, fuenf.txt, not the path of the source file or of
    // the target.
    EXPECT_EQ(Names(chunks), (std::set<std::string>{"fuenf.txt"}));
    EXPECT_EQ(Names(entries), (std::set<std::string>{"fuenf.txt"}));
}

// --- Every outcome of a writer's step ------------------------------------------------------

class WriterFaults : public FaultTest {};

TEST_P(WriterFaults, GiveTheirOutcome) {
    // Check in FaultTest runs the case's step and compares the results with the values the case
    // names.
    Check();
}

// A new archive of `name` in the test's folder.
WriteOutcome CreateNew(FaultTest& t, ZipWriter& w, const std::string& name = "neu.zip",
                       WriterOptions options = {}) {
    // t.Path gives the name inside the test's folder in the form the writer takes.
    return w.Create(t.Path(name), options);
}

// gtest takes the label as the test's name, so each label must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterFaults,
    ::testing::Values(
        Fault{"AddWithoutCreate", WriteOutcome::NotOpen, ARCHIVE_FAILED, WriteOutcome::NotOpen,
              [](FaultTest& t, ZipWriter& w) {
                  // The writer was never created, so the add has no archive to go into.
                  return w.AddFile(Program(t.Make("a.txt", "abc")), 0);
              }},
        Fault{"FinishWithoutCreate", WriteOutcome::NotOpen, ARCHIVE_OK, WriteOutcome::NotOpen,
              [](FaultTest&, ZipWriter& w) { return w.Finish("Kommentar"); }},
        Fault{"AddAfterFinish", WriteOutcome::NotOpen, ARCHIVE_FAILED, WriteOutcome::NotOpen,
              [](FaultTest& t, ZipWriter& w) {
                  // A finished writer is closed, so the add after it meets the same state as one
                  // never created.
                  EXPECT_EQ(CreateNew(t, w), WriteOutcome::Ok);
                  EXPECT_EQ(w.Finish(), WriteOutcome::Ok);
                  return w.AddFile(Program(t.Make("a.txt", "abc")), 0);
              }},
        Fault{"CreateInAMissingFolder", WriteOutcome::CannotCreate, ARCHIVE_FAILED,
              WriteOutcome::NotOpen,
              [](FaultTest& t, ZipWriter& w) { return CreateNew(t, w, "fehlt/neu.zip"); }},
        Fault{"CreateOverAReadOnlyFile", WriteOutcome::CannotCreate, ARCHIVE_FAILED,
              WriteOutcome::NotOpen,
              [](FaultTest& t, ZipWriter& w) {
                  // The existing file is marked read-only, so creating an archive over it cannot
                  // open it for writing.
                  t.Make("ro.zip", "alt");
                  EXPECT_TRUE(win::SetFileAttributesA(t.Path("ro.zip").c_str(),
                                                      win::FILE_ATTRIBUTE_READONLY));
                  return CreateNew(t, w, "ro.zip");
              }},
        Fault{"AppendToAMissingFile", WriteOutcome::CannotCreate, ARCHIVE_FAILED,
              WriteOutcome::NotOpen,
              [](FaultTest& t, ZipWriter& w) {
                  // APPEND_STATUS_CREATEAFTER appends to an existing file; fehlt.zip does not
                  // exist, so there is nothing to open.
                  return CreateNew(t, w, "fehlt.zip", {.appendMode = APPEND_STATUS_CREATEAFTER});
              }},
        Fault{"AddInZipOntoANonZip", WriteOutcome::CannotCreate, ARCHIVE_FAILED,
              WriteOutcome::NotOpen,
              [](FaultTest& t, ZipWriter& w) {
                  t.Make("kein.zip", "not an archive");
                  WriteOutcome r =
                      CreateNew(t, w, "kein.zip", {.appendMode = APPEND_STATUS_ADDINZIP});
                  // The failed open must leave the non-archive's bytes as they were.
                  EXPECT_EQ(ts::ReadFile(t.dir.host("kein.zip")), "not an archive");
                  return r;
              }},
        Fault{"AddAMissingFile", WriteOutcome::CannotRead, ARCHIVE_FAILED, WriteOutcome::Ok,
              [](FaultTest& t, ZipWriter& w) {
                  EXPECT_EQ(CreateNew(t, w), WriteOutcome::Ok);
                  // The writer is open, so the failure belongs to the file; the writer stays
                  // usable, as the case's last outcome says.
                  return w.AddFile(t.Path("fehlt.txt"), 0);
              }},
        Fault{"AddAFolder", WriteOutcome::CannotRead, ARCHIVE_FAILED, WriteOutcome::Ok,
              [](FaultTest& t, ZipWriter& w) {
                  fs::create_directories(t.dir.host("Ordner"));
                  EXPECT_EQ(CreateNew(t, w), WriteOutcome::Ok);
                  // A folder exists at the path but cannot be read as a file.
                  return w.AddFile(t.Path("Ordner"), 0);
              }},
        Fault{"AddAFileThatShrinksDuringTheCopy", WriteOutcome::CannotRead, ARCHIVE_FAILED,
              WriteOutcome::Ok,
              [](FaultTest& t, ZipWriter& w) {
                  const std::string file = t.Make("schrumpft.txt", TextBytes(250000));
                  t.calls.onReport = [&] {
                      // On the first progress report the 250000-byte file is cut to 1000 bytes, so
                      // the copy runs out of data before the size it started with.
                      if (t.calls.reports.size() == 1) ts::WriteFile(file, TextBytes(1000));
                  };
                  EXPECT_EQ(CreateNew(t, w, "neu.zip", {.progress = t.calls.Sink()}),
                            WriteOutcome::Ok);
                  return w.AddFile(Program(file), 0);
              }},
        Fault{"AddAFileChangedBetweenThePasses", WriteOutcome::Changed, ARCHIVE_FAILED,
              WriteOutcome::Ok,
              [](FaultTest& t, ZipWriter& w) {
                  const std::string bytes = TextBytes(250000);
                  const std::string file = t.Make("wechsel.txt", bytes);
                  // The first report of the copy, after the checksum pass's three: the
                  // same size, a new tail.
                  t.calls.onReport = [&] {
                      // 249000 kept bytes plus 1000 new ones give 250000 again, so only the
                      // content differs from what the checksum pass read; the password is what
                      // brings that pass in.
                      if (t.calls.reports.size() == 4)
                          ts::WriteFile(file, bytes.substr(0, 249000) + RandomBytes(1000));
                  };
                  EXPECT_EQ(CreateNew(t, w, "neu.zip",
                                      {.password = "geheim", .progress = t.calls.Sink()}),
                            WriteOutcome::Ok);
                  return w.AddFile(Program(file), 0);
              }},
        Fault{"SinkAnswersOne", WriteOutcome::Aborted, ARCHIVE_ABORTED, WriteOutcome::Ok,
              [](FaultTest& t, ZipWriter& w) {
                  // The recorder's answers go to its reports in order, 0 to the first and 1 to the
                  // second; with them the add must end as Aborted.
                  t.calls.answers = {0, 1};
                  EXPECT_EQ(CreateNew(t, w, "neu.zip", {.progress = t.calls.Sink()}),
                            WriteOutcome::Ok);
                  return w.AddFile(Program(t.Make("a.txt", TextBytes(250000))), 0);
              }},
        // The target became a folder between the create and the finish: the complete
        // new archive cannot take its name and is dropped.
        Fault{
            "TargetReplacedByAFolder", WriteOutcome::CannotPlace, ARCHIVE_FAILED,
            WriteOutcome::NotOpen,
            [](FaultTest& t, ZipWriter& w) {
                EXPECT_EQ(CreateNew(t, w), WriteOutcome::Ok);
                // The add succeeds, so the failure can come only from placing the complete archive
                // at finish.
                EXPECT_EQ(w.AddFile(Program(t.Make("a.txt", TextBytes(3000))), 0),
                          WriteOutcome::Ok);
                // A folder now sits on the target's name.
                fs::create_directories(t.dir.host("neu.zip"));
                WriteOutcome r = w.Finish();
                // Even a failed finish closes the writer.
                EXPECT_FALSE(w.IsOpen());
                EXPECT_TRUE(fs::is_directory(t.dir.host("neu.zip")));
                // No pending file stays behind.
                EXPECT_EQ(FolderListing(t.dir.host()), (std::set<std::string>{"a.txt", "neu.zip"}));
                return r;
            }}),
    [](const auto& info) { return info.param.label; });

// --- Every outcome of a reader's step ------------------------------------------------------

TEST_F(Writer, EachReaderStepGivesItsOutcome) {
    using zip_bytes::Entry;
    // Two tiny entries, "a" and "b", so neither data field can contain a signature.
    const std::string two = zip_bytes::Build(
        {Entry{.name = "a.txt", .data = "a"}, Entry{.name = "b.txt", .data = "b"}});
    // The central record's signature turned into another: the end record still leads to
    // a central directory, which cannot be read.
    std::string damaged = two;
    // Local headers carry PK\3\4, so the first PK\1\2 found is the central record of a.txt; only
    // its first byte becomes 'X'.
    damaged[damaged.find(std::string("PK\1\2", 4))] = 'X';
    const std::string noZip = "this is not a zip archive";
    struct Step {
        const char* label;
        const std::string* bytes;          // null: no file
        // The six outcomes come from the calls in the listed order, repeated for the two entries.
        std::vector<ReadOutcome> outcomes; // Open, First, Entry, Next, Entry, Next
    };
    const Step cases[] = {
        {"missing", nullptr, std::vector<ReadOutcome>(6, ReadOutcome::NotOpen)},
        {"no zip", &noZip, std::vector<ReadOutcome>(6, ReadOutcome::NotOpen)},
        {"two entries",
         &two,
         {ReadOutcome::Ok, ReadOutcome::Ok, ReadOutcome::Ok, ReadOutcome::Ok, ReadOutcome::Ok,
          ReadOutcome::End}},
        {"damaged central record",
         &damaged,
         {ReadOutcome::Ok, ReadOutcome::Damaged, ReadOutcome::Damaged, ReadOutcome::End,
          ReadOutcome::Damaged, ReadOutcome::End}},
    };
    for (const Step& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.host("r.zip");
        // The missing case needs no file left over from an earlier case.
        fs::remove(path);
        if (c.bytes) ts::WriteFile(path, *c.bytes);
        ZipReader reader;
        ArchiveEntryInfo info;
        // A braced list evaluates its elements left to right, so the six calls run in the order
        // the outcomes list them.
        const std::vector<ReadOutcome> got = {reader.Open(Program(path)), reader.First(),
                                              reader.Entry(info),         reader.Next(),
                                              reader.Entry(info),         reader.Next()};
        EXPECT_EQ(got, c.outcomes);
        // info is shared by both Entry calls, so it holds b.txt only when the second one
        // succeeded, and stays empty otherwise.
        EXPECT_EQ(info.name, c.outcomes[4] == ReadOutcome::Ok ? "b.txt" : "");
    }
    // A reader that was never opened gives NotOpen and leaves ARCHIVE_FAILED as its code.
    ZipReader closed;
    EXPECT_EQ(closed.First(), ReadOutcome::NotOpen);
    EXPECT_EQ(closed.code(), ARCHIVE_FAILED);
}

// --- The whole-entry limit ----------------------------------------------------------------

// The limit belongs to each extraction: one that streams every entry and one that inflates
// them whole, the second running inside the first's progress report, give the same files
// and the same report.
TEST_F(Writer, EachExtractionHasItsOwnWholeEntryLimit) {
    using zip_bytes::Entry;
    // The 3 MiB entry lies between the outer limit of 0 and the inner limit of 8 MiB, so one
    // extraction streams it and the other inflates it whole.
    std::vector<Entry> entries = {Entry{.name = "gross.txt", .data = TextBytes(3 * 1048576, 1)},
                                  Entry{.name = "klein.txt", .data = TextBytes(20000, 2)},
                                  Entry{.name = "zufall.bin", .data = RandomBytes(300000, 3)}};
    // Only klein.txt is encrypted, and both extractions are given its password.
    entries[1].password = "pw";
    ts::WriteFile(dir.host("a.zip"), zip_bytes::Build(entries));

    ExtractReport inner;
    bool started = false;
    Recorder chunks;
    chunks.onReport = [&] {
        // started makes the inner extraction run once, on the outer one's first chunk report, and
        // not again on later reports.
        if (started) return;
        started = true;
        inner = archive::Extract(Program(dir.host("a.zip")), Program(dir.host("ganz")),
                                 {.password = "pw", .wholeEntryLimit = 8 * 1048576});
    };
    const ExtractReport outer =
        archive::Extract(Program(dir.host("a.zip")), Program(dir.host("gestreamt")),
                         {.password = "pw", .wholeEntryLimit = 0, .chunkProgress = chunks.Sink()});
    // Without a chunk report the inner extraction would never have run and inner would stay empty.
    ASSERT_TRUE(started);
    for (const ExtractReport& r : {outer, inner}) {
        EXPECT_EQ(r.opened, 1);
        EXPECT_EQ(r.extracted, 3);
        // Every failure counter must be zero in both reports.
        EXPECT_EQ(r.unsafeName + r.wrongPassword + r.damagedData + r.unsupported + r.cannotCreate,
                  0);
    }
    for (const Entry& e : entries) {
        // Both output folders must hold every entry's exact bytes.
        EXPECT_EQ(ts::ReadFile(dir.host("gestreamt/" + e.name)), e.data) << e.name;
        EXPECT_EQ(ts::ReadFile(dir.host("ganz/" + e.name)), e.data) << e.name;
    }
}

} // namespace
} // namespace writer_test
