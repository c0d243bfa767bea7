// Positioned handles: moving the file position, cutting the file there, flushing it to
// the device; and what opens as a file at all.
#include "platform/files.h"
#include "platform/process.h"
#include "platform/random_access.h"
#include "platform/win.h"
#include "support/file_limit.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace ts = testing_support;

std::string Program(const ts::TempDir& dir, const std::string& name) {
    return dir.program() + "\\" + name;
}

TEST(Handles, PositionsMoveFromEachOriginAndTheEndCanBeCut) {
    ts::TempDir dir;
    ts::WriteFile(dir.host("f.bin"), "0123456789");
    win::HANDLE h =
        win::CreateFileA(Program(dir, "f.bin").c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0,
                         win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
    struct Case {
        std::int64_t distance;
        win::DWORD method;
        std::int64_t expected;
    };
    const Case cases[] = {{4, win::FILE_BEGIN, 4},
                          {2, win::FILE_CURRENT, 6},
                          {-3, win::FILE_END, 7},
                          {0, win::FILE_END, 10},
                          {-2, win::FILE_CURRENT, 8}};
    for (const Case& c : cases) {
        std::int64_t at = -1;
        EXPECT_TRUE(win::SetFilePointerEx(h, c.distance, &at, c.method));
        EXPECT_EQ(at, c.expected);
    }
    EXPECT_FALSE(win::SetFilePointerEx(h, -1, nullptr, win::FILE_BEGIN));
    EXPECT_FALSE(win::SetFilePointerEx(h, 0, nullptr, 7));
    ASSERT_TRUE(win::SetFilePointerEx(h, 3, nullptr, win::FILE_BEGIN));
    win::DWORD written = 0;
    EXPECT_TRUE(win::WriteFile(h, "ab", 2, &written));
    EXPECT_TRUE(win::SetEndOfFile(h));
    EXPECT_TRUE(win::FlushFileBuffers(h));
    win::CloseHandle(h);
    EXPECT_EQ(ts::ReadFile(dir.host("f.bin")), "012ab");
    EXPECT_FALSE(win::SetEndOfFile(win::INVALID_HANDLE_VALUE));
    EXPECT_FALSE(win::FlushFileBuffers(win::INVALID_HANDLE_VALUE));
}

// A FIFO would block open() until its other end comes; it, a device and a socket are no
// files and are refused at once by every way the host layer opens a file.
TEST(Handles, OnlyRegularFilesOpen) {
    ts::TempDir dir;
    ts::SpecialFiles files(dir);
    ASSERT_TRUE(files.ok);
    ts::BlockingGuard bounded(60); // an open that blocks ends this test program
    for (const std::string& path :
         {Program(dir, "fifo"), Program(dir, "sock"), std::string("\\dev\\null")}) {
        SCOPED_TRACE(path);
        for (win::DWORD access : {win::GENERIC_READ, win::GENERIC_READ | win::GENERIC_WRITE})
            EXPECT_EQ(win::CreateFileA(path.c_str(), access, 0, win::OPEN_EXISTING,
                                       win::FILE_ATTRIBUTE_NORMAL),
                      win::INVALID_HANDLE_VALUE);
        EXPECT_FALSE(host::ReadStream(path));
        EXPECT_FALSE(host::OpenRandomFile(path));
        EXPECT_EQ(host::ReadFirstLine(path), "");
        EXPECT_FALSE(host::IsProgramForThisMachine(path));
        EXPECT_FALSE(win::CopyFileA(path.c_str(), Program(dir, "copy").c_str(), 0));
    }
}

} // namespace
