// Small files are written by a second thread while the next entries are read. An
// extraction does the same as one that writes every file on the caller's thread: with
// entry counts around the number handed over at once, sizes around the hand-off limit,
// every outcome mixed in, over files already there, and on a full disk; its progress is
// reported on the caller's thread, in the order of the entries.
#include "archive/engine.h"
#include "archive/zip_crypto.h"
#include "support/engine_fixture.h"
#include "support/zip_bytes.h"
#include "writer_fixture.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>
#ifndef _WIN32
#include "support/file_limit.h"
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::EngineTest;
using testing_support::ReadFile;
using testing_support::WriteFile;
using writer_test::TextBytes;
using zip_bytes::Entry;

// The file part of every file below `root` ("/" separated) with its bytes and time.
using Tree = std::map<std::string, std::pair<std::string, fs::file_time_type>>;

Tree TreeOf(const std::string& hostRoot) {
    Tree tree;
    for (const std::string& rel : testing_support::TreeListing(hostRoot)) {
        const fs::path path = fs::path(hostRoot) / rel;
        if (fs::is_regular_file(path))
            tree[rel] = {ReadFile(path.string()), fs::last_write_time(path)};
    }
    return tree;
}

// An archive of `count` entries that takes every course an entry can: small files in
// folders, files around the hand-off limit, folder entries, a damaged entry, a repeated
// name, an unsafe name, and one encrypted with the password's cp1252 bytes (so that the
// UTF-8 form fails first).
std::vector<Entry> Mixed(int count) {
    std::vector<Entry> entries;
    const std::uint32_t limit = archive::kHandOffLimit;
    for (int i = 0; i < count; ++i) {
        const std::string folder = "ordner" + std::to_string(i / 5) + "/";
        Entry e{.name = folder + "datei" + std::to_string(i) + ".txt",
                .data = TextBytes(std::size_t(100 + 997 * i % 40000), i)};
        if (i % 9 == 4) e.data = TextBytes(limit - 1 + std::size_t(i % 3), i); // limit - 1 ... + 1
        if (i % 7 == 3) e.crc = zip_bytes::Crc(e.data) ^ 1;
        if (i % 11 == 5) e.name = entries.back().name;
        if (i % 13 == 6) e.name = "../weg" + std::to_string(i) + ".txt";
        if (i % 6 == 2)
            entries.push_back({.name = folder + "leer" + std::to_string(i) + "/",
                               .data = "",
                               .method = 0,
                               .external = 0x10});
        if (i % 8 == 7)
            e.password = "Gr\xFC\xDF"
                         "e"; // cp1252
        entries.push_back(std::move(e));
    }
    return entries;
}

void ExpectSameReport(const archive::ExtractReport& a, const archive::ExtractReport& b) {
    EXPECT_EQ(std::tie(a.opened, a.extracted, a.unsafeName, a.wrongPassword, a.damagedData,
                       a.unsupported, a.cannotCreate, a.repeatedNames),
              std::tie(b.opened, b.extracted, b.unsafeName, b.wrongPassword, b.damagedData,
                       b.unsupported, b.cannotCreate, b.repeatedNames));
}

class HandOff : public EngineTest {
  protected:
    // Extracts `zip` into `out` with files handed to the second thread up to `limit`
    // bytes; every progress report is checked to come from this thread.
    archive::ExtractReport ExtractInto(const std::string& zip, const std::string& out,
                                       std::uint32_t limit) {
        const std::thread::id caller = std::this_thread::get_id();
        auto sink = [caller](const std::string&, float) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            return 0;
        };
        return archive::Extract(Program(zip), Program(out),
                                {.password = "Grüße",
                                 .handOffLimit = limit,
                                 .chunkProgress = sink,
                                 .entryProgress = sink});
    }
};

TEST_F(HandOff, EveryCountAndOutcomeComesOutAsOnOneThread) {
    for (int count : {1, 7, 8, 9, 16, 17, 40}) {
        SCOPED_TRACE(std::to_string(count) + " entries");
        const std::vector<Entry> entries = Mixed(count);
        PutArchive(zip_bytes::Build(entries), "a.zip");
        // Fresh, then again over every file (kept), then over files that differ (replaced).
        for (const char* round : {"fresh", "again", "changed"}) {
            SCOPED_TRACE(round);
            if (std::string(round) == "changed") {
                for (const char* out : {"one", "two"})
                    for (const auto& [rel, file] : TreeOf(tmp.host(out)))
                        WriteFile(tmp.host(std::string(out) + "/" + rel), file.first + "!");
            }
            const archive::ExtractReport one = ExtractInto("a.zip", "one", 0);
            const archive::ExtractReport two = ExtractInto("a.zip", "two", archive::kHandOffLimit);
            ExpectSameReport(one, two);
            EXPECT_GT(two.extracted, 0);
            EXPECT_EQ(TreeOf(tmp.host("one")), TreeOf(tmp.host("two")));
        }
        fs::remove_all(tmp.host("one"));
        fs::remove_all(tmp.host("two"));
    }
}

TEST_F(HandOff, ProgressComesInTheOrderOfTheEntries) {
    std::vector<Entry> entries;
    for (int i = 0; i < 20; ++i)
        entries.push_back({.name = "d" + std::to_string(i) + ".txt",
                           .data = TextBytes(std::size_t(archive::kChunkSize) * (i % 3) + 7, i)});
    testing_support::ProgressLog oneChunks, oneEntries, twoChunks, twoEntries;
    const std::string zip = PutArchive(zip_bytes::Build(entries));
    for (auto [limit, chunks, names] :
         {std::tuple{0u, &oneChunks, &oneEntries},
          std::tuple{archive::kHandOffLimit, &twoChunks, &twoEntries}})
        EXPECT_EQ(archive::Extract(zip, Program("out" + std::to_string(limit)),
                                   {.handOffLimit = limit,
                                    .chunkProgress = chunks->Sink(),
                                    .entryProgress = names->Sink()})
                      .extracted,
                  20);
    EXPECT_EQ(oneChunks.calls, twoChunks.calls);
    EXPECT_EQ(oneEntries.calls, twoEntries.calls);
}

// A password written in cp1252 is tried first in UTF-8. When that form passes the check
// byte by chance (1 time in 256), the data do not fit and the next form is tried: the file
// comes out, read whole before it is handed over or written as it is inflated. The archive
// is built again until its random header lets the UTF-8 form pass (the bound misses once
// in 10^8).
TEST_F(HandOff, AWrongPasswordFormThatPassesTheCheckByteGivesWayToTheNext) {
    // Stored, so that each build is quick; its data span two chunks.
    const Entry secret{.name = "geheim.txt",
                       .data = TextBytes(150000, 9),
                       .method = 0,
                       .password = "Gr\xFC\xDF"
                                   "e"};
    std::string archive;
    for (int tries = 0; tries < 5000 && archive.empty(); ++tries) {
        std::string built = zip_bytes::Build({secret});
        unsigned char header[ZipCrypto::kHeaderSize];
        std::memcpy(header, built.data() + 30 + secret.name.size(), sizeof header);
        if (ZipCrypto("Grüße").CheckHeader(header, std::uint8_t(zip_bytes::Crc(secret.data) >> 24)))
            archive = built;
    }
    ASSERT_FALSE(archive.empty());
    PutArchive(archive, "a.zip");
    for (std::uint32_t limit : {0u, archive::kHandOffLimit}) {
        SCOPED_TRACE("hand-off up to " + std::to_string(limit));
        const std::string out = "out" + std::to_string(limit);
        const archive::ExtractReport report = ExtractInto("a.zip", out, limit);
        EXPECT_EQ(report.extracted, 1);
        EXPECT_EQ(report.wrongPassword, 0);
        EXPECT_EQ(ReadFile(tmp.host(out + "/geheim.txt")), secret.data);
    }
}

#ifndef _WIN32
// A full disk: a file that does not fit cannot be created and the old file at its name
// stays; the files that fit are written, on either thread.
TEST_F(HandOff, AFullDiskCostsOnlyTheFilesThatDoNotFit) {
    const std::string zip = PutArchive(zip_bytes::Build({
        {.name = "a.txt", .data = TextBytes(20000, 1)},
        {.name = "b.txt", .data = TextBytes(300000, 2)},
        {.name = "c.txt", .data = TextBytes(20000, 3)},
        {.name = "d.bin", .data = TextBytes(2 * archive::kHandOffLimit, 4)},
        {.name = "e.txt", .data = TextBytes(20000, 5)},
    }));
    for (std::uint32_t limit : {0u, archive::kHandOffLimit}) {
        SCOPED_TRACE("hand-off up to " + std::to_string(limit));
        const std::string out = "out" + std::to_string(limit);
        fs::create_directories(tmp.host(out));
        WriteFile(tmp.host(out + "/b.txt"), "alt");
        archive::ExtractReport report;
        {
            testing_support::FileSizeLimit disk(100000);
            report = archive::Extract(zip, Program(out), {.handOffLimit = limit});
        }
        EXPECT_EQ(report.extracted, 3);
        EXPECT_EQ(report.cannotCreate, 2);
        EXPECT_EQ(ReadFile(tmp.host(out + "/b.txt")), "alt");
        EXPECT_EQ(ReadFile(tmp.host(out + "/e.txt")), TextBytes(20000, 5));
        const std::vector<std::string> names = testing_support::TreeListing(tmp.host(out));
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
                  (std::set<std::string>{"a.txt", "b.txt", "c.txt", "e.txt"}));
    }
}
#endif

} // namespace
