// The archive writer on both hosts: its progress reports and its failures.
// posix/writer_test.cpp holds what other zip tools make of its archives and the cases
// about the Linux host; process_interface_test.cpp the process-wide functions over it.
#include "writer_fixture.h"

#include <zlib.h>

namespace writer_test {
namespace {

// One archive never holds two entries of one name: unpacked, the second would hide or
// replace the first. The second file of that name is refused before anything is written,
// also when appending to an archive that holds the name already.
TEST_F(Writer, ANameTheArchiveHoldsIsRefusedTheSecondTime) {
    std::string first = Make("a/index.html", "erste");
    std::string second = Make("b/index.html", "zweite");
    std::string other = Make("b/other.html", "andere");
    Outcomes results;
    const std::string archive = Pack("twice.zip", {first, second, first, other}, "", &results);
    using archive::WriteOutcome;
    EXPECT_EQ(results, (Outcomes{WriteOutcome::Ok, WriteOutcome::RepeatedName,
                                 WriteOutcome::RepeatedName, WriteOutcome::Ok}));
    zr::Archive a = zr::Read(archive);
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(a.entries.size(), 2u);
    EXPECT_EQ(a.entries[0].name, "index.html");
    EXPECT_EQ(a.entries[0].crc, crc32(0, reinterpret_cast<const Bytef*>("erste"), 5));
    EXPECT_EQ(a.entries[1].name, "other.html");

    archive::ZipWriter writer;
    ASSERT_EQ(writer.Create(Program(archive), {.appendMode = APPEND_STATUS_ADDINZIP}),
              WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFile(Program(second), 0), WriteOutcome::RepeatedName);
    EXPECT_EQ(writer.code(), ARCHIVE_FAILED);
    EXPECT_EQ(writer.AddFile(Program(Make("c/neu.html", "neu")), 0), WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFile(Program(Make("d/neu.html", "neu")), 0), WriteOutcome::RepeatedName);
    EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
    EXPECT_EQ(zr::Read(archive).entries.size(), 3u);
}

TEST_F(Writer, ProgressReportsEveryChunkThenTheEndCall) {
    struct Case {
        std::size_t size;
        std::vector<float> percents; // the end call follows when there is any
    };
    const Case cases[] = {
        {102400, {100.0f}},
        {250000, {static_cast<float>(40.96), static_cast<float>(81.92), 100.0f}},
        {1, {100.0f}},
        {0, {}},
    };
    for (const char* password : {"", "geheim"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.size) + " bytes, password '" + password + "'");
            calls.reports.clear();
            std::string file = Make("p.bin", TextBytes(c.size));
            Outcomes results;
            Pack("p.zip", {file}, password, &results, calls.Sink());
            EXPECT_EQ(results, Outcomes{WriteOutcome::Ok});
            // With a password the pass over the whole file reports its chunks first.
            std::vector<float> percents = c.percents;
            if (*password) percents.insert(percents.begin(), c.percents.begin(), c.percents.end());
            std::size_t expected = percents.empty() ? 0 : percents.size() + 1;
            ASSERT_EQ(calls.reports.size(), expected);
            for (std::size_t i = 0; i < percents.size(); ++i) {
                EXPECT_EQ(calls.reports[i].name, Program(file));
                EXPECT_EQ(calls.reports[i].percent, percents[i]) << i;
            }
            if (expected) {
                EXPECT_EQ(calls.reports.back().name, "");
                EXPECT_EQ(calls.reports.back().percent, 100.0f);
            }
        }
    }
}

// With a password the file is read twice. When it changes in between, the header's check
// bytes (from the first pass) no longer fit the entry (from the second): no tool would
// take the password, so the result says the entry failed.
TEST_F(Writer, AFileChangedBetweenThePassesIsReportedAsFailed) {
    std::string bytes = TextBytes(250000);
    std::string file = Make("wechsel.txt", bytes);
    std::string changed = bytes.substr(0, 249000) + RandomBytes(1000);
    calls.onReport = [&] {
        // The first report of the copy, after the pass's three.
        if (calls.reports.size() == 4) ts::WriteFile(file, changed); // same size, new tail
    };
    Outcomes results;
    std::string archive = Pack("wechsel.zip", {file}, "geheim", &results, calls.Sink());
    EXPECT_EQ(results, Outcomes{WriteOutcome::Changed});
    zr::Archive a = zr::Read(archive);
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(a.entries.size(), 1u);
    bool ok = false;
    EXPECT_EQ(zr::Content(a.entries[0], "geheim", ok), changed);
    EXPECT_EQ(a.entries[0].crc, zr::Crc(changed));
    std::string header = zr::EncryptionHeader(a.entries[0], "geheim");
    EXPECT_EQ(static_cast<unsigned char>(header[11]), zr::Crc(bytes) >> 24);
}

TEST_F(Writer, AddingWithoutAnOpenArchiveTouchesNothing) {
    std::string file = Make("a.txt", "abc");
    ZipWriter writer;
    EXPECT_EQ(writer.AddFile(Program(file), 0), WriteOutcome::NotOpen);
    EXPECT_EQ(writer.code(), ARCHIVE_FAILED);
    std::string archive = dir.host("x.zip");
    ASSERT_EQ(writer.Create(Program(archive), {}), WriteOutcome::Ok);
    ASSERT_EQ(writer.AddFile(Program(file), 0), WriteOutcome::Ok);
    ASSERT_EQ(writer.Finish(), WriteOutcome::Ok);
    std::string bytes = ts::ReadFile(archive);
    EXPECT_EQ(writer.AddFile(Program(file), 0), WriteOutcome::NotOpen); // after the finish
    EXPECT_EQ(ts::ReadFile(archive), bytes);
    EXPECT_EQ(writer.Finish(), WriteOutcome::NotOpen); // nothing open: nothing done
    EXPECT_EQ(writer.code(), ARCHIVE_OK);
    EXPECT_EQ(ts::ReadFile(archive), bytes);
}

TEST_F(Writer, UnreadablePathsAddNothing) {
    fs::create_directories(dir.host("Ordner"));
    std::string good = Make("gut.txt", TextBytes(2000));
    const std::string paths[] = {Program(dir.host("Ordner")), Program(dir.host("fehlt.txt")), "",
                                 Program(dir.host("Ordner")) + "\\"};
    for (const char* password : {"", "geheim"}) {
        SCOPED_TRACE(password);
        ZipWriter writer;
        ASSERT_EQ(writer.Create(Program(dir.host("f.zip")),
                                {.password = password, .progress = calls.Sink()}),
                  WriteOutcome::Ok);
        EXPECT_EQ(writer.AddFile(Program(good), 0), WriteOutcome::Ok);
        calls.reports.clear();
        for (const auto& p : paths) {
            EXPECT_EQ(writer.AddFile(p, 1), WriteOutcome::CannotRead) << p;
            EXPECT_EQ(writer.code(), ARCHIVE_FAILED) << p;
        }
        EXPECT_TRUE(calls.reports.empty());
        EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
        zr::Archive a = zr::Read(dir.host("f.zip"));
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), 1u);
        EXPECT_EQ(a.entries[0].name, "gut.txt");
    }
}

} // namespace
} // namespace writer_test
