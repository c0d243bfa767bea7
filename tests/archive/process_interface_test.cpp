// The engine's process-wide functions (archive/archive.h), which the user interface calls:
// the integers they answer, the settings they keep between calls, and that a fresh state
// resets them all. What the engine does is tested through its value types elsewhere.
#include "archive/archive.h"
#include "platform/win.h"
#include "writer_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace writer_test {
namespace {

using Log = std::vector<std::pair<std::string, float>>;

// The callbacks are plain functions, so what they hear goes to one log each.
Log compressLog, extractLog;

int OnCompress(const std::string& name, float percent) {
    compressLog.emplace_back(name, percent);
    return 0;
}

int OnExtract(const std::string& name, float percent) {
    extractLog.emplace_back(name, percent);
    return 0;
}

class ProcessInterface : public Writer {
  protected:
    void SetUp() override {
        Writer::SetUp();
        Reset();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        Archive() = ArchiveState{};
        ArchiveInit();
        compressLog.clear();
        extractLog.clear();
    }
};

TEST_F(ProcessInterface, CreateFailsWithoutLeavingAWriterOpen) {
    std::string file = Make("a.txt", "abc");
    ASSERT_NE(0, ArchiveCreate(Program(dir.host("eins.zip")), APPEND_STATUS_CREATE));
    EXPECT_EQ(ArchiveCreate(Program(dir.host("fehlt/zwei.zip")), APPEND_STATUS_CREATE), 0);
    EXPECT_FALSE(Archive().writer.IsOpen());
    EXPECT_EQ(ArchiveAddFile(Program(file), 0), ARCHIVE_FAILED);
    EXPECT_TRUE(zr::Read(dir.host("eins.zip")).ok); // the first one was finished
    // Appending needs an existing file (and, for ADDINZIP, a zip archive).
    Make("kein.zip", "not an archive");
    EXPECT_EQ(ArchiveCreate(Program(dir.host("neu.zip")), APPEND_STATUS_CREATEAFTER), 0);
    EXPECT_EQ(ArchiveCreate(Program(dir.host("kein.zip")), APPEND_STATUS_ADDINZIP), 0);
    EXPECT_EQ(ts::ReadFile(dir.host("kein.zip")), "not an archive");
}

TEST_F(ProcessInterface, CloseTakesAnyCommentAndKeepsTheSettings) {
    ArchiveSetCompressProgress(OnCompress);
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
        EXPECT_EQ(Archive().compressProgress, &OnCompress);
    }
}

// Everything the engine keeps is in its state: a fresh state abandons an open archive
// (the old file stays, no pending file remains) and forgets the settings and the last
// outcomes.
TEST_F(ProcessInterface, AFreshStateResetsTheWholeEngine) {
    const std::string file = Make("a.txt", TextBytes(3000));
    const std::string target = Pack("alt.zip", {file}, "");
    const std::string oldBytes = ts::ReadFile(target);
    const std::set<std::string> listing = FolderListing(dir.host());
    ArchiveSetPassword("geheim");
    ArchiveSetCompressProgress(OnCompress);
    ArchiveSetExtractProgress(OnExtract);
    ASSERT_NE(0, ArchiveOpenRead(Program(target)));
    ASSERT_NE(0, ArchiveCreate(Program(target), APPEND_STATUS_CREATE));
    ASSERT_EQ(ArchiveAddFile(Program(file), 0), 0);
    ArchiveExtract(Program(target), "*.*", Program(dir.host("raus")), 1);
    ASSERT_EQ(ArchiveLastExtractReport().opened, 1);

    Archive() = ArchiveState{};
    ArchiveInit();
    EXPECT_FALSE(Archive().writer.IsOpen());
    EXPECT_FALSE(Archive().reader.IsOpen());
    EXPECT_EQ(ArchiveLastExtractReport().opened, 0);
    EXPECT_EQ(ArchiveLastCloseResult(), 0);
    EXPECT_EQ(Archive().passwordSet, 0);
    EXPECT_EQ(Archive().password, "");
    EXPECT_EQ(Archive().compressProgress, nullptr);
    EXPECT_EQ(Archive().extractProgress, nullptr);
    EXPECT_EQ(ArchiveAddFile(Program(file), 0), ARCHIVE_FAILED);
    EXPECT_EQ(ts::ReadFile(target), oldBytes);
    fs::remove_all(dir.host("raus"));
    EXPECT_EQ(FolderListing(dir.host()), listing);
}

// ArchiveClose always answers 0; the archive's own outcome is ArchiveLastCloseResult's,
// and an ArchiveCreate that finishes an open archive records its outcome there too.
TEST_F(ProcessInterface, TheCloseOutcomeIsKeptApartFromTheAnswer) {
    const std::string file = Make("a.txt", TextBytes(3000));
    const std::string first = dir.host("eins.zip");
    EXPECT_EQ(ArchiveLastCloseResult(), 0); // nothing closed yet
    EXPECT_EQ(ArchiveAddFile(Program(file), 0), ARCHIVE_FAILED);

    ASSERT_NE(ArchiveCreate(Program(first), APPEND_STATUS_CREATE), 0);
    EXPECT_EQ(ArchiveAddFile(Program(file), 0), 0);
    EXPECT_EQ(ArchiveClose(), 0);
    EXPECT_EQ(ArchiveLastCloseResult(), 0);

    // A target that turned read-only cannot take the new archive's name.
    const std::string placed = ts::ReadFile(first);
    ASSERT_NE(ArchiveCreate(Program(first), APPEND_STATUS_CREATE), 0);
    EXPECT_EQ(ArchiveAddFile(Program(file), 0), 0);
    ASSERT_TRUE(win::SetFileAttributesA(Program(first).c_str(), win::FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ArchiveClose(), 0);
    EXPECT_EQ(ArchiveLastCloseResult(), ARCHIVE_FAILED);
    EXPECT_EQ(ts::ReadFile(first), placed);
    EXPECT_EQ(ArchiveClose(), 0); // nothing open: the outcome is 0 again
    EXPECT_EQ(ArchiveLastCloseResult(), 0);

    // The same when a new ArchiveCreate finishes the open archive.
    ASSERT_TRUE(win::SetFileAttributesA(Program(first).c_str(), win::FILE_ATTRIBUTE_NORMAL));
    ASSERT_NE(ArchiveCreate(Program(first), APPEND_STATUS_CREATE), 0);
    ASSERT_TRUE(win::SetFileAttributesA(Program(first).c_str(), win::FILE_ATTRIBUTE_READONLY));
    ASSERT_NE(ArchiveCreate(Program(dir.host("zwei.zip")), APPEND_STATUS_CREATE), 0);
    EXPECT_EQ(ArchiveLastCloseResult(), ARCHIVE_FAILED);
    ASSERT_TRUE(win::SetFileAttributesA(Program(first).c_str(), win::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(ts::ReadFile(first), placed);
    ASSERT_NE(ArchiveCreate(Program(first), APPEND_STATUS_CREATE), 0); // finishes zwei.zip
    EXPECT_EQ(ArchiveLastCloseResult(), 0);
    zr::Archive second = zr::Read(dir.host("zwei.zip"));
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_TRUE(second.entries.empty());
    EXPECT_EQ(ArchiveAddFile(Program(file), 0), 0);
    EXPECT_EQ(ArchiveClose("Kommentar"), 0);
    EXPECT_EQ(ArchiveLastCloseResult(), 0);
    zr::Archive a = zr::Read(first);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.entries.size(), 1u);
    EXPECT_EQ(a.comment, "Kommentar");
}

// The password and both callbacks apply to every later call: adding, and extracting, where
// the packing callback hears each chunk of every file written.
TEST_F(ProcessInterface, PasswordAndCallbacksApplyToLaterCalls) {
    const std::string big = Make("gross.txt", TextBytes(250000));
    const std::string small = Make("klein.txt", TextBytes(500));
    const std::string packed = dir.host("p.zip");
    ASSERT_NE(ArchiveCreate(Program(packed), APPEND_STATUS_CREATE), 0);
    ArchiveSetPassword("geheim");
    ArchiveSetCompressProgress(OnCompress);
    EXPECT_EQ(ArchiveAddFile(Program(big), 0), 0);
    // The checksum pass of the encrypted entry, then its copy.
    const Log chunks = {{Program(big), static_cast<float>(40.96)},
                        {Program(big), static_cast<float>(81.92)},
                        {Program(big), 100.0f}};
    Log expected = chunks;
    expected.insert(expected.end(), chunks.begin(), chunks.end());
    expected.push_back({"", 100.0f});
    EXPECT_EQ(compressLog, expected);
    ArchiveSetPassword("");
    ArchiveSetCompressProgress(nullptr);
    EXPECT_EQ(ArchiveAddFile(Program(small), 0), 0);
    EXPECT_EQ(compressLog.size(), 7u);
    EXPECT_EQ(ArchiveClose(), 0);
    zr::Archive a = zr::Read(packed);
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(a.entries.size(), 2u);
    EXPECT_EQ(a.entries[0].flags & 1, 1);
    EXPECT_EQ(a.entries[1].flags & 1, 0);

    // Without the password the encrypted entry is refused; with it both come out.
    EXPECT_EQ(ArchiveExtract(Program(packed), "*.*", Program(dir.host("ohne")), 1), 1);
    EXPECT_EQ(ArchiveLastExtractReport().wrongPassword, 1);
    compressLog.clear();
    ArchiveSetPassword("geheim");
    ArchiveSetCompressProgress(OnCompress);
    ArchiveSetExtractProgress(OnExtract);
    EXPECT_EQ(ArchiveExtract(Program(packed), "*.*", Program(dir.host("mit")), 1), 2);
    EXPECT_EQ(ArchiveLastExtractReport().wrongPassword, 0); // reset by every extraction
    EXPECT_EQ(ArchiveLastExtractReport().opened, 1);
    EXPECT_EQ(ts::ReadFile(dir.host("mit/gross.txt")), ts::ReadFile(big));
    EXPECT_EQ(compressLog, (Log{{"gross.txt", 40.96f},
                                {"gross.txt", 81.92f},
                                {"gross.txt", 100.0f},
                                {"", 100.0f},
                                {"klein.txt", 100.0f},
                                {"", 100.0f}}));
    EXPECT_EQ(extractLog, (Log{{"gross.txt", 50.0f}, {"klein.txt", 100.0f}, {"", 100.0f}}));
}

// The reader's functions answer a handle or 0, and minizip's codes.
TEST_F(ProcessInterface, TheReaderAnswersHandlesAndCodes) {
    const std::string file = Make("a.txt", TextBytes(100));
    const std::string packed = Pack("r.zip", {file}, "");
    const std::string empty = dir.host("leer.zip");
    ASSERT_NE(ArchiveCreate(Program(empty), APPEND_STATUS_CREATE), 0);
    EXPECT_EQ(ArchiveClose(), 0);

    ArchiveEntryInfo info;
    EXPECT_EQ(ArchiveFirstEntry(), ARCHIVE_FAILED); // nothing open
    EXPECT_EQ(ArchiveGetEntryInfo(info), ARCHIVE_FAILED);
    EXPECT_NE(ArchiveOpenRead(Program(packed)), 0);
    EXPECT_EQ(ArchiveFirstEntry(), 0);
    EXPECT_EQ(ArchiveGetEntryInfo(info), 0);
    EXPECT_EQ(info.name, "a.txt");
    EXPECT_NE(ArchiveOpenRead(Program(empty)), 0);
    EXPECT_EQ(ArchiveFirstEntry(), -103);
    EXPECT_EQ(ArchiveGetEntryInfo(info), -103);
    EXPECT_EQ(ArchiveOpenRead(Program(file)), 0);
    EXPECT_EQ(ArchiveFirstEntry(), ARCHIVE_FAILED);
    // ArchiveClose closes the reader too.
    EXPECT_NE(ArchiveOpenRead(Program(packed)), 0);
    EXPECT_EQ(ArchiveClose(), 0);
    EXPECT_FALSE(Archive().reader.IsOpen());
    EXPECT_EQ(ArchiveFirstEntry(), ARCHIVE_FAILED);
}

} // namespace
} // namespace writer_test
