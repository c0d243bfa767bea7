// What opens as a file at all on Linux: a FIFO, a socket and a device are refused at once
// by every way the host layer opens a file.
#include "platform/files.h"
#include "platform/process.h"
#include "platform/random_access.h"
#include "platform/win.h"
#include "support/file_limit.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

namespace ts = testing_support;

// A FIFO would block open() until its other end comes; it, a device and a socket are no
// files and are refused at once by every way the host layer opens a file.
TEST(Handles, OnlyRegularFilesOpen) {
    ts::TempDir dir;
    ts::SpecialFiles files(dir);
    ASSERT_TRUE(files.ok);
    ts::BlockingGuard bounded(60); // an open that blocks ends this test program
    for (const std::string& path :
         {dir.program("fifo"), dir.program("sock"), std::string("\\dev\\null")}) {
        SCOPED_TRACE(path);
        for (win::DWORD access : {win::GENERIC_READ, win::GENERIC_READ | win::GENERIC_WRITE})
            EXPECT_EQ(win::CreateFileA(path.c_str(), access, 0, win::OPEN_EXISTING,
                                       win::FILE_ATTRIBUTE_NORMAL),
                      win::INVALID_HANDLE_VALUE);
        EXPECT_FALSE(host::ReadStream(path));
        EXPECT_FALSE(host::OpenRandomFile(path));
        EXPECT_EQ(host::ReadFirstLine(path), "");
        EXPECT_FALSE(host::IsProgramForThisMachine(path));
        EXPECT_FALSE(win::CopyFileA(path.c_str(), dir.program("copy").c_str(), 0));
    }
}

} // namespace
