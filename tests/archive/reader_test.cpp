/*
 * Tests archive::ZipReader on archives built byte by byte with zip_bytes::Build and placed by the
 * fixture's PutArchive. Most cases go through FirstInfo, which runs Open, First and Entry in that
 * order. The name cases are parametrized by the stored bytes, the UTF-8 flag 0x800, the extra
 * field and the made-by host, and each one is also extracted with archive::Extract. The last tests
 * check the empty archive, reopening, and a failed open.
 */
#include "archive/engine.h"
#include "support/engine_fixture.h"
#include "support/zip_bytes.h"

#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

using archive::ReadOutcome;
using testing_support::EngineTest;
using zip_bytes::Build;
using zip_bytes::DosDateTime;
using zip_bytes::Entry;

class ReaderTest : public EngineTest {
  protected:
    // Opens an archive of the given entries and reads its first entry.
    ReadOutcome FirstInfo(const std::vector<Entry>& entries, ArchiveEntryInfo& info) {
        EXPECT_EQ(reader.Open(PutArchive(Build(entries))), ReadOutcome::Ok);
        EXPECT_EQ(reader.First(), ReadOutcome::Ok);
        return reader.Entry(info);
    }

    // One reader per test; the later tests call Open on it more than once to see what an earlier
    // archive leaves behind.
    archive::ZipReader reader;
};

// Only name, data, madeBy and external are set, so the other expected values come from Build's
// defaults: method 8, version needed 20, and the date 2008-05-17 14:31:58.
TEST_F(ReaderTest, ReportsEveryFieldOfTheCentralDirectory) {
    Entry e{.name = "docs/readme.txt", .data = std::string(1000, 'x')};
    e.madeBy = 0x031E;
    e.external = 0x81A40020; // Unix -rw-r--r--, archive bit
    ArchiveEntryInfo info;
    ASSERT_EQ(FirstInfo({e}, info), ReadOutcome::Ok);
    EXPECT_EQ(info.versionMadeBy, 0x031Eu);
    EXPECT_EQ(info.versionNeeded, 20u);
    EXPECT_EQ(info.generalPurposeFlag, 0u);
    EXPECT_EQ(info.compressionMethod, 8u);
    EXPECT_EQ(info.dosDateTime, DosDateTime(2008, 5, 17, 14, 31, 58));
    EXPECT_EQ(info.crc, zip_bytes::Crc(e.data));
    EXPECT_EQ(info.compressedSize, zip_bytes::RawDeflate(e.data).size());
    EXPECT_EQ(info.uncompressedSize, 1000u);
    EXPECT_EQ(info.nameLength, 15u);
    EXPECT_EQ(info.extraLength, 0u);
    EXPECT_EQ(info.commentLength, 0u);
    EXPECT_EQ(info.diskNumberStart, 0u);
    EXPECT_EQ(info.internalAttributes, 0u);
    EXPECT_EQ(info.externalAttributes, 0x81A40020u);
    EXPECT_EQ(info.second, 58u);
    EXPECT_EQ(info.minute, 31u);
    EXPECT_EQ(info.hour, 14u);
    EXPECT_EQ(info.day, 17u);
    EXPECT_EQ(info.month, 4u); // January is 0
    EXPECT_EQ(info.year, 2008u);
    EXPECT_EQ(info.name, "docs\\readme.txt");
}

// The encrypted entry's stored size is the deflated data plus the 12-byte encryption header that
// precedes it, so compressedSize is RawDeflate(data).size() + 12.
TEST_F(ReaderTest, EncryptedEntryHasBitZeroAndTheHeaderInItsSize) {
    Entry e{.name = "secret.txt", .data = "geheim geheim geheim", .password = "pw"};
    ArchiveEntryInfo info;
    ASSERT_EQ(FirstInfo({e}, info), ReadOutcome::Ok);
    EXPECT_EQ(info.generalPurposeFlag & 1u, 1u);
    EXPECT_EQ(info.compressedSize, zip_bytes::RawDeflate(e.data).size() + 12);
}

// A zero DOS date has day field 0, month field 0 and year offset 0. Month 0 minus one wraps to
// 0xFFFFFFFF in the unsigned field, and the year is 0 + 1980.
TEST_F(ReaderTest, DateHalfZeroGivesDayZeroMonthMinusOneYear1980) {
    Entry e{.name = "a.txt", .data = "a", .dosDateTime = 0};
    ArchiveEntryInfo info;
    ASSERT_EQ(FirstInfo({e}, info), ReadOutcome::Ok);
    EXPECT_EQ(info.day, 0u);
    EXPECT_EQ(info.month, 0xFFFFFFFFu);
    EXPECT_EQ(info.year, 1980u);
}

struct NameCase {
    const char* label;
    std::string stored;
    std::uint16_t flags;
    // local is the name Entry is expected to report after separator and encoding conversion.
    std::string local;
    // extra holds the raw extra-field bytes placed in the entry.
    std::string extra = {};
    std::uint16_t madeBy = 20; // host 0, as Windows tools write
    bool usable = true;        // the name may be used to write a file
};

// Google Test finds this PrintTo by argument-dependent lookup, so a failing case prints its label
// instead of the raw bytes of its fields.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class ReaderNames : public ReaderTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ReaderNames, ComeBackInLocalForm) {
    const NameCase& c = GetParam();
    Entry e{.name = c.stored, .data = "x", .flags = c.flags, .madeBy = c.madeBy};
    e.extra = c.extra;
    ArchiveEntryInfo info;
    ASSERT_EQ(FirstInfo({e}, info), ReadOutcome::Ok);
    EXPECT_EQ(info.name, c.local);
    // nameLength stays the stored byte count, not the converted one. For example,
    // "\201ber/\204.txt" is 10 bytes stored but 12 bytes once converted to UTF-8.
    EXPECT_EQ(info.nameLength, c.stored.size());

    // Extraction reads the name the same way, and writes a file under it when it can.
    const archive::ExtractReport report =
        archive::Extract(Program("test.zip"), Program("out"), {.keepPaths = 0});
    // An unusable name must be counted once as unsafe; a usable one never.
    EXPECT_EQ(report.unsafeName, c.usable ? 0 : 1);
    // When there is no backslash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // name is used.
    std::string file = c.local.substr(c.local.find_last_of('\\') + 1);
    // The read is skipped for a folder (an empty last component, as with "docs\\") and for
    // components of 255 bytes or more, such as the 499-byte and 65535-byte names.
    if (c.usable && !file.empty() && file.size() < 255) {
        EXPECT_EQ(testing_support::ReadFile(tmp.host("out/" + text::ToHostPath(file))), "x");
    }
}

// Octal escapes: cp850 0x81 (\201) and 0x84 (\204) are ü and ä; U+00E4 (ä) is \303\244
// in UTF-8, U+20AC (€) \342\202\254.
const std::string kUtf8Name = "Bericht \303\244 \342\202\254.txt";
// Byte \204 is the cp850 ä; kOemLocal is that same name in UTF-8, which is what comes back when
// the Unicode Path field is not used.
const std::string kOemName = "Bericht \204.txt"; // what a Windows tool stores
const std::string kOemLocal = "Bericht \303\244.txt";
// Three 200-byte folders and an Omega file name, with UTF-8 in the last component only.
const std::string kLongPath = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                              std::string(200, 'c') + "/\316\251.txt";

// Each instance is named by its label. The Unicode Path field replaces the name only when it is
// version 1, complete, and its CRC matches the stored name; the version 2, cut-short and other-CRC
// cases fall back to kOemLocal. Without the flag or the field, the made-by host decides: Unix and
// Mac hosts keep UTF-8 bytes, while host 0 reads every byte as cp850, so two UTF-8 bytes become
// two characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderNames,
    ::testing::Values(
        NameCase{"SeparatorsBecomeBackslashes", "docs/readme.txt", 0, "docs\\readme.txt"},
        NameCase{"FolderKeepsItsTrailingSeparator", "docs/", 0, "docs\\"},
        NameCase{"OemBytesBecomeUtf8", "\201ber/\204.txt", 0, "\303\274ber\\\303\244.txt"},
        NameCase{"Utf8FlaggedNamesAreDecodedAsUtf8", "\303\274ber.txt", 0x800, "\303\274ber.txt"},
        NameCase{"Utf8OfAnyScriptIsKept", "\xCE\xA9 \xF0\x9F\x98\x80.txt", 0x800,
                 "\xCE\xA9 \xF0\x9F\x98\x80.txt"},
        NameCase{"FlaggedBytesThatAreNotUtf8AreShownButNotUsed", "a\xFF.txt", 0x800,
                 "a\xEF\xBF\xBD.txt", "", 20, false},
        NameCase{"NameOf499BytesComesBackWhole", std::string(495, 'n') + ".txt", 0,
                 std::string(495, 'n') + ".txt"},
        NameCase{"PathOf600BytesComesBackWhole",
                 std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') +
                     ".txt",
                 0,
                 std::string(200, 'a') + "\\" + std::string(200, 'b') + "\\" +
                     std::string(200, 'c') + ".txt"},
        NameCase{"Utf8PathOf600BytesComesBackWhole", kLongPath, 0x800,
                 std::string(200, 'a') + "\\" + std::string(200, 'b') + "\\" +
                     std::string(200, 'c') + "\\\316\251.txt"},
        NameCase{"NameOfTheLongestLengthComesBackWhole", std::string(65535, 'n'), 0,
                 std::string(65535, 'n')},
        NameCase{"NameWithNulEndsThere", std::string("ok\0.txt", 7), 0, "ok", "", 20, false},
        // The Info-ZIP Unicode Path field names the entry when its CRC is the stored name's.
        NameCase{"UnicodePathField", kOemName, 0, kUtf8Name,
                 zip_bytes::UnicodePathField(kUtf8Name, zip_bytes::Crc(kOemName))},
        NameCase{"UnicodePathFieldAfterAnotherField", kOemName, 0, kUtf8Name,
                 std::string("UT\5\0\3\1\2\3\4", 9) +
                     zip_bytes::UnicodePathField(kUtf8Name, zip_bytes::Crc(kOemName))},
        NameCase{"UnicodePathFieldOverridesTheFlag", "other.txt", 0x800, kUtf8Name,
                 zip_bytes::UnicodePathField(kUtf8Name, zip_bytes::Crc("other.txt"))},
        NameCase{"UnicodePathFieldOfAnotherName", kOemName, 0, kOemLocal,
                 zip_bytes::UnicodePathField(kUtf8Name, zip_bytes::Crc("Bericht.txt"))},
        NameCase{"UnicodePathFieldOfVersion2", kOemName, 0, kOemLocal,
                 zip_bytes::UnicodePathField(kUtf8Name, zip_bytes::Crc(kOemName), 2)},
        NameCase{"UnicodePathFieldCutShort", kOemName, 0, kOemLocal,
                 zip_bytes::UnicodePathField(kUtf8Name, zip_bytes::Crc(kOemName)).substr(0, 12)},
        NameCase{"UnicodePathFieldOfAnyScript", kOemName, 0, "\303\204\xCE\xA9.txt",
                 zip_bytes::UnicodePathField("\303\204\xCE\xA9.txt", zip_bytes::Crc(kOemName))},
        // Info-ZIP's zip on Unix stores UTF-8 without flag or field.
        NameCase{"UnixUtf8WithoutFlag", kUtf8Name, 0, kUtf8Name, "", 0x031E},
        NameCase{"MacUtf8WithoutFlag", kUtf8Name, 0, kUtf8Name, "", 0x1314},
        NameCase{"UnixOemBytesStayOem", kOemName, 0, kOemLocal, "", 0x031E},
        NameCase{"UnixUtf8OfAnyScript", "\xCE\xA9.txt", 0, "\xCE\xA9.txt", "", 0x031E},
        NameCase{"WindowsUtf8BytesWithoutFlagAreOem", "\303\244.txt", 0,
                 "\342\224\234\303\261.txt"}),
    [](const auto& info) { return info.param.label; });

// An archive that is nothing but its end record opens and has no entry (the system's
// minizip alone would not find an end record at the very start of a file).
TEST_F(ReaderTest, ArchiveWithoutEntriesOpensAndReportsNoEntry) {
    // Build with no entries writes only the end record.
    ASSERT_EQ(reader.Open(PutArchive(Build({}))), ReadOutcome::Ok);
    ArchiveEntryInfo info;
    // Fields are seeded so the test can see that a Damaged Entry clears them; compare the NotOpen
    // case below, where they stay.
    info.crc = 7;
    info.name = "old";
    EXPECT_EQ(reader.First(), ReadOutcome::Damaged);
    EXPECT_EQ(reader.code(), -103);
    EXPECT_EQ(reader.Entry(info), ReadOutcome::Damaged);
    EXPECT_EQ(reader.code(), -103);
    EXPECT_EQ(info.crc, 0u);
    EXPECT_EQ(info.name, "");
}

TEST_F(ReaderTest, SecondArchiveReplacesTheFirst) {
    ASSERT_EQ(reader.Open(PutArchive(Build({Entry{.name = "first.txt"}}), "1.zip")),
              ReadOutcome::Ok);
    ASSERT_EQ(reader.Open(PutArchive(Build({Entry{.name = "second.txt"}}), "2.zip")),
              ReadOutcome::Ok);
    ArchiveEntryInfo info;
    // Entry succeeds right after Open without a call to First, so Open itself places the reader on
    // the first entry.
    ASSERT_EQ(reader.Entry(info), ReadOutcome::Ok);
    EXPECT_EQ(info.name, "second.txt");
    EXPECT_EQ(reader.First(), ReadOutcome::Ok);
    ASSERT_EQ(reader.Entry(info), ReadOutcome::Ok);
    EXPECT_EQ(info.name, "second.txt");
}

// A failed Open closes the archive that was open before it. After that, First and Entry answer
// NotOpen with code -1 and leave the record as it was.
TEST_F(ReaderTest, FailedOpenLeavesNoReaderAndRecordsUntouched) {
    ASSERT_EQ(reader.Open(PutArchive(Build({Entry{.name = "good.txt"}}), "good.zip")),
              ReadOutcome::Ok);
    testing_support::WriteFile(tmp.host("bad.zip"), "this is not a zip archive");
    EXPECT_EQ(reader.Open(Program("bad.zip")), ReadOutcome::NotOpen);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Open(Program("missing.zip")), ReadOutcome::NotOpen);
    EXPECT_EQ(reader.First(), ReadOutcome::NotOpen);
    EXPECT_EQ(reader.code(), -1);
    ArchiveEntryInfo info;
    info.crc = 42;
    info.name = "kept";
    EXPECT_EQ(reader.Entry(info), ReadOutcome::NotOpen);
    EXPECT_EQ(reader.code(), -1);
    EXPECT_EQ(info.crc, 42u);
    EXPECT_EQ(info.name, "kept");
}

} // namespace
