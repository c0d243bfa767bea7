// Entries of every size come out whole: sizes just below, at and above every buffer the
// engine reads, inflates and writes through, in archives made by real zip tools (Linux
// programs) and, on both hosts, by this test's own records (zlib's deflate).
#include "archive/archive.h"
#include "archive/entry_data.h"
#include "support/engine_fixture.h"
#include "support/zip_bytes.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::EngineTest;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Where a size changes the engine's course, and how far around it to look.
struct Boundary {
    std::uint32_t size;
    std::vector<int> offsets;
};

constexpr std::uint32_t kKiB = 1024, kMiB = 1024 * 1024;
const std::vector<int> kNear = {-1, 0, 1, 12, 24, 100, 194, 300};
const std::vector<int> kFar = {0, 24};
const std::vector<int> kWide = {-3, -2, -1,  0,   1,   2,   3,   8,   12,  16, 24,
                                32, 64, 100, 128, 150, 194, 256, 300, 400, 512};

// The sizes around a streamed step are also those around the hand-off to the second thread.
static_assert(archive::kHandOffLimit == Workspace::kInflatedSize);

// Deflate's window and the engine's own buffers, then 2 and 4 MiB, several steps of each.
const std::vector<Boundary> kEverySize = {{32 * kKiB, kNear},
                                          {kChunkSize, kNear},
                                          {Workspace::kInputSize, kNear},
                                          {Workspace::kInflatedSize, kNear},
                                          {2 * kMiB, kFar},
                                          {4 * kMiB, kFar}};
const std::vector<Boundary> kEverySizeWide = {{16 * kKiB, kWide},
                                              {32 * kKiB, kWide},
                                              {kChunkSize, kWide},
                                              {Workspace::kInputSize, kWide},
                                              {Workspace::kInflatedSize, kWide},
                                              {2 * kMiB, kNear},
                                              {3 * kMiB, kNear},
                                              {4 * kMiB, kNear}};

// Zeros, random bytes and text take different paths through deflate (long matches,
// stored blocks, literals and short matches); each size gets one, in turn.
std::string Content(std::size_t size, int kind, std::mt19937& random) {
    std::string out;
    out.reserve(size + 64);
    if (kind == 0) {
        out.assign(size, '\0');
    } else if (kind == 1) {
        while (out.size() < size)
            out += char(random());
    } else {
        // Words of a made-up language, umlauts and the euro sign included, with numbers
        // ("\303\237e" is the UTF-8 of ß, then "e", which a hex escape would take in).
        static const std::vector<std::string> kWords = [] {
            static const char* kSyllables[] = {
                "ber",  "icht",         "um",        "satz", "qu",  "ar",
                "tal",  "gr\xC3\xB6",   "\303\237e", "stra", "lie", "fe",
                "rung", "\xE2\x82\xAC", "\xC3\xA4n", "der"};
            std::mt19937 words(7);
            std::vector<std::string> list(1000);
            for (std::string& w : list)
                for (unsigned n = 1 + words() % 4; n > 0; --n)
                    w += kSyllables[words() % std::size(kSyllables)];
            return list;
        }();
        while (out.size() < size) {
            out += kWords[random() % kWords.size()];
            out += random() % 9 == 0 ? "\n" + std::to_string(random() % 100000) + ";" : " ";
        }
    }
    out.resize(size);
    return out;
}

// Writes the archive with Python's zipfile: a level 1 to 9, or "stored".
constexpr const char* kPythonWriter = R"(import os, sys, zipfile
level = sys.argv[1]
method = zipfile.ZIP_STORED if level == 'stored' else zipfile.ZIP_DEFLATED
options = {} if level == 'stored' else {'compresslevel': int(level)}
with zipfile.ZipFile(sys.argv[2], 'w', method, **options) as z:
    for f in sorted(os.listdir(sys.argv[3])):
        z.write(os.path.join(sys.argv[3], f))
)";

struct Peer {
    const char* label;
    // Run in the temporary folder; writes a.zip from the folder src. None: the test
    // writes a.zip itself (tests/support/zip_bytes.h), encrypted with `password` if any.
    const char* command;
    const char* password = "";
};

void PrintTo(const Peer& p, std::ostream* os) {
    *os << p.label;
}

class SizeSweep : public EngineTest, public ::testing::WithParamInterface<Peer> {
  protected:
    // Every size of `boundaries` as one entry of an archive made by the peer; each comes
    // out byte for byte, with nothing refused.
    void ExpectEveryEntryWhole(const std::vector<Boundary>& boundaries) {
        std::mt19937 random(11);
        std::vector<std::pair<std::string, std::string>> files; // name, content
        fs::create_directories(tmp.host("src"));
        for (const Boundary& b : boundaries) {
            for (int offset : b.offsets) {
                std::size_t size = std::size_t(std::int64_t(b.size) + offset);
                int kind = int(files.size() % 3);
                std::string name = "s" + std::to_string(size) + "-" + "zrt"[kind] + ".bin";
                files.emplace_back(name, Content(size, kind, random));
                WriteFile(tmp.host("src/" + name), files.back().second);
            }
        }
        const Peer& peer = GetParam();
        if (peer.command) {
            WriteFile(tmp.host("writer.py"), kPythonWriter);
            ASSERT_EQ(testing_support::Run("cd '" + tmp.host() + "' && " + peer.command), 0)
                << peer.command;
        } else {
            std::vector<zip_bytes::Entry> entries;
            for (const auto& [name, content] : files)
                entries.push_back(
                    {.name = "src/" + name, .data = content, .password = peer.password});
            WriteFile(tmp.host("a.zip"), zip_bytes::Build(entries));
        }
        fs::remove_all(tmp.host("src"));

        // Every entry streamed (ISA-L or zlib, as built), every entry inflated whole, and the two
        // mixed with the limit between them at 2 MiB, a size the sweep looks around. Files
        // up to the hand-off limit (1 MiB, the size of a streamed step) are written by the
        // second thread; with the limit at a chunk, or none, more are written as inflated.
        struct Limits {
            std::uint32_t whole, handOff;
        };
        for (Limits limits : {Limits{0, archive::kHandOffLimit},
                              Limits{archive::kWholeEntryLimit, archive::kHandOffLimit},
                              Limits{2 * kMiB, 0}, Limits{archive::kWholeEntryLimit, kChunkSize}}) {
            SCOPED_TRACE("entries inflated whole up to " + std::to_string(limits.whole) +
                         " bytes, handed over up to " + std::to_string(limits.handOff));
            std::string out =
                "out" + std::to_string(limits.whole) + "-" + std::to_string(limits.handOff);
            // Into a fresh folder, then again into the folder that holds every file (each
            // compared with its entry and kept), then over files of the same sizes whose
            // last byte differs (each replaced).
            for (const char* round : {"fresh", "again", "changed"}) {
                SCOPED_TRACE(round);
                if (std::string(round) == "changed") {
                    for (const auto& [name, content] : files) {
                        std::string changed = content;
                        if (!changed.empty()) changed.back() = char(changed.back() ^ 1);
                        WriteFile(tmp.host(out + "/src/" + name), changed);
                    }
                }
                archive::ExtractReport report = archive::Extract(Program("a.zip"), Program(out),
                                                                 {.password = peer.password,
                                                                  .wholeEntryLimit = limits.whole,
                                                                  .handOffLimit = limits.handOff});
                EXPECT_EQ(report.extracted, int(files.size()));
                EXPECT_EQ(report.damagedData, 0);
                std::vector<std::string> wrong;
                for (const auto& [name, content] : files)
                    if (ReadFile(tmp.host(out + "/src/" + name)) != content) wrong.push_back(name);
                EXPECT_EQ(wrong, std::vector<std::string>{});
            }
            fs::remove_all(tmp.host(out));
        }
    }
};

TEST_P(SizeSweep, EveryEntryComesOutWhole) {
    ExpectEveryEntryWhole(kEverySize);
}

TEST_P(SizeSweep, SlowWiderSweep) {
    ExpectEveryEntryWhole(kEverySizeWide);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, SizeSweep,
    ::testing::Values(Peer{"Built", nullptr}, Peer{"BuiltEncrypted", nullptr, "Geheim 1"}
#ifndef _WIN32 // the zip tools are Linux programs
                      ,
                      Peer{"Zip1", "zip -qr1 a.zip src"}, Peer{"Zip9", "zip -qr9 a.zip src"},
                      Peer{"Python1", "python3 writer.py 1 a.zip src"},
                      Peer{"Python6", "python3 writer.py 6 a.zip src"},
                      Peer{"Python9", "python3 writer.py 9 a.zip src"},
                      Peer{"PythonStored", "python3 writer.py stored a.zip src"},
                      Peer{"SevenZip", "7zz a -tzip -bso0 -bsp0 a.zip src"},
                      Peer{"Bsdtar", "bsdtar --format zip -cf a.zip src"}
#endif
                      ),
    [](const auto& info) { return info.param.label; });

} // namespace
