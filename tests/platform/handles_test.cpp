// Positioned handles: moving the file position, cutting the file there, flushing it to
// the device. What opens as a file at all is each host's own (posix/, win32/).
#include "platform/win.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

namespace ts = testing_support;

TEST(Handles, PositionsMoveFromEachOriginAndTheEndCanBeCut) {
    ts::TempDir dir;
    ts::WriteFile(dir.host("f.bin"), "0123456789");
    win::HANDLE h =
        win::CreateFileA(dir.program("f.bin").c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0,
                         win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
    struct Case {
        std::int64_t distance;
        win::DWORD method;
        std::int64_t expected;
    };
    // The positions trace as follows: 4 from the start, then +2 gives 6, 3 before the end of 10
    // gives 7, the end itself gives 10, and 2 back gives 8.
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
    // A position before the start fails, and so does an unknown method.
    EXPECT_FALSE(win::SetFilePointerEx(h, -1, nullptr, win::FILE_BEGIN));
    EXPECT_FALSE(win::SetFilePointerEx(h, 0, nullptr, 7));
    // Writing "ab" at 3 leaves the position at 5. Cutting there gives "012ab", so SetEndOfFile
    // cuts at the current position.
    ASSERT_TRUE(win::SetFilePointerEx(h, 3, nullptr, win::FILE_BEGIN));
    win::DWORD written = 0;
    EXPECT_TRUE(win::WriteFile(h, "ab", 2, &written));
    EXPECT_TRUE(win::SetEndOfFile(h));
    EXPECT_TRUE(win::FlushFileBuffers(h));
    win::CloseHandle(h);
    EXPECT_EQ(ts::ReadFile(dir.host("f.bin")), "012ab");
    // An invalid handle makes both SetEndOfFile and FlushFileBuffers report failure.
    EXPECT_FALSE(win::SetEndOfFile(win::INVALID_HANDLE_VALUE));
    EXPECT_FALSE(win::FlushFileBuffers(win::INVALID_HANDLE_VALUE));
}

} // namespace
