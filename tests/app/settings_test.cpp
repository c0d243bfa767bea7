#include "app/settings.h"
#include "platform/win.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Every case works on "settings.prefs" in a fresh folder, named by its full program path,
// and leaves the process-wide settings file closed.
class SettingsTest : public ::testing::Test {
  protected:
    void TearDown() override { CloseSettings(); }

    TempDir dir;
    std::string host = dir.host("settings.prefs");
    std::string name = dir.program("settings.prefs");
};

// --- Write-back, byte for byte -------------------------------------------------------------

struct WriteBackCase {
    const char* title;
    std::optional<std::string> before; // none: the file does not exist (first start)
    std::string key;
    double value;
    std::string after;
};

// Test names show the title instead of the case's raw bytes.
void PrintTo(const WriteBackCase& c, std::ostream* os) {
    *os << c.title;
}

class SettingsWriteBack : public SettingsTest,
                          public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(SettingsWriteBack, FileHoldsExactlyTheseBytes) {
    const WriteBackCase& c = GetParam();
    if (c.before) {
        WriteFile(host, *c.before);
        ASSERT_TRUE(OpenSettings(name));
    } else {
        CreateSettings(name);
        ASSERT_TRUE(Settings().file);
    }
    WriteSettingNumber(c.key, c.value);
    CloseSettings();
    EXPECT_EQ(ReadFile(host), c.after);
    EXPECT_FALSE(Settings().file);
    EXPECT_TRUE(Settings().entries.empty());
}

const WriteBackCase WriteBackCases[] = {
    {"FirstStart", std::nullopt, "Version", 3, "Version = 3\r\n"},
    {"LowerCaseKeyWithoutBlanks", "version=5", "Version", 7, "Version = 7\r\n"},
    {"CommentEmptyLineAndGroup", ";note\r\n\r\nVersion = 3\r\n[extra]\r\na = b\r\n", "Version", 4,
     "; note\r\nVersion = 4\r\n[extra]\r\na = b\r\n"},
    {"BeginsWithGroupHeader", "[extra]\r\na = b\r\n", "Version", 4,
     "Version = 4\r\n[extra]\r\na = b\r\n"},
    {"Utf8WithByteOrderMark", "\xEF\xBB\xBFVersion = 3\r\n; Gr\xC3\xBC\xC3\x9F\x65\r\n", "Version",
     4, "\xEF\xBB\xBF\r\nVersion = 4\r\n; Gr\xC3\xBC\xC3\x9F\x65\r\n"},
    {"ByteOrderMarkOnly", "\xEF\xBB\xBF", "Version", 4, "\xEF\xBB\xBF\r\nVersion = 4\r\n"},
    {"KeyWithoutEqualsAndLfLineEnds", "flag\nVersion = 3\n", "Version", 4,
     "flag = \r\nVersion = 4\r\n"},
    {"EmptyFile", "", "Version", 4, "Version = 4\r\n"},
    {"LastLineWithoutLineEnd", "a = b\r\nVersion = 3", "Version", 4, "a = b\r\nVersion = 4\r\n"},
    {"VersionOnlyInsideGroup", "[g]\r\nVersion = 3\r\n", "Version", 4,
     "Version = 4\r\n[g]\r\nVersion = 3\r\n"},
    {"NewKeyEndsTheUngroupedSection", "a = b\r\n[g]\r\nc = d\r\n", "Version", 4,
     "a = b\r\nVersion = 4\r\n[g]\r\nc = d\r\n"},
    {"NewKeyAtTheEndWithoutGroups", "a = b\r\n;c\r\n", "Version", 4,
     "a = b\r\n; c\r\nVersion = 4\r\n"},
    {"FirstMatchReplacedCommentsPassedOver", "; Version = 1\r\nVERSION = 2\r\nversion = 3\r\n",
     "Version", 4, "; Version = 1\r\nVersion = 4\r\nversion = 3\r\n"},
    // Leading blanks and tabs, CR alone, a run of line ends, a comment's second blank, the
    // key's trailing blanks, the value's leading tabs and trailing blanks, text after "]",
    // and a last line of blanks only.
    {"ReadingRules", " \t;  two\r key \t=\t value  \r\n\t[g x]tail\n\n\r\n  \t", "Version", 4,
     ";  two\r\nkey = value  \r\nVersion = 4\r\n[g x]\r\n"},
    {"ShorterTextCutsTheFile", "Version = 1234567890\r\n\r\n\r\n\r\n\r\n", "Version", 4,
     "Version = 4\r\n"},
    // Only A to Z fold: 0xD6 and 0xF6 are the upper and lower o with diaeresis in cp1252.
    {"CaseFoldsAsciiLettersOnly", "gr\xF6\xDF\x65 = 1\r\n", "GR\xD6\xDF\x45", 2,
     "gr\xF6\xDF\x65 = 1\r\nGR\xD6\xDF\x45 = 2\r\n"},
    {"Utf8FileKeyConverted", "\xEF\xBB\xBFgr\xC3\xB6\xC3\x9F\x65 = 1\r\n", "GR\xF6\xDF\x45", 2,
     "\xEF\xBB\xBF\r\nGR\xC3\xB6\xC3\x9F\x45 = 2\r\n"},
    {"Utf8KeyBytesReadAsLatin1", "\xEF\xBB\xBF", "\x80", 1, "\xEF\xBB\xBF\r\n\xC2\x80 = 1\r\n"},
    // Bytes EF BB BF that begin a key after a line end are key text, not a mark, and must
    // not be written where they would read back as one.
    {"KeyBeginningWithMarkBytesAfterLineEnd", "\r\n\xEF\xBB\xBFkey = v\r\n", "Version", 4,
     " \xEF\xBB\xBFkey = v\r\nVersion = 4\r\n"},
    {"NegativeNumber", std::nullopt, "Version", -1, "Version = -1\r\n"},
    {"LargeNumberWithoutExponent", std::nullopt, "Version", 1e20,
     "Version = 100000000000000000000\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsWriteBack, ::testing::ValuesIn(WriteBackCases),
                         [](const auto& info) { return std::string(info.param.title); });

// --- Round trip ----------------------------------------------------------------------------

std::string Describe(const SettingsFile& s) {
    std::string out = s.utf8 ? "utf8\n" : "plain\n";
    for (const SettingsEntry& e : s.entries)
        out += std::to_string(int(e.kind)) + "[" + e.name + "][" + e.value + "]\n";
    return out;
}

// What is written back reads back as the same entries, and writing it again changes no byte.
TEST_F(SettingsTest, WrittenFileReadsBackToTheSameEntries) {
    const std::string files[] = {
        "\r\n\xEF\xBB\xBFkey = v\r\n",           // the mark's bytes after an empty line
        "\n\xEF\xBB\xBF\n",                      // a key that is the mark's bytes alone
        "\xEF\xBB\xBF\n\xEF\xBB\xBF = x",        // the mark, then its bytes as a key
        "\xEF\xBB\xBF\xEF\xBB\xBF",              // the same without a line end
        "[g]\n\xEF\xBB\xBFkey\n",                // behind a group header
        " \t;  two\r= v  \n;\n[]x\nflag\n  =\n", // blanks, empty key, comment and group
    };
    for (const std::string& before : files) {
        SCOPED_TRACE(testing::PrintToString(before));
        WriteFile(host, before);
        ASSERT_TRUE(OpenSettings(name));
        WriteSettingNumber("Version", 4);
        const std::string written = Describe(Settings());
        CloseSettings();
        const std::string bytes = ReadFile(host);

        ASSERT_TRUE(OpenSettings(name));
        EXPECT_EQ(Describe(Settings()), written);
        WriteSettingNumber("Version", 4);
        CloseSettings();
        EXPECT_EQ(ReadFile(host), bytes);
    }
}

// --- Closing, reopening, creating ----------------------------------------------------------

TEST_F(SettingsTest, UnchangedCloseKeepsTheBytes) {
    const std::string files[] = {
        "Version = 3\r\n",
        "\xEF\xBB\xBF version=3\n;x\n\n[g]rest\r\r  \t",
        "a\tb = c  \n\n\nVersion = 3",
    };
    for (const std::string& before : files) {
        WriteFile(host, before);
        ASSERT_TRUE(OpenSettings(name));
        ASSERT_TRUE(OpenSettings(name)) << "a copy must not be locked out by its own hold";
        CloseSettings();
        EXPECT_EQ(ReadFile(host), before);
    }
}

TEST_F(SettingsTest, UpdatePathReopensTheHeldFileAndWritesIt) {
    WriteFile(host, "Version = 3\r\n");
    ASSERT_TRUE(OpenSettings(name));
    ASSERT_TRUE(OpenSettings(name));
    WriteSettingNumber("Version", 4);
    CloseSettings();
    EXPECT_EQ(ReadFile(host), "Version = 4\r\n");
}

TEST_F(SettingsTest, OpeningAnotherFileWritesTheChangedOneBack) {
    WriteFile(host, "");
    WriteFile(dir.host("other.prefs"), "x = y\r\n");
    ASSERT_TRUE(OpenSettings(name));
    WriteSettingNumber("Version", 5);
    ASSERT_TRUE(OpenSettings(dir.program("other.prefs")));
    EXPECT_EQ(ReadFile(host), "Version = 5\r\n");
    EXPECT_FALSE(Settings().changed);
    ASSERT_EQ(Settings().entries.size(), 1u);
    EXPECT_EQ(Settings().entries[0].name, "x");
}

TEST_F(SettingsTest, CreateEmptiesAnExistingFileAtOnce) {
    WriteFile(host, "a = b\r\n");
    CreateSettings(name);
    ASSERT_TRUE(Settings().file);
    EXPECT_EQ(ReadFile(host), "");
    CloseSettings();
    EXPECT_EQ(ReadFile(host), "");
}

// --- Files that may only be read ---------------------------------------------------------

enum class ReadOnlyBy { PermissionBits, FileAttributes };
const char* ReadOnlyName(ReadOnlyBy way) {
    return way == ReadOnlyBy::PermissionBits ? "PermissionBits" : "FileAttributes";
}
void PrintTo(ReadOnlyBy way, std::ostream* os) {
    *os << ReadOnlyName(way);
}

class SettingsReadOnly : public SettingsTest, public ::testing::WithParamInterface<ReadOnlyBy> {
  protected:
    // Makes `host` read-only, with the host's permission bits or as the program does it.
    bool MakeReadOnly() {
        namespace fs = std::filesystem;
        if (GetParam() == ReadOnlyBy::PermissionBits) {
            std::error_code ec;
            fs::permissions(
                host, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove, ec);
            return !ec;
        }
        return win::SetFileAttributesA(name.c_str(),
                                       win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_ARCHIVE);
    }
};

// Root can write to any file; the program must still treat these as read-only.
TEST_P(SettingsReadOnly, OpensForReadingAndWriteBackFailsWithoutChange) {
    const std::string before = "Version = 3\r\n;keep\r\n";
    WriteFile(host, before);
    ASSERT_TRUE(MakeReadOnly());
    ASSERT_TRUE(OpenSettings(name));
    EXPECT_FALSE(Settings().file.writable);
    ASSERT_EQ(Settings().entries.size(), 2u);
    WriteSettingNumber("Version", 4);
    CloseSettings();
    EXPECT_EQ(ReadFile(host), before);

    CreateSettings(name);
    EXPECT_FALSE(Settings().file);
    EXPECT_EQ(ReadFile(host), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, SettingsReadOnly,
                         ::testing::Values(ReadOnlyBy::PermissionBits, ReadOnlyBy::FileAttributes),
                         [](const auto& info) { return std::string(ReadOnlyName(info.param)); });

} // namespace
