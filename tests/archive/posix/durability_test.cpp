// A pack reported complete survives a power cut: the archive's data reach the device
// before it takes its name, and its folder's entry after. Seen in the system calls that
// strace records while the engine packs, for a new name and for a replaced archive.
#include "archive/engine.h"
#include "support/syscall_trace.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

namespace ts = testing_support;

TEST(PackDurability, DataFlushedBeforeTheNameAndTheFolderAfter) {
    ts::TempDir tmp;
    ts::WriteFile(tmp.host("a.txt"), std::string(300000, 'a'));
    for (const char* label : {"new name", "replacing an archive"}) {
        SCOPED_TRACE(label);
        ts::SyscallTrace trace(tmp.host("trace.log"), ts::kPlacementCalls);
        ASSERT_TRUE(trace.attached()) << "strace could not attach to the test";
        archive::ZipWriter writer;
        ASSERT_EQ(writer.Create(tmp.program("a.zip"), archive::WriterOptions{}),
                  archive::WriteOutcome::Ok);
        ASSERT_EQ(writer.AddFile(tmp.program("a.txt"), 0), archive::WriteOutcome::Ok);
        ASSERT_EQ(writer.Finish(), archive::WriteOutcome::Ok);
        EXPECT_EQ(ts::DurablePlacement(trace.Stop(), tmp.host("a.zip")), "");
    }
}

} // namespace
