// Unpacking again into a folder that holds the files already: a file whose bytes are the
// entry's is kept and only given the entry's time and attributes; a file that differs in a
// single byte anywhere (before, at and after the chunk and buffer boundaries) or in its
// size is replaced whole. Bad data never touches the file that is there.
#include "archive/engine.h"
#include "platform/win.h"
#include "support/test_support.h"
#include "support/zip_bytes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string Bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = char('a' + random() % 7); // compressible, so the entry is deflated in chunks
    return out;
}

class ExtractAgain : public ::testing::Test {
  protected:
    archive::ExtractReport Extract(const std::vector<zip_bytes::Entry>& entries,
                                   std::uint32_t wholeLimit = archive::kWholeEntryLimit) {
        WriteFile(tmp.host("a.zip"), zip_bytes::Build(entries));
        return archive::Extract(tmp.program("a.zip"), tmp.program("out"),
                                {.wholeEntryLimit = wholeLimit});
    }
    TempDir tmp;
};

TEST_F(ExtractAgain, AFileThatDiffersInOneByteIsReplacedWhole) {
    const std::size_t size = 3 * archive::kChunkSize + 777;
    const std::string data = Bytes(size, 1);
    const std::size_t positions[] = {
        0, 1, archive::kChunkSize - 1, archive::kChunkSize, 2 * archive::kChunkSize + 5, size - 1};
    for (std::uint32_t whole : {archive::kWholeEntryLimit, 0u}) { // inflated whole, streamed
        for (std::size_t at : positions) {
            SCOPED_TRACE(std::to_string(at) + (whole ? " whole" : " streamed"));
            fs::create_directories(tmp.host("out"));
            std::string old = data;
            old[at] = char(old[at] ^ 0x20);
            WriteFile(tmp.host("out/datei.txt"), old);
            archive::ExtractReport report = Extract({{.name = "datei.txt", .data = data}}, whole);
            EXPECT_EQ(report.extracted, 1);
            EXPECT_EQ(ReadFile(tmp.host("out/datei.txt")), data);
        }
    }
    // Another size, shorter or longer, is replaced too.
    for (std::size_t other : {size - 1, size + 1, std::size_t(0)}) {
        SCOPED_TRACE(other);
        WriteFile(tmp.host("out/datei.txt"), Bytes(other, 2));
        EXPECT_EQ(Extract({{.name = "datei.txt", .data = data}}).extracted, 1);
        EXPECT_EQ(ReadFile(tmp.host("out/datei.txt")), data);
    }
}

// The same bytes: the file is kept, and gets the entry's time and attributes.
TEST_F(ExtractAgain, AFileOfTheSameBytesTakesTheEntrysTimeAndAttributes) {
    const std::string data = Bytes(2 * archive::kChunkSize + 10, 3);
    fs::create_directories(tmp.host("out"));
    WriteFile(tmp.host("out/gleich.txt"), data);
    WriteFile(tmp.host("out/leer.txt"), "");
    const std::uint32_t time = zip_bytes::DosDateTime(2011, 3, 4, 10, 20, 30);
    archive::ExtractReport report =
        Extract({{.name = "gleich.txt", .data = data, .external = 0x21, .dosDateTime = time},
                 {.name = "leer.txt", .data = "", .dosDateTime = time}});
    EXPECT_EQ(report.extracted, 2);
    EXPECT_EQ(ReadFile(tmp.host("out/gleich.txt")), data);
    win::DWORD attributes = win::GetFileAttributesA(tmp.program("out/gleich.txt").c_str());
    EXPECT_TRUE(attributes & win::FILE_ATTRIBUTE_READONLY);
    // Both carry the entry's time: the same as a file written fresh from the same entry.
    WriteFile(tmp.host("b.zip"),
              zip_bytes::Build({{.name = "frisch.txt", .data = data, .dosDateTime = time}}));
    archive::Extract(tmp.program("b.zip"), tmp.program("out"), {});
    EXPECT_EQ(fs::last_write_time(tmp.host("out/gleich.txt")),
              fs::last_write_time(tmp.host("out/frisch.txt")));
    EXPECT_EQ(fs::last_write_time(tmp.host("out/leer.txt")),
              fs::last_write_time(tmp.host("out/frisch.txt")));
}

// Damaged data, or data that a wrong password gives, leaves the file that is there as it
// was, whether it was being compared or replaced when the damage showed.
TEST_F(ExtractAgain, DamageLeavesTheFileThatIsThere) {
    const std::string data = Bytes(2 * archive::kChunkSize + 10, 4);
    for (bool sameStart : {true, false}) {
        SCOPED_TRACE(sameStart ? "same bytes until the damage" : "different bytes");
        fs::create_directories(tmp.host("out"));
        const std::string old = sameStart ? data : Bytes(data.size(), 5);
        WriteFile(tmp.host("out/d.txt"), old);
        zip_bytes::Entry entry{.name = "d.txt", .data = data};
        entry.crc = zip_bytes::Crc(data) ^ 1; // the data reads whole, but its CRC differs
        archive::ExtractReport report = Extract({entry});
        EXPECT_EQ(report.extracted, 0);
        EXPECT_EQ(report.damagedData, 1);
        EXPECT_EQ(ReadFile(tmp.host("out/d.txt")), old);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp.host("out")))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"d.txt"}); // no pending file stays
    }
}

} // namespace
