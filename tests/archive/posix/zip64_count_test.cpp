// An archive of 70,000 entries gets the Zip64 end records, is accepted by unzip -t, 7zz t
// and Python and extracted whole. Linux only: under Wine every one of the 140,000 files
// made goes through the Wine server, and the case did not end within 25 minutes.
#include "../zip_records.h"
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
    EXPECT_TRUE(zip_records::HasZip64End(Host("viele.zip")));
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
