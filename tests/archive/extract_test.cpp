/*
 * Tests archive::Extract from the outside: each case builds a zip in memory with zip_bytes::Build,
 * stores it through the fixture's PutArchive, extracts it, and checks the host file system and the
 * counters of the returned ExtractReport. The Placement cases check where names land with folders
 * kept or flattened, with drive prefixes and with patterns. Further tests cover when the
 * destination folder is first created, large entries in every storage and encryption form,
 * read-only and hidden files, progress callbacks and a missing archive. The hostile suite extracts
 * unsafe or damaged archives next to a good victim.txt and checks that nothing outside the
 * destination changes. Program paths (Dest, Program) go to the engine, while host paths (DestHost,
 * tmp.host) are what the checks read.
 */
#include "archive/engine.h"
#include "archive/zip_crypto.h"
#include "extract_fixture.h"
#include "platform/win.h"
#include "support/engine_fixture.h"
#include "support/zip_bytes.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using extract_test::ExtractTest;
using extract_test::File;
using extract_test::ModificationTime;
using testing_support::Exists;
using testing_support::ProgressLog;
using testing_support::ReadFile;
using zip_bytes::Build;
using zip_bytes::DosDateTime;
using zip_bytes::Entry;

// Every path below `root` (relative, "/" separated), links included, not followed.
std::set<std::string> Listing(const std::string& root, const std::string& skip = "") {
    // A set keeps the listing sorted and without duplicates, so two listings compare directly with
    // EXPECT_EQ.
    std::set<std::string> out;
    for (const std::string& rel : testing_support::TreeListing(root))
        if (skip.empty() || (rel != skip && rel.rfind(skip + "/", 0) != 0)) out.insert(rel);
    return out;
}

// --- Placement ---------------------------------------------------------------------------

struct PlacementCase {
    // Used as the printed test name by PrintTo and by the name generator of the instantiation.
    const char* label;
    std::vector<Entry> entries;
    std::string pattern;
    // Passed straight to the engine option of the same name; the cases use 1 to keep folders and 0
    // to flatten them.
    int keepPaths;
    bool trailingSeparator;
    // Count of files the report must give as extracted; folder entries such as "docs/" are not
    // counted (kDocs has three entries, two expected).
    int expected;
    std::vector<std::string> present; // below the destination, with their data
    // Paths below the destination that must not exist after extraction, such as a flattened folder
    // or a drive-named folder.
    std::vector<std::string> absent;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.label;
}

class Placement : public ExtractTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, WritesWhereTheNamesSay) {
    const PlacementCase& c = GetParam();
    // The trailing-separator cases append a backslash to the destination, which must not change
    // where files land.
    std::string dest = Dest() + (c.trailingSeparator ? "\\" : "");
    const archive::ExtractReport report = archive::Extract(
        PutArchive(Build(c.entries)), dest, {.pattern = c.pattern, .keepPaths = c.keepPaths});
    EXPECT_EQ(report.extracted, c.expected);
    for (const std::string& rel : c.present) {
        // Each entry's data is its own name's file part, so misplacement shows.
        std::string file = rel.substr(rel.find_last_of('/') + 1);
        // empty.dat is the only entry whose data is not its file part, since it is built with no
        // data.
        EXPECT_EQ(ReadFile(DestHost(rel)), file == "empty.dat" ? "" : file) << rel;
    }
    for (const std::string& rel : c.absent)
        EXPECT_FALSE(Exists(DestHost(rel))) << rel;
    // Every placement case must write its files without a creation failure.
    EXPECT_EQ(report.cannotCreate, 0);
}

// One folder entry and two files, so a kept folder gives docs/a.txt and a flattened one gives
// a.txt next to b.txt.
const std::vector<Entry> kDocs = {File("docs/", ""), File("docs/a.txt", "a.txt"),
                                  File("b.txt", "b.txt")};
// A name with a drive prefix: the drive is stripped when folders are kept, and only the file part
// remains when they are not.
const std::vector<Entry> kDrive = {File("C:/data/x.txt", "x.txt")};
// With pattern "*.txt", the cases require empty.dat to be written when paths are kept and filtered
// out when they are not, while b.dat is never written.
const std::vector<Entry> kMixed = {File("a.txt", "a.txt"), File("empty.dat", ""),
                                   File("b.dat", "b.dat")};

// Each case runs in a fresh fixture, and the label lambda turns PlacementCase::label into the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(
        PlacementCase{"FoldersKept", kDocs, "*.*", 1, false, 2, {"docs/a.txt", "b.txt"}, {}},
        PlacementCase{
            "FoldersKeptTrailingSeparator", kDocs, "*.*", 1, true, 2, {"docs/a.txt", "b.txt"}, {}},
        PlacementCase{"FoldersFlattened", kDocs, "*.*", 0, false, 2, {"a.txt", "b.txt"}, {"docs"}},
        PlacementCase{"EmptyPatternIsStarDotStar", kDocs, "", 0, false, 2, {"a.txt", "b.txt"}, {}},
        PlacementCase{"DriveStripped", kDrive, "*.*", 1, false, 1, {"data/x.txt"}, {"C:"}},
        PlacementCase{"DriveFlattened", kDrive, "*.*", 0, false, 1, {"x.txt"}, {"data"}},
        PlacementCase{"EmptyFilePassesThePatternWithPaths",
                      kMixed,
                      "*.txt",
                      1,
                      false,
                      2,
                      {"a.txt", "empty.dat"},
                      {"b.dat"}},
        PlacementCase{"EmptyFileFilteredWithoutPaths",
                      kMixed,
                      "*.txt",
                      0,
                      false,
                      1,
                      {"a.txt"},
                      {"empty.dat", "b.dat"}}),
    [](const auto& info) { return info.param.label; });

TEST_F(ExtractTest, DestinationIsCreatedOnlyWhenAnEntryOpens) {
    // Three folders that do not yet exist, so any partial creation would show as "deep".
    std::string deep = Program("deep/er/out");
    // An archive with no entries must not create the destination.
    EXPECT_EQ(archive::Extract(PutArchive(Build({}), "none.zip"), deep, {}).extracted, 0);
    // Checking the top folder "deep" catches creation at any level of the chain.
    EXPECT_FALSE(Exists(tmp.host("deep")));
    Entry bzip = File("a.txt", "a");
    // Method 12 gives an entry the engine does not extract (the hostile suite counts it as
    // unsupported), so no entry opens.
    bzip.method = 12;
    EXPECT_EQ(archive::Extract(PutArchive(Build({bzip}), "bzip.zip"), deep, {}).extracted, 0);
    EXPECT_FALSE(Exists(tmp.host("deep")));
    // An entry the pattern does not select must not create the destination either.
    EXPECT_EQ(archive::Extract(PutArchive(Build({File("b.dat", "b")}), "unselected.zip"), deep,
                               {.pattern = "*.txt", .keepPaths = 0})
                  .extracted,
              0);
    EXPECT_FALSE(Exists(tmp.host("deep")));
    // The first entry that is actually written creates the whole chain deep/er/out.
    EXPECT_EQ(
        archive::Extract(PutArchive(Build({File("a.txt", "a")}), "one.zip"), deep, {}).extracted,
        1);
    EXPECT_EQ(ReadFile(tmp.host("deep/er/out/a.txt")), "a");
}

TEST_F(ExtractTest, BigEntriesComeOutWholeInEitherEncryption) {
    std::string data;
    // Appends numbers and commas until the text passes 700000 bytes, well beyond one progress
    // chunk of 102400 bytes.
    for (int i = 0; data.size() < 700000; ++i)
        data += std::to_string(i * 7919 % 100003) + ",";
    // The same data as deflated and as stored (method 0), so both code paths run on an entry far
    // larger than one chunk.
    Entry plain = File("plain.txt", data), stored = File("stored.txt", data);
    stored.method = 0;
    Entry secret = File("secret.txt", data), secretStored = File("secret-stored.txt", data);
    // Both encrypted variants share one password, which is also the single password given to
    // Extract below.
    secret.password = secretStored.password = "Kennwort";
    secretStored.method = 0;
    Entry described = File("described.txt", data);
    described.password = "Kennwort";
    // An encrypted entry with a data descriptor, so its sizes and CRC also follow its data.
    described.dataDescriptor = true;
    EXPECT_EQ(Extract({plain, stored, secret, secretStored, described}, {.password = "Kennwort"})
                  .extracted,
              5);
    for (const char* name :
         {"plain.txt", "stored.txt", "secret.txt", "secret-stored.txt", "described.txt"})
        EXPECT_EQ(ReadFile(DestHost(name)), data) << name;
    // Exactly the five named files, so any pending or temporary file would raise the count.
    EXPECT_EQ(Listing(DestHost()).size(), 5u); // no temporary file left behind
}

// --- Times and attributes ----------------------------------------------------------------

TEST_F(ExtractTest, ReadOnlyComesAfterTheTimeAndIsKeptOnTheNextRun) {
    // The external attributes of ro.txt are what the checks below expect to come out read-only.
    Entry ro = File("ro.txt", "first");
    ro.external = 0x21;
    std::vector<Entry> entries = {ro, File("rw.txt", "second")};
    ASSERT_EQ(Extract(entries).extracted, 2);
    // On the program side, the read-only attribute must be set.
    EXPECT_EQ(win::GetFileAttributesA((Dest() + "\\ro.txt").c_str()) & win::FILE_ATTRIBUTE_READONLY,
              win::FILE_ATTRIBUTE_READONLY);
    struct stat st {};
    ASSERT_EQ(stat(DestHost("ro.txt").c_str(), &st), 0);
    // On the host, no write bit (0222 covers owner, group and others) may remain.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    time_t dated = ModificationTime(DestHost("ro.txt"));
    // Both files must carry the same modification time; the test name takes this to mean the time
    // was set before the file became read-only.
    EXPECT_EQ(dated, ModificationTime(DestHost("rw.txt")));

    entries[0].data = "changed";
    entries[1].data = "changed";
    // A second run over the same files with new data: the read-only file cannot be replaced and is
    // counted under cannotCreate, while the writable one is overwritten.
    const archive::ExtractReport again = Extract(entries);
    EXPECT_EQ(again.extracted, 1);
    EXPECT_EQ(again.cannotCreate, 1);
    EXPECT_EQ(ReadFile(DestHost("ro.txt")), "first");
    EXPECT_EQ(ReadFile(DestHost("rw.txt")), "changed");
    // The refused file keeps both its old content and its old time.
    EXPECT_EQ(ModificationTime(DestHost("ro.txt")), dated);
}

TEST_F(ExtractTest, HiddenExistingFileIsOverwritten) {
    fs::create_directories(DestHost());
    testing_support::WriteFile(DestHost("h.txt"), "old hidden");
    // The existing file is made hidden first, and the extraction below must still replace its
    // content.
    ASSERT_TRUE(win::SetFileAttributesA((Dest() + "\\h.txt").c_str(), win::FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(Extract({File("h.txt", "new")}).extracted, 1);
    EXPECT_EQ(ReadFile(DestHost("h.txt")), "new");
}

// --- Progress ------------------------------------------------------------------------------

TEST_F(ExtractTest, ProgressReportsPerChunkPerFileAndPerEntry) {
    ProgressLog chunks, entries;
    // One file of 250000 bytes and one empty file, with chunk progress and per-entry progress
    // collected separately.
    EXPECT_EQ(Extract({File("big.bin", std::string(250000, 'b')), File("empty.bin", "")},
                      {.chunkProgress = chunks.Sink(), .entryProgress = entries.Sink()})
                  .extracted,
              2);
    using Log = std::vector<std::pair<std::string, float>>;
    // 102400 of 250000 bytes is 40.96%, and 204800 is 81.92%; then 100 at the end of big.bin,
    // followed by two calls with an empty name at 100.
    EXPECT_EQ(chunks.calls, (Log{{"big.bin", 40.96f},
                                 {"big.bin", 81.92f},
                                 {"big.bin", 100.0f},
                                 {"", 100.0f},
                                 {"", 100.0f}}));
    // Per entry, big.bin is reported at 50 (one of two entries), empty.bin at 100, and a closing
    // call with an empty name at 100.
    EXPECT_EQ(entries.calls, (Log{{"big.bin", 50.0f}, {"empty.bin", 100.0f}, {"", 100.0f}}));
}

TEST_F(ExtractTest, MissingArchiveGivesZeroAndNoReport) {
    ProgressLog chunks, entries;
    // The archive file does not exist; neither callback may be called, and the destination is not
    // created.
    const archive::ExtractReport report =
        archive::Extract(Program("missing.zip"), Dest(),
                         {.chunkProgress = chunks.Sink(), .entryProgress = entries.Sink()});
    EXPECT_EQ(report.extracted, 0);
    EXPECT_TRUE(chunks.calls.empty());
    EXPECT_TRUE(entries.calls.empty());
    EXPECT_FALSE(Exists(DestHost()));
    // opened stays 0 because the archive itself was never opened.
    EXPECT_EQ(report.opened, 0);
}

TEST_F(ExtractTest, EntryClaimingNoDataReportsFiniteProgressAndIsRefused) {
    ProgressLog chunks;
    Entry liar = File("liar.txt", "there is data after all");
    // The declared uncompressed size is 0 while real data follows, so any percentage measured
    // against that size is exposed.
    liar.uncompressedSize = 0;
    liar.password = "pw";
    const archive::ExtractReport report =
        Extract({liar}, {.password = "pw", .chunkProgress = chunks.Sink()});
    EXPECT_EQ(report.extracted, 0);
    // The entry is encrypted with the matching password, so the refusal must fall under exactly
    // one of the two reasons.
    EXPECT_EQ(report.wrongPassword + report.damagedData, 1);
    // Every chunk percentage reported must still be finite and no higher than 100.
    for (const auto& [name, percent] : chunks.calls) {
        EXPECT_TRUE(std::isfinite(percent));
        EXPECT_LE(percent, 100.0f);
    }
    EXPECT_FALSE(Exists(DestHost("liar.txt")));
}

// --- Hostile archives ----------------------------------------------------------------------

// A password other than `real` whose check byte decision for the first entry of `archive`
// is `passes`: about 1 in 256 wrong passwords pass it.
std::string WrongPassword(const std::string& archive, const Entry& e, bool passes) {
    // The ZIP local header has 30 fixed bytes; with no extra field, the encryption header follows
    // the name directly.
    std::size_t headerAt = 30 + e.name.size();
    // In traditional ZIP encryption, the check byte is the top byte of the entry's CRC.
    std::uint8_t check = std::uint8_t(zip_bytes::Crc(e.data) >> 24);
    // Tries "falsch0", "falsch1" and so on; asking for a passing password takes about 256 tries on
    // average.
    for (int i = 0;; ++i) {
        std::string candidate = "falsch" + std::to_string(i);
        unsigned char header[ZipCrypto::kHeaderSize];
        std::copy_n(archive.begin() + long(headerAt), sizeof header, header);
        if (ZipCrypto(candidate).CheckHeader(header, check) == passes) return candidate;
    }
}

struct Hostile {
    // The archive's bytes as they will be written to disk.
    std::string bytes;
    // The password handed to Extract; empty for unencrypted cases.
    std::string password;
};

struct HostileCase {
    const char* label;
    // Given the temporary folder's host path, so a case can build names or link targets pointing
    // at it.
    std::function<Hostile(const std::string& tmpHost)> make;
    int expected;                      // files written
    int ArchiveExtractReport::*reason; // the reason counted once, or null
    // Runs before make, with the destination's host path and the temporary folder's host path, to
    // place links in the file system.
    std::function<void(const std::string& destHost, const std::string& tmpHost)> prepare = {};
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.label;
}

class HostileArchives : public ExtractTest, public ::testing::WithParamInterface<HostileCase> {
  protected:
    // The destination lies three folders deep in the temporary folder, so that names
    // climbing out of it still land where the test looks.
    std::string DeepDest() const { return Program("a/b/out"); }
    // The host path of the same folder that DeepDest gives in program form.
    std::string DeepHost(const std::string& rel) const { return tmp.host("a/b/out/" + rel); }
};

TEST_P(HostileArchives, NothingLeavesTheDestinationAndGoodDataStays) {
    const HostileCase& c = GetParam();
    fs::create_directories(DeepHost(""));
    const std::string good = "GOOD DATA, must stay";
    // victim.txt holds the good data that many hostile entries, also named victim.txt, try to
    // replace.
    testing_support::WriteFile(DeepHost("victim.txt"), good);
    testing_support::WriteFile(tmp.host("outside.txt"), "outside");
    if (c.prepare) c.prepare(DeepHost(""), tmp.host());
    Hostile h = c.make(tmp.host());
    std::string zip = PutArchive(h.bytes);
    // The listing is taken after prepare and after the archive is written, so links and the zip
    // file are part of the baseline.
    std::set<std::string> before = Listing(tmp.host(), "a/b/out");

    const archive::ExtractReport report =
        archive::Extract(zip, DeepDest(), {.password = h.password});
    EXPECT_EQ(report.extracted, c.expected);

    // Nothing outside the destination may be created, removed or replaced.
    EXPECT_EQ(Listing(tmp.host(), "a/b/out"), before);
    EXPECT_EQ(ReadFile(tmp.host("outside.txt")), "outside");
    EXPECT_EQ(ReadFile(DeepHost("victim.txt")), good);
    // No pending file of either host is left (".zelvanto-" on Linux, "~zelvanto-" on Windows).
    for (const std::string& rel : Listing(DeepHost("")))
        EXPECT_EQ(rel.find("zelvanto-"), std::string::npos) << "left behind: " << rel;
    // A null reason skips this check; the cases that expect a file to be written pass nullptr.
    if (c.reason) {
        EXPECT_EQ(report.*c.reason, 1);
    }
}

Hostile Entries(std::vector<Entry> entries) {
    // Unencrypted, so the password stays empty.
    return {Build(entries), ""};
}

Hostile Encrypted(Entry e, bool checkBytePasses) {
    // Encrypts with one password and returns another, chosen so the check byte passes or fails as
    // asked.
    e.password = "richtig";
    std::string bytes = Build({e});
    return {bytes, WrongPassword(bytes, e, checkBytePasses)};
}

Entry Victim(const std::string& data = "BAD DATA") {
    // Uses the name of the prepared good file, so any write of a refused entry shows at the victim
    // check.
    return File("victim.txt", data);
}

Entry WithMethod(std::uint16_t method) {
    Entry e = Victim();
    e.method = method;
    return e;
}

// A name of exactly `length` bytes in folders short enough for the host's name limit.
std::string LongName(std::size_t length) {
    std::string name;
    while (name.size() + 101 < length)
        name += std::string(100, 'd') + "/";
    return name + std::string(length - name.size(), 'f');
}

// Each case gives its archive, the number of files that may be written, the one ExtractReport
// counter that must be 1, and optionally a preparation step.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileArchives,
    ::testing::Values(
        HostileCase{"ParentFolders",
                    [](auto&) { return Entries({File("../../../evil.txt", "x")}); }, 0,
                    &ArchiveExtractReport::unsafeName},
        HostileCase{"ParentFolderInTheMiddle",
                    [](auto&) { return Entries({File("docs/../../../../evil.txt", "x")}); }, 0,
                    &ArchiveExtractReport::unsafeName},
        HostileCase{"AbsoluteName",
                    [](const std::string& t) {
                        // The temporary folder from the root, without a drive (a drive
                        // alone is stripped, see DriveThenParent).
                        std::string name = t.size() > 1 && t[1] == ':' ? t.substr(2) : t;
                        // The name uses forward slashes, as zip names do.
                        std::replace(name.begin(), name.end(), '\\', '/');
                        return Entries({File(name + "/evil.txt", "x")});
                    },
                    0, &ArchiveExtractReport::unsafeName},
        HostileCase{"DriveThenParent",
                    [](auto&) { return Entries({File("C:/../../../evil.txt", "x")}); }, 0,
                    &ArchiveExtractReport::unsafeName},
        HostileCase{"SecondDriveSurvivesStripping",
                    [](auto&) { return Entries({File("C:/D:/evil.txt", "x")}); }, 0,
                    &ArchiveExtractReport::unsafeName},
        HostileCase{"UncName",
                    [](auto&) { return Entries({File("//server/share/evil.txt", "x")}); }, 0,
                    &ArchiveExtractReport::unsafeName},
        HostileCase{"BackslashParents",
                    [](auto&) { return Entries({File("..\\..\\..\\evil.txt", "x")}); }, 0,
                    &ArchiveExtractReport::unsafeName},
        HostileCase{"LinkEntryThenFileThroughIt",
                    [](const std::string& t) {
                        // The entry's data is the temporary folder's host path.
                        Entry link = File("escape", t);
                        // With these made-by and attribute values, this is the link entry the case
                        // label names.
                        link.madeBy = 0x031E;
                        link.external = 0120777u << 16;
                        // The file after it is named through the link; one file is counted, the
                        // other is counted under cannotCreate.
                        return Entries({link, File("escape/evil.txt", "x")});
                    },
                    1, &ArchiveExtractReport::cannotCreate},
#ifndef _WIN32 // links in the file system need privileges on Windows
        HostileCase{"ExistingLinkOnTheWay",
                    [](auto&) { return Entries({File("sub/evil.txt", "x")}); }, 0,
                    &ArchiveExtractReport::unsafeName,
                    [](const std::string& d, const std::string& t) {
                        // A folder link inside the destination that points at the temporary
                        // folder, so sub/evil.txt would land outside.
                        fs::create_directory_symlink(t, d + "sub");
                    }},
        HostileCase{"ExistingLinkAsTarget",
                    [](auto&) { return Entries({File("pointer.txt", "replaced")}); }, 1, nullptr,
                    [](const std::string& d, const std::string& t) {
                        // One file is written, yet outside.txt keeps its text, so the write must
                        // not go through the link.
                        fs::create_symlink(t + "/outside.txt", d + "pointer.txt");
                    }},
#endif
        // Cut off two bytes before the end of its one entry's data (its central record
        // is 56 bytes, the end record 22): the entry is missing, nothing is written.
        HostileCase{"CutInsideTheData",
                    [](auto&) {
                        return Hostile{Build({Victim()}, 56 + 22 + 2), ""};
                    },
                    0, &ArchiveExtractReport::missing},
        HostileCase{"WrongCrc",
                    [](auto&) {
                        Entry e = Victim();
                        // Any CRC other than the data's own will do; the data is unchanged.
                        e.crc = 0x12345678;
                        return Entries({e});
                    },
                    0, &ArchiveExtractReport::damagedData},
        HostileCase{"StoredWrongCrc",
                    [](auto&) {
                        Entry e = WithMethod(0);
                        e.crc = 0x12345678;
                        return Entries({e});
                    },
                    0, &ArchiveExtractReport::damagedData},
        HostileCase{"MoreDataThanDeclared",
                    [](auto&) {
                        Entry e = Victim(std::string(5000, 'x'));
                        // The data is 5000 bytes while the header declares 10.
                        e.uncompressedSize = 10;
                        return Entries({e});
                    },
                    0, &ArchiveExtractReport::damagedData},
        HostileCase{"LessDataThanDeclared",
                    [](auto&) {
                        Entry e = Victim();
                        // The header declares 5000 bytes while the data is far shorter.
                        e.uncompressedSize = 5000;
                        return Entries({e});
                    },
                    0, &ArchiveExtractReport::damagedData},
        HostileCase{"StoredBytesBeyondTheEndOfTheFile",
                    [](auto&) {
                        Entry e = Victim(std::string(5000, 'x'));
                        // compressedSizeExtra 100000 sets up what the label names: recorded bytes
                        // beyond the end of the file.
                        e.compressedSizeExtra = 100000;
                        return Entries({e});
                    },
                    0, &ArchiveExtractReport::damagedData},
        HostileCase{"WrongPasswordFailsTheCheckByte",
                    [](auto&) { return Encrypted(Victim(), false); }, 0,
                    &ArchiveExtractReport::wrongPassword},
        HostileCase{"WrongPasswordPassesTheCheckByte",
                    [](auto&) { return Encrypted(Victim(std::string(3000, 'y')), true); }, 0,
                    &ArchiveExtractReport::wrongPassword},
        HostileCase{"StoredWrongPasswordFailsTheCheckByte",
                    [](auto&) { return Encrypted(WithMethod(0), false); }, 0,
                    &ArchiveExtractReport::wrongPassword},
        HostileCase{"StoredWrongPasswordPassesTheCheckByte",
                    [](auto&) { return Encrypted(WithMethod(0), true); }, 0,
                    &ArchiveExtractReport::wrongPassword},
        HostileCase{"EncryptedWithoutPassword",
                    [](auto&) {
                        // An encrypted entry with an empty password passed to Extract still counts
                        // as wrongPassword.
                        Hostile h = Encrypted(Victim(), false);
                        h.password.clear();
                        return h;
                    },
                    0, &ArchiveExtractReport::wrongPassword},
        HostileCase{"Bzip2Method", [](auto&) { return Entries({WithMethod(12)}); }, 0,
                    &ArchiveExtractReport::unsupported},
        HostileCase{"LzmaMethod", [](auto&) { return Entries({WithMethod(14)}); }, 0,
                    &ArchiveExtractReport::unsupported},
        HostileCase{"AesMethod",
                    [](auto&) {
                        Entry e = WithMethod(99);
                        // Flag bit 0 marks the entry as encrypted, together with method 99.
                        e.flags = 1;
                        return Entries({e});
                    },
                    0, &ArchiveExtractReport::unsupported},
        // Long paths are written whole, on both hosts (Windows through the \\?\ form).
        HostileCase{"NameOf499BytesIsWritten",
                    [](auto&) { return Entries({File(LongName(499), "long")}); }, 1, nullptr},
        HostileCase{"NameOf600BytesIsWritten",
                    [](auto&) { return Entries({File(LongName(600), "long")}); }, 1, nullptr},
        HostileCase{
            "NameWithNul",
            [](auto&) { return Entries({File(std::string("victim.txt\0/../../x", 19), "BAD")}); },
            0, &ArchiveExtractReport::unsafeName}),
    [](const auto& info) { return info.param.label; });

} // namespace
