// An archive of 70,000 entries gets the Zip64 end records, is accepted by unzip -t, 7zz t
// and Python and extracted whole. Linux only: under Wine every one of the 140,000 files
// made goes through the Wine server, and the case did not end within 25 minutes.
#include "archive/engine.h"
#include "support/test_support.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace ts = testing_support;
namespace fs = std::filesystem;

// Whether the archive's tail holds a Zip64 end record and its locator.
bool HasZip64End(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    const std::uint64_t size = fs::file_size(hostPath);
    const std::uint64_t tail = std::min<std::uint64_t>(size, 1 << 20);
    std::string bytes(tail, '\0');
    in.seekg(std::streamoff(size - tail));
    in.read(bytes.data(), std::streamsize(tail));
    return bytes.find(std::string("PK\x06\x06", 4)) != std::string::npos &&
           bytes.find(std::string("PK\x06\x07", 4)) != std::string::npos;
}

class Zip64Count : public ::testing::Test {
  protected:
    std::string Program(const std::string& relative) const { return tmp.program(relative); }
    std::string Host(const std::string& relative) const { return tmp.host(relative); }
    ts::TempDir tmp;
};

TEST_F(Zip64Count, SlowAnArchiveOfSeventyThousandEntries) {
    constexpr int kEntries = 70000;
    fs::create_directories(Host("viele"));
    std::vector<std::string> names;
    for (int i = 0; i < kEntries; ++i) {
        names.push_back("d" + std::to_string(i) + ".txt");
        ts::WriteFile(Host("viele/" + names.back()), std::to_string(i));
    }
    {
        archive::WriterOptions fast;
        fast.chunkPauses = false;
        archive::ZipWriter writer;
        ASSERT_EQ(writer.Create(Program("viele.zip"), fast), archive::WriteOutcome::Ok);
        int failures = 0;
        for (const std::string& name : names)
            failures += writer.AddFile(Program("viele/" + name), 0) != archive::WriteOutcome::Ok;
        EXPECT_EQ(failures, 0);
        ASSERT_EQ(writer.Finish(), archive::WriteOutcome::Ok);
    }
    EXPECT_TRUE(HasZip64End(Host("viele.zip")));
    const std::string quoted = "'" + Host("viele.zip") + "'";
    EXPECT_EQ(0, ts::Run("unzip -tq " + quoted + " > /dev/null")) << "unzip -t";
    EXPECT_EQ(0, ts::Run("7zz t -bso0 -bsp0 " + quoted)) << "7zz t";
    EXPECT_EQ(0, ts::Run("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                         "sys.exit(len(z.infolist()) != 70000 or z.testzip() is not None)\" " +
                         quoted))
        << "Python";
    fs::remove_all(Host("viele"));
    archive::ExtractReport report = archive::Extract(Program("viele.zip"), Program("out"), {});
    EXPECT_EQ(report.extracted, kEntries);
    int wrong = 0;
    for (int i = 0; i < kEntries; ++i)
        wrong += ts::ReadFile(Host("out/" + names[std::size_t(i)])) != std::to_string(i);
    EXPECT_EQ(wrong, 0);
}

} // namespace
