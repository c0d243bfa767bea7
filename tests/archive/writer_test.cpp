// The archive writer on both hosts: its progress reports and abort, its failures, and
// what it keeps between archives. posix/writer_test.cpp holds what other zip tools make of
// its archives and the cases about the Linux host.
#include "writer_fixture.h"

namespace writer_test {
namespace {

TEST_F(Writer, TheSameFileTwiceGivesTwoEntries) {
    std::string file = Make("a.txt", TextBytes(1000));
    zr::Archive a = zr::Read(Pack("twice.zip", {file, file}, ""));
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(a.entries.size(), 2u);
    EXPECT_EQ(a.entries[0].name, "a.txt");
    EXPECT_EQ(a.entries[1].name, "a.txt");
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
    ArchiveSetCompressProgress(Record);
    for (const char* password : {"", "geheim"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.size) + " bytes, password '" + password + "'");
            calls.reports.clear();
            std::string file = Make("p.bin", TextBytes(c.size));
            std::vector<int> results;
            Pack("p.zip", {file}, password, &results);
            EXPECT_EQ(results, std::vector<int>{0});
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
    ArchiveSetCompressProgress(Record);
    std::vector<int> results;
    std::string archive = Pack("wechsel.zip", {file}, "geheim", &results);
    EXPECT_EQ(results, std::vector<int>{ARCHIVE_FAILED});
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
    EXPECT_EQ(ArchiveAddFile(Program(file), 0), ARCHIVE_FAILED);
    std::string archive = Pack("x.zip", {file}, "");
    std::string bytes = ts::ReadFile(archive);
    EXPECT_EQ(ArchiveAddFile(Program(file), 0), ARCHIVE_FAILED); // after ArchiveClose
    EXPECT_EQ(ts::ReadFile(archive), bytes);
    EXPECT_EQ(ArchiveClose(), 0); // nothing open: nothing done
    EXPECT_EQ(ts::ReadFile(archive), bytes);
}

TEST_F(Writer, UnreadablePathsAddNothing) {
    fs::create_directories(dir.host("Ordner"));
    std::string good = Make("gut.txt", TextBytes(2000));
    const std::string paths[] = {Program(dir.host("Ordner")), Program(dir.host("fehlt.txt")), "",
                                 Program(dir.host("Ordner")) + "\\"};
    ArchiveSetCompressProgress(Record);
    for (const char* password : {"", "geheim"}) {
        SCOPED_TRACE(password);
        ArchiveSetPassword(password);
        ASSERT_NE(0, ArchiveCreate(Program(dir.host("f.zip")), APPEND_STATUS_CREATE));
        EXPECT_EQ(ArchiveAddFile(Program(good), 0), 0);
        calls.reports.clear();
        for (const auto& p : paths)
            EXPECT_EQ(ArchiveAddFile(p, 1), ARCHIVE_FAILED) << p;
        EXPECT_TRUE(calls.reports.empty());
        ArchiveClose();
        zr::Archive a = zr::Read(dir.host("f.zip"));
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), 1u);
        EXPECT_EQ(a.entries[0].name, "gut.txt");
    }
}

TEST_F(Writer, CreateFailsWithoutLeavingAWriterOpen) {
    std::string file = Make("a.txt", "abc");
    ASSERT_NE(0, ArchiveCreate(Program(dir.host("eins.zip")), APPEND_STATUS_CREATE));
    EXPECT_EQ(ArchiveCreate(Program(dir.host("fehlt/zwei.zip")), APPEND_STATUS_CREATE), 0);
    EXPECT_FALSE(Archive().writer);
    EXPECT_EQ(ArchiveAddFile(Program(file), 0), ARCHIVE_FAILED);
    EXPECT_TRUE(zr::Read(dir.host("eins.zip")).ok); // the first one was finished
    // Appending needs an existing file (and, for ADDINZIP, a zip archive).
    Make("kein.zip", "not an archive");
    EXPECT_EQ(ArchiveCreate(Program(dir.host("neu.zip")), APPEND_STATUS_CREATEAFTER), 0);
    EXPECT_EQ(ArchiveCreate(Program(dir.host("kein.zip")), APPEND_STATUS_ADDINZIP), 0);
    EXPECT_EQ(ts::ReadFile(dir.host("kein.zip")), "not an archive");
}

TEST_F(Writer, CloseTakesAnyCommentAndKeepsTheSettings) {
    ArchiveSetCompressProgress(Record);
    ArchiveSetPassword("geheim");
    std::string archive = dir.host("c.zip");
    const std::string comments[] = {"Kommentar \xE4", std::string(70000, 'k')};
    for (const auto& comment : comments) {
        ASSERT_NE(0, ArchiveCreate(Program(archive), APPEND_STATUS_CREATE));
        EXPECT_EQ(ArchiveClose(comment), 0);
        zr::Archive a = zr::Read(archive);
        ASSERT_TRUE(a.ok) << a.error;
        // The comment field has 16 bits: a longer comment is cut, not the archive broken.
        EXPECT_EQ(a.comment, comment.substr(0, 0xFFFF));
        EXPECT_EQ(Archive().passwordSet, 1);
        EXPECT_EQ(Archive().password, "geheim");
        EXPECT_EQ(Archive().compressProgress, &Record);
    }
}

// Everything the engine keeps is in its state: a fresh state abandons an open archive
// (the old file stays, no pending file remains) and forgets the last outcomes.
TEST_F(Writer, AFreshStateResetsTheWholeEngine) {
    const std::string file = Make("a.txt", TextBytes(3000));
    const std::string target = Pack("alt.zip", {file}, "");
    const std::string oldBytes = ts::ReadFile(target);
    const std::set<std::string> listing = FolderListing(dir.host());
    ASSERT_NE(0, ArchiveOpenRead(Program(target)));
    ASSERT_NE(0, ArchiveCreate(Program(target), APPEND_STATUS_CREATE));
    ASSERT_EQ(ArchiveAddFile(Program(file), 0), 0);
    ArchiveExtract(Program(target), "*.*", Program(dir.host("raus")), 1);
    ASSERT_EQ(ArchiveLastExtractReport().opened, 1);

    Archive() = ArchiveState{};
    ArchiveInit();
    EXPECT_FALSE(Archive().writer);
    EXPECT_FALSE(Archive().reader);
    EXPECT_EQ(ArchiveLastExtractReport().opened, 0);
    EXPECT_EQ(ArchiveAddFile(Program(file), 0), ARCHIVE_FAILED);
    EXPECT_EQ(ts::ReadFile(target), oldBytes);
    fs::remove_all(dir.host("raus"));
    EXPECT_EQ(FolderListing(dir.host()), listing);
}

} // namespace
} // namespace writer_test
