// What the update installs and the settings file written back survive a power cut: seen in
// the system calls that strace records while the host calls they use run. Replacing a file
// (the update's rename of its download) and copying one (into the program's folder) flush
// the data before the name and the folder after; a held file written back (the settings
// file) is flushed before the write-back returns, and a new one's name at once.
#include "platform/files.h"
#include "platform/held_file.h"
#include "platform/win.h"
#include "support/syscall_trace.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

namespace ts = testing_support;

TEST(Durability, ReplacedAndCopiedFilesAreFlushedBeforeTheirNamesAndFoldersAfter) {
    ts::TempDir tmp;
    ts::WriteFile(tmp.host("download.exe"), std::string(70000, 'x'));
    ts::WriteFile(tmp.host("old.exe"), "old");
    {
        ts::SyscallTrace trace(tmp.host("rename.log"), ts::kPlacementCalls);
        ASSERT_TRUE(trace.attached()) << "strace could not attach to the test";
        // Written just now: its data may still be in the cache only.
        ts::WriteFile(tmp.host("download.exe"), std::string(70000, 'y'));
        ASSERT_TRUE(host::ReplaceFile(tmp.program("download.exe"), tmp.program("old.exe")));
        std::vector<std::string> lines = trace.Stop();
        // The data were written by the test itself; what matters is the flush before the
        // rename and the folder after it.
        EXPECT_EQ(ts::DurablePlacement(lines, tmp.host("old.exe")), "");
    }
    for (const char* target : {"copy.exe", "old.exe"}) {
        SCOPED_TRACE(target);
        ts::SyscallTrace trace(tmp.host("copy.log"), ts::kPlacementCalls);
        ASSERT_TRUE(trace.attached());
        ASSERT_TRUE(win::CopyFileA(tmp.program("old.exe").c_str(), tmp.program(target).c_str(), 0));
        EXPECT_EQ(ts::DurablePlacement(trace.Stop(), tmp.host(target)), "");
    }
}

TEST(Durability, HeldFilesWrittenBackAreFlushedBeforeTheCallReturns) {
    ts::TempDir tmp;
    ts::SyscallTrace trace(tmp.host("held.log"), "write,pwrite64,ftruncate,fsync,fdatasync");
    ASSERT_TRUE(trace.attached()) << "strace could not attach to the test";
    host::HeldFile file = host::CreateHeldFile(tmp.program("settings.prefs"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(host::RewriteHeldFile(file, "Version = 4\r\n"));
    ASSERT_TRUE(host::RewriteHeldFile(file, "Version = 5\r\n"));
    std::vector<std::string> lines = trace.Stop();
    // The new name: the folder is flushed before anything is written.
    const int folder = ts::FindCall(lines, {"fsync("}, "<" + tmp.host() + ">)");
    const int first = ts::FindCall(lines, {"pwrite64("}, "settings.prefs");
    ASSERT_GE(folder, 0);
    ASSERT_GE(first, 0);
    EXPECT_LT(folder, first);
    // Each write-back: written, cut to length, flushed.
    for (const char* contents : {"Version = 4", "Version = 5"}) {
        SCOPED_TRACE(contents);
        const int written = ts::FindCall(lines, {"pwrite64("}, contents);
        ASSERT_GE(written, 0);
        const int cut = ts::FindCall(lines, {"ftruncate("}, "settings.prefs", written);
        const int flushed = ts::FindCall(lines, {"fsync(", "fdatasync("}, "settings.prefs", cut);
        EXPECT_GT(cut, written);
        EXPECT_GT(flushed, cut);
    }
}

} // namespace
