// Archives whose records point at the same bytes more than once, or into their own central
// directory: a few kilobytes that would otherwise write gigabytes. The first entry to take
// the bytes is extracted; every later one is damaged and counted.
#include "archive/engine.h"
#include "support/test_support.h"
#include "support/zip_bytes.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using zip_bytes::Entry;

std::uint32_t Get32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + std::size_t(i)]);
    return v;
}

// An archive from zip_bytes::Build (no comment) split at its central directory.
struct Parts {
    std::string front;   // local headers and data
    std::string central; // the central records
};
Parts Split(const std::string& archive) {
    std::size_t end = archive.size() - 22;
    std::size_t offset = Get32(archive, end + 16), size = Get32(archive, end + 12);
    return {archive.substr(0, offset), archive.substr(offset, size)};
}

std::string EndRecord(std::size_t count, std::size_t centralSize, std::size_t centralOffset) {
    std::string out;
    zip_bytes::Put32(out, 0x06054b50);
    zip_bytes::Put32(out, 0); // disk numbers
    zip_bytes::Put16(out, std::uint32_t(count));
    zip_bytes::Put16(out, std::uint32_t(count));
    zip_bytes::Put32(out, std::uint32_t(centralSize));
    zip_bytes::Put32(out, std::uint32_t(centralOffset));
    zip_bytes::Put16(out, 0);
    return out;
}

class Overlap : public ::testing::Test {
  protected:
    archive::ExtractReport Extract(const std::string& bytes) {
        WriteFile(tmp.host("a.zip"), bytes);
        return archive::Extract(tmp.program("a.zip"), tmp.program("out"), {});
    }
    TempDir tmp;
};

TEST_F(Overlap, ManyRecordsOverOneEntryGiveOneFile) {
    const std::string data(100000, 'z'); // deflates to a few hundred bytes
    for (int count : {2, 100}) {
        SCOPED_TRACE(count);
        fs::remove_all(tmp.host("out"));
        Parts parts = Split(zip_bytes::Build({{.name = "a000.txt", .data = data}}));
        std::string central;
        for (int i = 0; i < count; ++i) {
            std::string record = parts.central;
            char name[16];
            std::snprintf(name, sizeof name, "a%03d.txt", i); // as long as the stored name
            record.replace(46, 8, name);
            central += record;
        }
        archive::ExtractReport report =
            Extract(parts.front + central + EndRecord(count, central.size(), parts.front.size()));
        EXPECT_EQ(report.extracted, 1);
        EXPECT_EQ(report.damagedData, count - 1);
        EXPECT_EQ(ReadFile(tmp.host("out/a000.txt")), data);
        EXPECT_FALSE(Exists(tmp.host("out/a001.txt")));
    }
}

// The second entry's stored bytes are exactly the first central record, with a CRC that
// fits them: read as data, they would make a file of the archive's own directory.
TEST_F(Overlap, AnEntryReachingIntoTheCentralDirectoryIsDamaged) {
    const Entry first{.name = "a.txt", .data = "alpha", .method = 0};
    const std::string firstRecord = Split(zip_bytes::Build({first})).central;
    Entry second{.name = "b.txt", .data = std::string(firstRecord.size(), '-'), .method = 0};
    second.crc = zip_bytes::Crc(firstRecord);
    Parts parts = Split(zip_bytes::Build({first, second}));
    // Without its data the second local header ends where the central directory begins.
    std::string front = parts.front.substr(0, parts.front.size() - firstRecord.size());
    archive::ExtractReport report =
        Extract(front + parts.central + EndRecord(2, parts.central.size(), front.size()));
    EXPECT_EQ(report.extracted, 1);
    EXPECT_EQ(report.damagedData, 1);
    EXPECT_EQ(ReadFile(tmp.host("out/a.txt")), "alpha");
    EXPECT_FALSE(Exists(tmp.host("out/b.txt")));
}

} // namespace
