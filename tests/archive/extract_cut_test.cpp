// An archive cut off before its end (a download that broke off): every entry that is whole
// in it comes out byte for byte, found by walking the local headers from the start; the
// entry the cut falls into is counted missing, and nothing after it appears.
#include "archive/engine.h"
#include "archive/zip_crypto.h"
#include "support/engine_fixture.h"
#include "support/zip_bytes.h"
#include "writer_fixture.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using writer_test::RandomBytes;
using writer_test::TextBytes;

namespace fs = std::filesystem;
using testing_support::EngineTest;
using testing_support::Exists;
using testing_support::ProgressLog;
using testing_support::ReadFile;
using zip_bytes::Entry;

constexpr const char* kPassword = "geheim";

std::uint64_t Little(const std::string& s, std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = width; i-- > 0;)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Where each entry's local header begins, from the central directory of the whole
// archive (no comment, no Zip64 end records), and last where the directory begins.
std::vector<std::uint64_t> EntryStarts(const std::string& archive) {
    const std::size_t end = archive.size() - 22;
    const std::uint64_t count = Little(archive, end + 10, 2);
    std::uint64_t at = Little(archive, end + 16, 4);
    const std::uint64_t directory = at;
    std::vector<std::uint64_t> starts;
    for (std::uint64_t i = 0; i < count; ++i) {
        starts.push_back(Little(archive, at + 42, 4));
        at += 46 + Little(archive, at + 28, 2) + Little(archive, at + 30, 2) +
              Little(archive, at + 32, 2);
    }
    starts.push_back(directory);
    return starts;
}

// Every kind of entry the walk must step over: stored and deflated, with and without a data
// descriptor, with and without the traditional encryption, sizes around the chunk and the
// read sizes, an empty stored entry with a descriptor, and one in a folder.
std::vector<Entry> Kinds() {
    std::vector<Entry> e = {
        {.name = "a_stored.txt", .data = TextBytes(5000, 1), .method = 0},
        {.name = "b_deflated.txt", .data = TextBytes(150000, 2)},
        {.name = "c_descriptor.bin", .data = RandomBytes(102401, 3), .dataDescriptor = true},
        {.name = "d/empty.txt", .data = "", .method = 0, .dataDescriptor = true},
        {.name = "e_secret.txt", .data = TextBytes(262145, 4), .password = kPassword},
        {.name = "f_secret_descriptor.txt",
         .data = TextBytes(300000, 5),
         .password = kPassword,
         .dataDescriptor = true},
        {.name = "g_secret_stored.bin",
         .data = RandomBytes(102400, 6),
         .method = 0,
         .password = kPassword},
        {.name = "h_last.txt", .data = TextBytes(100, 7), .dataDescriptor = true},
    };
    return e;
}

class CutArchive : public EngineTest {
  protected:
    // Extracts the first `size` bytes of `archive` into a fresh folder.
    archive::ExtractReport ExtractCut(const std::string& archive, std::uint64_t size,
                                      const std::string& folder,
                                      const std::string& password = kPassword) {
        archive::ExtractOptions options;
        options.password = password;
        options.chunkProgress = log.Sink();
        options.entryProgress = log.Sink();
        return archive::Extract(PutArchive(archive.substr(0, size), folder + ".zip"),
                                Program(folder), options);
    }

    // The first `whole` entries are in `folder` byte for byte, the others are not.
    void ExpectWhole(const std::vector<Entry>& entries, std::size_t whole,
                     const std::string& folder) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string path = tmp.host(folder + "/" + entries[i].name);
            if (i < whole) {
                EXPECT_TRUE(Exists(path)) << folder << ": " << entries[i].name;
                EXPECT_TRUE(ReadFile(path) == entries[i].data) << folder << ": " << entries[i].name;
            } else {
                EXPECT_FALSE(Exists(path)) << folder << ": " << entries[i].name;
            }
        }
    }

    ProgressLog log;
};

TEST_F(CutArchive, GivesExactlyTheWholeEntriesWhereverItIsCut) {
    const std::vector<Entry> entries = Kinds();
    const std::string archive = zip_bytes::Build(entries);
    const std::vector<std::uint64_t> starts = EntryStarts(archive);
    ASSERT_EQ(starts.size(), entries.size() + 1);

    struct Cut {
        std::string label;
        std::uint64_t size;
        std::size_t whole;
        int missing;
    };
    std::vector<Cut> cuts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string n = std::to_string(i);
        const std::uint64_t dataStart = starts[i] + 30 + entries[i].name.size();
        // (Cut inside the first header and name, a file shows nothing of an archive: below.)
        if (i > 0) {
            cuts.push_back({"header" + n, starts[i] + 10, i, 1});
            cuts.push_back({"name" + n, starts[i] + 31, i, 1});
        }
        if (starts[i + 1] - dataStart > 4)
            cuts.push_back({"data" + n, (dataStart + starts[i + 1]) / 2, i, 1});
        // Inside the data descriptor: the entry's CRC and sizes are not all there.
        if (entries[i].dataDescriptor) {
            cuts.push_back({"descriptor" + n, starts[i + 1] - 3, i, 1});
        }
        cuts.push_back({"after" + n, starts[i + 1], i + 1, 0});
    }
    cuts.push_back({"directory", starts.back() + 20, entries.size(), 0});
    cuts.push_back({"endRecord", archive.size() - 10, entries.size(), 0});

    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.label);
        log.calls.clear();
        archive::ExtractReport report = ExtractCut(archive, cut.size, cut.label);
        EXPECT_EQ(report.opened, 1);
        EXPECT_EQ(report.incomplete, 1);
        EXPECT_EQ(report.extracted, int(cut.whole));
        EXPECT_EQ(report.missing, cut.missing);
        EXPECT_EQ(report.damagedData + report.wrongPassword + report.unsafeName +
                      report.unsupported + report.cannotCreate,
                  0);
        ExpectWhole(entries, cut.whole, cut.label);
        for (const auto& [name, percent] : log.calls) {
            EXPECT_GE(percent, 0.0f);
            EXPECT_LE(percent, 100.0f);
        }
        ASSERT_FALSE(log.calls.empty());
        EXPECT_EQ(log.calls.back(), std::make_pair(std::string(), 100.0f));
    }
}

// The archive the engine writes itself, with and without a password, cut in the middle of
// its fourth entry and right after its fifth.
TEST_F(CutArchive, TheEnginesOwnArchiveGivesItsWholeEntries) {
    std::vector<Entry> files;
    for (int i = 0; i < 7; ++i)
        files.push_back({.name = "file" + std::to_string(i) + ".txt",
                         .data = i % 2 ? RandomBytes(std::size_t(40000 * i), unsigned(i))
                                       : TextBytes(std::size_t(70000 * i + 1), unsigned(i))});
    for (const Entry& f : files)
        testing_support::WriteFile(tmp.host(f.name), f.data);
    for (const std::string password : {"", kPassword}) {
        SCOPED_TRACE(password);
        archive::ZipWriter writer;
        archive::WriterOptions options;
        options.password = password;
        options.chunkPauses = false;
        const std::string path = Program(std::string("own") + password + ".zip");
        ASSERT_EQ(writer.Create(path, options), archive::WriteOutcome::Ok);
        for (const Entry& f : files)
            ASSERT_EQ(writer.AddFile(Program(f.name), 0), archive::WriteOutcome::Ok);
        ASSERT_EQ(writer.Finish(), archive::WriteOutcome::Ok);
        const std::string archive = ReadFile(tmp.host(std::string("own") + password + ".zip"));
        const std::vector<std::uint64_t> starts = EntryStarts(archive);

        const std::string inside = "inside" + password, after = "after" + password;
        archive::ExtractReport report =
            ExtractCut(archive, (starts[3] + starts[4]) / 2, inside, password);
        EXPECT_EQ(report.extracted, 3);
        EXPECT_EQ(report.missing, 1);
        ExpectWhole(files, 3, inside);
        report = ExtractCut(archive, starts[5], after, password);
        EXPECT_EQ(report.extracted, 5);
        EXPECT_EQ(report.missing, 0);
        ExpectWhole(files, 5, after);
    }
}

// A stored entry that holds a zip archive is one file: the walk goes on after it, never
// into it.
TEST_F(CutArchive, AStoredArchiveInsideIsOneFile) {
    const std::string inner =
        zip_bytes::Build({{.name = "inner.txt", .data = "innen"},
                          {.name = "inner2.txt", .data = TextBytes(3000, 9)}});
    const std::vector<Entry> entries = {{.name = "inner.zip", .data = inner, .method = 0},
                                        {.name = "after.txt", .data = "danach"}};
    const std::string archive = zip_bytes::Build(entries);
    const std::vector<std::uint64_t> starts = EntryStarts(archive);
    // Cut inside the outer directory, and inside the inner archive's directory.
    archive::ExtractReport report = ExtractCut(archive, starts.back() + 5, "outer");
    EXPECT_EQ(report.extracted, 2);
    EXPECT_EQ(report.missing, 0);
    ExpectWhole(entries, 2, "outer");
    EXPECT_FALSE(Exists(tmp.host("outer/inner.txt")));
    report = ExtractCut(archive, starts[1] - 10, "innerCut");
    EXPECT_EQ(report.extracted, 0);
    EXPECT_EQ(report.missing, 1);
    ExpectWhole(entries, 0, "innerCut");
    EXPECT_FALSE(Exists(tmp.host("innerCut/inner.txt")));
}

// The rules of every extraction hold for walked entries too: a name leading outside is
// refused, a repeated name leaves the first file, a wrong password writes nothing, a CRC
// that does not fit writes nothing, and the walk goes on after each of them.
TEST_F(CutArchive, WalkedEntriesKeepEveryRule) {
    std::vector<Entry> entries = {
        {.name = "../outside.txt", .data = "nicht hier"},
        {.name = "same.txt", .data = "erste"},
        {.name = "same.txt", .data = "zweite"},
        {.name = "crc.txt", .data = TextBytes(4000, 3), .crc = 0x12345678},
        {.name = "crc_descriptor.txt",
         .data = TextBytes(4000, 4),
         .dataDescriptor = true,
         .crc = 0x12345678},
        {.name = "locked.txt", .data = "zu", .password = "anderes"},
        {.name = "unsupported.txt", .data = "x", .method = 12},
        {.name = "dated.txt",
         .data = "zeit",
         .dosDateTime = zip_bytes::DosDateTime(2019, 7, 1, 12, 30, 20)},
        {.name = "d/", .data = "", .method = 0},
        {.name = "d/end.txt", .data = "ende"},
    };
    const std::string archive = zip_bytes::Build(entries);
    const std::vector<std::uint64_t> starts = EntryStarts(archive);
    archive::ExtractReport report = ExtractCut(archive, starts.back() + 1, "rules");
    EXPECT_EQ(report.incomplete, 1);
    EXPECT_EQ(report.unsafeName, 1);
    ASSERT_EQ(report.repeatedNames.size(), 1u);
    EXPECT_EQ(report.repeatedNames[0], "same.txt");
    EXPECT_EQ(report.damagedData, 2);
    EXPECT_EQ(report.wrongPassword, 1);
    EXPECT_EQ(report.unsupported, 1);
    EXPECT_EQ(report.missing, 0);
    EXPECT_EQ(report.extracted, 3);
    EXPECT_FALSE(Exists(tmp.host("outside.txt")));
    EXPECT_EQ(ReadFile(tmp.host("rules/same.txt")), "erste");
    EXPECT_FALSE(Exists(tmp.host("rules/crc.txt")));
    EXPECT_FALSE(Exists(tmp.host("rules/crc_descriptor.txt")));
    EXPECT_FALSE(Exists(tmp.host("rules/locked.txt")));
    EXPECT_EQ(ReadFile(tmp.host("rules/d/end.txt")), "ende");
    // Times as the whole archive gives them.
    archive::ExtractReport full = archive::Extract(PutArchive(archive, "full.zip"), Program("full"),
                                                   archive::ExtractOptions{});
    EXPECT_EQ(full.incomplete, 0);
    EXPECT_EQ(full.extracted, report.extracted);
    EXPECT_EQ(fs::last_write_time(tmp.host("rules/dated.txt")),
              fs::last_write_time(tmp.host("full/dated.txt")));
    EXPECT_EQ(fs::last_write_time(tmp.host("rules/d")), fs::last_write_time(tmp.host("full/d")));
}

// What ends the walk: a header or data descriptor that is damaged, a deflate stream that
// does not end, an encrypted entry with a descriptor whose end only the right password
// tells, a stored entry with a descriptor whose size its header does not give.
TEST_F(CutArchive, TheFirstEntryWhoseEndIsUnknownEndsTheWalk) {
    struct Case {
        const char* label;
        Entry stopper;
        std::string password;
        int missing, wrongPassword;
    };
    const Case cases[] = {
        {"storedDescriptor",
         {.name = "s.txt", .data = "unbekannt lang", .method = 0, .dataDescriptor = true},
         kPassword,
         1,
         0},
        {"lockedDescriptor",
         {.name = "l.txt",
          .data = TextBytes(3000, 1),
          .password = "anderes",
          .dataDescriptor = true},
         kPassword,
         0,
         1},
        {"noPassword",
         {.name = "l.txt",
          .data = TextBytes(3000, 1),
          .password = kPassword,
          .dataDescriptor = true},
         "",
         0,
         1},
        {"unsupportedDescriptor",
         {.name = "u.txt", .data = "x", .method = 12, .dataDescriptor = true},
         kPassword,
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<Entry> entries = {{.name = "first.txt", .data = "zuerst"},
                                            c.stopper,
                                            {.name = "never.txt", .data = "nie"}};
        const std::string archive = zip_bytes::Build(entries);
        archive::ExtractReport report =
            ExtractCut(archive, EntryStarts(archive).back() + 2, c.label, c.password);
        EXPECT_EQ(report.extracted, 1);
        // A wrong password passes the check byte 1 time in 256; the stream then breaks.
        EXPECT_EQ(report.missing + report.wrongPassword, c.missing + c.wrongPassword);
        if (c.password.empty()) {
            EXPECT_EQ(report.wrongPassword, c.wrongPassword);
        }
        ExpectWhole(entries, 1, c.label);
    }

    // Damage by bytes: the second header's signature, its name length running past the
    // end, its deflate stream, its data descriptor.
    const std::vector<Entry> entries = {
        {.name = "first.txt", .data = "zuerst"},
        {.name = "second.txt", .data = TextBytes(5000, 2), .dataDescriptor = true},
        {.name = "never.txt", .data = "nie"}};
    const std::string archive = zip_bytes::Build(entries);
    const std::vector<std::uint64_t> starts = EntryStarts(archive);
    const std::uint64_t second = starts[1], dataStart = second + 30 + 10;
    const struct {
        const char* label;
        std::uint64_t at;
        char byte;
    } damages[] = {
        {"signature", second + 2, 'X'},
        {"nameLength", second + 27, '\x7F'},
        {"stream", dataStart, '\xFF'},
        {"descriptor", starts[2] - 8, '\x55'},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.label);
        std::string damaged = archive;
        damaged[d.at] = d.byte;
        archive::ExtractReport report = ExtractCut(damaged, starts.back() + 1, d.label);
        EXPECT_EQ(report.extracted, 1);
        EXPECT_EQ(report.missing, 1);
        ExpectWhole(entries, 1, d.label);
    }
}

// A password written in cp1252, as earlier builds and Windows tools write it, is tried
// first in UTF-8. When the UTF-8 form passes the check byte by chance (1 time in 256), the
// walk follows the stream with it, finds garbage, and then tries the next form: the entry
// is whole, not missing. The archive is built again until its random header lets the
// UTF-8 form pass (a few hundred builds; the bound misses once in 10^8).
TEST_F(CutArchive, AWrongFormThatPassesTheCheckByteGivesWayToTheNext) {
    const std::string password = "Grüße";
    const Entry secret{.name = "geheim.txt",
                       .data = TextBytes(40000, 3),
                       .password = "Gr\xFC\xDF"
                                   "e", // cp1252
                       .dataDescriptor = true};
    const std::vector<Entry> entries = {secret, {.name = "z.txt", .data = TextBytes(9000, 4)}};
    std::string archive;
    for (int tries = 0; tries < 5000 && archive.empty(); ++tries) {
        std::string built = zip_bytes::Build(entries);
        unsigned char header[ZipCrypto::kHeaderSize];
        std::memcpy(header, built.data() + 30 + secret.name.size(), sizeof header);
        if (ZipCrypto(password).CheckHeader(header, std::uint8_t(secret.dosDateTime >> 8)))
            archive = built;
    }
    ASSERT_FALSE(archive.empty());
    const archive::ExtractReport report =
        ExtractCut(archive, EntryStarts(archive)[1] + 40, "cp1252", password);
    EXPECT_EQ(report.extracted, 1);
    EXPECT_EQ(report.missing, 1);
    ExpectWhole(entries, 1, "cp1252");
}

// The reader lists a cut archive's whole entries, so the unpack asks for a password when
// one of them is encrypted; an encrypted entry whose end only the password tells is listed
// last.
TEST_F(CutArchive, TheReaderListsTheWholeEntries) {
    const std::vector<Entry> entries = {
        {.name = "d/", .data = "", .method = 0},
        {.name = "plain.txt", .data = "offen", .dataDescriptor = true},
        {.name = "secret.txt",
         .data = TextBytes(2000, 1),
         .password = kPassword,
         .dataDescriptor = true},
        {.name = "hidden.txt", .data = "dahinter"},
    };
    const std::string archive = zip_bytes::Build(entries);
    archive::ZipReader reader;
    ASSERT_EQ(reader.Open(PutArchive(archive.substr(0, EntryStarts(archive).back() + 30))),
              archive::ReadOutcome::Ok);
    EXPECT_TRUE(reader.IsIncomplete());
    std::vector<std::string> names;
    ArchiveEntryInfo info;
    for (auto step = reader.First(); step == archive::ReadOutcome::Ok; step = reader.Next()) {
        ASSERT_EQ(reader.Entry(info), archive::ReadOutcome::Ok);
        names.push_back(info.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"d\\", "plain.txt", "secret.txt"}));
    EXPECT_EQ(info.generalPurposeFlag & 1u, 1u);
    EXPECT_EQ(reader.Next(), archive::ReadOutcome::End);
}

// Files that are no zip archive at all stay unopened, and so does one cut before its first
// header and name are whole: nothing of an archive shows. Cut after them, it opens, gives
// nothing, and that entry is missing.
TEST_F(CutArchive, NoArchiveAtAllIsNotOpened) {
    const std::string whole = zip_bytes::Build({{.name = "a.txt", .data = "a"}});
    for (const std::string& bytes :
         {std::string(), std::string("PK"), RandomBytes(5000, 1),
          std::string("MZ") + whole.substr(0, 40), whole.substr(0, 12), whole.substr(0, 34)}) {
        archive::ZipReader reader;
        EXPECT_EQ(reader.Open(PutArchive(bytes, "none.zip")), archive::ReadOutcome::NotOpen);
        archive::ExtractReport report =
            archive::Extract(Program("none.zip"), Program("none"), archive::ExtractOptions{});
        EXPECT_EQ(report.opened, 0);
        EXPECT_FALSE(Exists(tmp.host("none")));
    }
    archive::ExtractReport report = ExtractCut(whole, 35, "headerOnly");
    EXPECT_EQ(report.opened, 1);
    EXPECT_EQ(report.incomplete, 1);
    EXPECT_EQ(report.extracted, 0);
    EXPECT_EQ(report.missing, 1);
}

// A file of nothing but headers, each claiming data the file does not hold, or an endless
// run of empty entries: the walk steps over each once, without reserving what they claim.
TEST_F(CutArchive, HostileHeadersCostOneStepEach) {
    std::vector<Entry> empties;
    for (int i = 0; i < 4000; ++i)
        empties.push_back({.name = "e" + std::to_string(i % 50), .data = "", .method = 0});
    std::string archive = zip_bytes::Build(empties);
    archive::ExtractReport report = ExtractCut(archive, EntryStarts(archive).back(), "empties");
    EXPECT_EQ(report.extracted, 50);
    EXPECT_EQ(int(report.repeatedNames.size()), 4000 - 50);
    EXPECT_EQ(report.missing, 0);

    const std::string claim = zip_bytes::Build({{.name = "big",
                                                 .data = "x",
                                                 .method = 0,
                                                 .uncompressedSize = 0xFFFFFFF0u,
                                                 .compressedSizeExtra = 0x7FFFFFF0u}});
    report = ExtractCut(claim, EntryStarts(claim).back(), "claim");
    EXPECT_EQ(report.extracted, 0);
    EXPECT_EQ(report.missing, 1);
}

} // namespace
