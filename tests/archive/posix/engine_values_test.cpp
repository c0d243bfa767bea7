// The outcomes of a writer's step that need faults of the Linux host: a FIFO, a sparse file
// larger than the format allows, and a full disk.
#include "../writer_fixture.h"
#include "support/file_limit.h"
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace writer_test {
namespace {

class HostWriterFaults : public FaultTest {};

TEST_P(HostWriterFaults, GiveTheirOutcome) {
    Check();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostWriterFaults,
    ::testing::Values(
        Fault{"AddAFifo", WriteOutcome::CannotRead, ARCHIVE_FAILED, WriteOutcome::Ok,
              [](FaultTest& t, ZipWriter& w) {
                  ts::SpecialFiles files(t.dir);
                  EXPECT_TRUE(files.ok);
                  EXPECT_EQ(w.Create(t.Path("neu.zip"), {}), WriteOutcome::Ok);
                  ts::BlockingGuard bounded(60); // a source that blocks ends this program
                  return w.AddFile(Program(files.fifo), 0);
              }},
        // Opened without Zip64 fields from its size, the file grows past what such an
        // entry can hold while it is copied (the test leaves out the pauses).
        Fault{"AddAFileGrowingPastFourGiB", WriteOutcome::DoesNotFit, ARCHIVE_FAILED,
              WriteOutcome::Ok,
              [](FaultTest& t, ZipWriter& w) {
                  const std::string big = t.Make("waechst.bin", RandomBytes(250000));
                  t.calls.onReport = [&] {
                      if (t.calls.reports.size() == 1) fs::resize_file(big, kFourGiB + 1);
                  };
                  EXPECT_EQ(w.Create(t.Path("neu.zip"),
                                     {.progress = t.calls.Sink(), .chunkPauses = false}),
                            WriteOutcome::Ok);
                  return w.AddFile(Program(big), 0);
              }},
        // The archive is lost with the failed write: its finish fails too, and its target
        // never appears.
        Fault{"AddOnAFullDisk", WriteOutcome::WriteFailed, ZIP_ERRNO, WriteOutcome::WriteFailed,
              [](FaultTest& t, ZipWriter& w) {
                  const std::string file = t.Make("a.txt", RandomBytes(250000));
                  ts::FileSizeLimit disk(4096);
                  EXPECT_EQ(w.Create(t.Path("neu.zip"), {}), WriteOutcome::Ok);
                  WriteOutcome r = w.AddFile(Program(file), 0);
                  EXPECT_EQ(w.AddFile(Program(file), 0), WriteOutcome::WriteFailed);
                  EXPECT_FALSE(fs::exists(t.dir.host("neu.zip")));
                  return r;
              }}),
    [](const auto& info) { return info.param.label; });

} // namespace
} // namespace writer_test
