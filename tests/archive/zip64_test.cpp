// Zip64, on both hosts: a file of 4.5 GiB and appending to an archive past 4 GiB are
// written with the Zip64 fields and records they need, accepted by unzip -t, 7zz t and
// Python (on Linux, where those peers run) and extracted by the engine byte for byte; an
// archive just below the limits has none of them. (70,000 entries: posix/zip64_count_test.cpp.)
// Files are sparse and the writer's pauses are left out (WriterOptions::chunkPauses), so the cases
// take minutes, not hours; they carry the label "slow".
#include "archive/engine.h"
#include "support/test_support.h"
#include "zip_records.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace ts = testing_support;
namespace fs = std::filesystem;

constexpr std::uint64_t kFourGiB = 0x100000000ull;
const std::string kMarker = "Ende der grossen Datei";

archive::WriterOptions Fast(int appendMode = 0) {
    archive::WriterOptions options;
    options.appendMode = appendMode;
    options.chunkPauses = false;
    return options;
}

// A sparse file of `size` bytes that ends in kMarker.
void MakeSparse(const std::string& hostPath, std::uint64_t size) {
    { std::ofstream(hostPath, std::ios::binary | std::ios::trunc); }
    fs::resize_file(hostPath, size - kMarker.size());
    std::ofstream(hostPath, std::ios::binary | std::ios::app) << kMarker;
}

// Whether two files hold the same bytes, read in steps of 1 MiB.
bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y || fs::file_size(a) != fs::file_size(b)) return false;
    auto bx = std::make_unique<char[]>(1 << 20), by = std::make_unique<char[]>(1 << 20);
    while (x && y) {
        x.read(bx.get(), 1 << 20);
        y.read(by.get(), 1 << 20);
        if (x.gcount() != y.gcount() || !std::equal(bx.get(), bx.get() + x.gcount(), by.get()))
            return false;
    }
    return true;
}

// unzip -t, 7zz t and Python's zipfile (every entry read and its CRC checked, and the
// count) accept the archive; on Windows these peers do not run.
void ExpectPeersAccept(const std::string& hostPath, std::size_t entries) {
#ifdef _WIN32
    (void)hostPath;
    (void)entries;
#else
    const std::string quoted = "'" + hostPath + "'";
    EXPECT_EQ(0, ts::Run("unzip -tq " + quoted + " > /dev/null")) << "unzip -t";
    EXPECT_EQ(0, ts::Run("7zz t -bso0 -bsp0 " + quoted)) << "7zz t";
    EXPECT_EQ(0, ts::Run("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                         "sys.exit(len(z.infolist()) != " +
                         std::to_string(entries) + " or z.testzip() is not None)\" " + quoted))
        << "Python";
#endif
}

class Zip64 : public ::testing::Test {
  protected:
    std::string Program(const std::string& relative) const { return tmp.program(relative); }
    std::string Host(const std::string& relative) const { return tmp.host(relative); }
    ts::TempDir tmp;
};

TEST_F(Zip64, SlowAFileOfFourAndAHalfGiBAndAnAppendToItsArchive) {
    const std::uint64_t size = kFourGiB + kFourGiB / 8; // 4.5 GiB
    MakeSparse(Host("gross.bin"), size);
    ts::WriteFile(Host("klein.txt"), "klein");
    {
        archive::ZipWriter writer;
        ASSERT_EQ(writer.Create(Program("g.zip"), Fast()), archive::WriteOutcome::Ok);
        ASSERT_EQ(writer.AddFile(Program("gross.bin"), 0), archive::WriteOutcome::Ok);
        ASSERT_EQ(writer.Finish(), archive::WriteOutcome::Ok);
    }
    ExpectPeersAccept(Host("g.zip"), 1);
    archive::ExtractReport report = archive::Extract(Program("g.zip"), Program("out"), {});
    EXPECT_EQ(report.extracted, 1);
    EXPECT_TRUE(SameBytes(Host("gross.bin"), Host("out/gross.bin")));
    fs::remove_all(Host("out"));

    // Appending keeps the large entry's Zip64 fields in the rewritten central directory.
    {
        archive::ZipWriter writer;
        ASSERT_EQ(writer.Create(Program("g.zip"), Fast(2)), archive::WriteOutcome::Ok);
        ASSERT_EQ(writer.AddFile(Program("klein.txt"), 0), archive::WriteOutcome::Ok);
        ASSERT_EQ(writer.Finish(), archive::WriteOutcome::Ok);
    }
    ExpectPeersAccept(Host("g.zip"), 2);
    archive::ExtractOptions onlySmall;
    onlySmall.pattern = "klein.txt";
    onlySmall.keepPaths = 0;
    report = archive::Extract(Program("g.zip"), Program("out"), onlySmall);
    EXPECT_EQ(report.extracted, 1);
    EXPECT_EQ(ts::ReadFile(Host("out/klein.txt")), "klein");
}

// An archive written behind a sparse prefix (as behind a self-extracting stub): entries
// that start past 4 GiB and a central directory there need Zip64 records, and appending
// to such an archive reads and keeps them. Just below 4 GiB nothing needs them.
TEST_F(Zip64, SlowAppendingToAnArchivePastFourGiB) {
    ts::WriteFile(Host("eins.txt"), std::string(300000, 'e'));
    ts::WriteFile(Host("zwei.txt"), "zwei");
    struct Case {
        const char* label;
        std::uint64_t prefix;
        bool zip64;
    };
    const Case cases[] = {{"below 4 GiB", kFourGiB - 400000, false},
                          {"past 4 GiB", kFourGiB + kFourGiB / 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        { std::ofstream(Host("p.zip"), std::ios::binary | std::ios::trunc); }
        fs::resize_file(Host("p.zip"), c.prefix);
        for (const char* name : {"eins.txt", "zwei.txt"}) {
            archive::ZipWriter writer;
            ASSERT_EQ(writer.Create(Program("p.zip"), Fast(name[0] == 'e' ? 1 : 2)),
                      archive::WriteOutcome::Ok);
            ASSERT_EQ(writer.AddFile(Program(name), 0), archive::WriteOutcome::Ok);
            ASSERT_EQ(writer.Finish(), archive::WriteOutcome::Ok);
        }
        EXPECT_EQ(zip_records::HasZip64End(Host("p.zip")), c.zip64);
        EXPECT_EQ(fs::file_size(Host("p.zip")) > 0xFFFFFFFFull, c.zip64);
#ifndef _WIN32
        // 7zz takes the prefix for a damaged start; unzip and Python read past it.
        const std::string quoted = "'" + Host("p.zip") + "'";
        EXPECT_EQ(0, ts::Run("unzip -tq " + quoted + " > /dev/null 2>&1")) << "unzip -t";
        EXPECT_EQ(0, ts::Run("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                             "sys.exit(len(z.infolist()) != 2 or z.testzip() is not None)\" " +
                             quoted))
            << "Python";
#endif
        fs::remove_all(Host("out"));
        archive::ExtractReport report = archive::Extract(Program("p.zip"), Program("out"), {});
        EXPECT_EQ(report.extracted, 2)
            << "opened " << report.opened << ", damaged " << report.damagedData
            << ", cannot create " << report.cannotCreate;
        EXPECT_TRUE(ts::ReadFile(Host("out/eins.txt")) == std::string(300000, 'e'));
        EXPECT_TRUE(ts::ReadFile(Host("out/zwei.txt")) == "zwei");
        fs::remove(Host("p.zip"));
    }
}

} // namespace
