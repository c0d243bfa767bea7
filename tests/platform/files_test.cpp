// The host file layer on either host: Windows-style handles, the calendar conversions,
// the stdio-like read services, the pause and the random source. The host's own side of
// times, attributes and code pages is tested in posix/ and win32/.
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/files_fixture.h"
#include "platform/random_access.h"
#include "platform/text.h"
#include "platform/win.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace ts = testing_support;
namespace fs = std::filesystem;
using namespace win;
using namespace files_test;

namespace {

// --- Times --------------------------------------------------------------------------------

TEST(FileTimes, SystemTimeConversionsAgreeWithTheCalendar) {
    // Each case pairs a FILETIME tick count with the SYSTEMTIME the conversion must give. The
    // weekday is part of the expected result, so the conversion must compute it.
    struct Case {
        std::int64_t ticks;
        SYSTEMTIME st; // year, month, weekday, day, hour, minute, second, ms
    };
    const Case cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {kUnixEpoch, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {kUnixEpoch + 951782400LL * kTicksPerSecond + 1234567, {2000, 2, 2, 29, 0, 0, 0, 123}},
        {kUnixEpoch + 1211027697LL * kTicksPerSecond, {2008, 5, 6, 17, 12, 34, 57, 0}},
        {kUnixEpoch + 4354819199LL * kTicksPerSecond, {2107, 12, 6, 31, 23, 59, 59, 0}},
    };
    for (const Case& c : cases) {
        // The years are distinct, so the year alone is enough to tell which case failed.
        SCOPED_TRACE(c.st.wYear);
        FILETIME ft = FromTicks(c.ticks);
        SYSTEMTIME st{};
        // The first case is tick zero, so the conversion must accept the very start of the range.
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(st.wYear, c.st.wYear);
        EXPECT_EQ(st.wMonth, c.st.wMonth);
        EXPECT_EQ(st.wDayOfWeek, c.st.wDayOfWeek);
        EXPECT_EQ(st.wDay, c.st.wDay);
        EXPECT_EQ(st.wHour, c.st.wHour);
        EXPECT_EQ(st.wMinute, c.st.wMinute);
        EXPECT_EQ(st.wSecond, c.st.wSecond);
        EXPECT_EQ(st.wMilliseconds, c.st.wMilliseconds);
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        // A SYSTEMTIME keeps only milliseconds, and one millisecond is 10000 ticks. In the third
        // case the extra 1234567 ticks show up as 123 ms, and the way back gives 1230000: the 4567
        // ticks below a millisecond are dropped.
        EXPECT_EQ(Ticks(back), c.ticks - c.ticks % 10000); // milliseconds are the finest unit
    }
    // These are out of range: a leap day in a non-leap year, month 13, a year before tick zero,
    // day 0, hour 24 and second 60. The weekday is left at 0 in every one.
    const SYSTEMTIME invalid[] = {
        {2001, 2, 0, 29, 0, 0, 0, 0}, {2000, 13, 0, 1, 0, 0, 0, 0}, {1600, 12, 0, 31, 0, 0, 0, 0},
        {2000, 1, 0, 0, 0, 0, 0, 0},  {2000, 1, 0, 1, 24, 0, 0, 0}, {2000, 1, 0, 1, 0, 0, 60, 0},
    };
    for (const SYSTEMTIME& st : invalid) {
        FILETIME ft{};
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft))
            << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    }
}

// --- Opening files ------------------------------------------------------------------------

TEST(CreateFile, ReadOnlyFilesRefuseWritingEvenForRoot) {
    ts::TempDir dir;
    std::string file = Make(dir, "ro.txt", "keep");
    const std::string path = Program(file);
    // Once set, the read-only attribute must hold for every open below.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    struct Case {
        DWORD access, disposition;
        bool opens;
    };
    const Case cases[] = {
        {GENERIC_READ, OPEN_EXISTING, true},
        {GENERIC_WRITE, OPEN_EXISTING, false},
        {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, false},
        {GENERIC_WRITE, CREATE_ALWAYS, false},
        {GENERIC_WRITE, TRUNCATE_EXISTING, false},
        {GENERIC_WRITE, OPEN_ALWAYS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.access) + "/" + std::to_string(c.disposition));
        // Only reading opens. Every disposition that could create, truncate or reopen for writing
        // is refused.
        HANDLE h = CreateFileA(path.c_str(), c.access, FILE_SHARE_READ, c.disposition,
                               FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        // The contents are read again after each case, so a refused open must not have truncated
        // or replaced the file before it failed.
        EXPECT_EQ(ts::ReadFile(file), "keep");
    }
}

TEST(CreateFile, RefusesWhatIsNotAFileToOpen) {
    ts::TempDir dir;
    fs::create_directories(dir.host("Ordner"));
    std::string existing = Make(dir, "da.txt", "x");
    std::string hidden = Make(dir, ".versteckt", "x"); // hidden by its name on Linux
    // The attribute is set as well as the dot name, so the file counts as hidden on either host.
    ASSERT_TRUE(SetFileAttributesA(Program(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
    struct Case {
        std::string path;
        DWORD access, disposition, flags;
        bool opens;
    };
    // The cases cover an empty path, a folder, a missing file, CREATE_NEW on an existing file, and
    // CREATE_NEW on a free name, which is the only one of these five that opens.
    const Case cases[] = {
        {"", GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, false},
        {Program(dir.host("Ordner")), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, false},
        {Program(dir.host("fehlt.txt")), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, false},
        {Program(existing), GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, false},
        {Program(dir.host("neu.txt")), GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, true},
        // Replacing a hidden file needs the hidden attribute asked for, as on Windows.
        {Program(hidden), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, false},
        {Program(hidden), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Share mode 0 asks for sole access. None of these paths is open anywhere else.
        HANDLE h = CreateFileA(c.path.c_str(), c.access, 0, c.disposition, c.flags);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
}

TEST(CreateFile, WritesAndReadsThroughHandles) {
    ts::TempDir dir;
    std::string path = Program(dir.host("w.bin"));
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // At 300000 bytes, a single WriteFile call must report the full count, not a partial write.
    std::string bytes(300000, 'z');
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, bytes.data(), DWORD(bytes.size()), &written));
    EXPECT_EQ(written, bytes.size());
    EXPECT_TRUE(CloseHandle(h));
    // Closing the invalid handle value is reported as a failure, not ignored.
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The buffer is 10 bytes larger than the file, so the count returned, not the size asked for,
    // decides how much comes back.
    std::string back(bytes.size() + 10, '\0');
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, back.data(), DWORD(back.size()), &read));
    back.resize(read);
    EXPECT_EQ(back, bytes);
    // Reading at the end still succeeds, with 0 bytes. End of file is not an error.
    EXPECT_TRUE(ReadFile(h, back.data(), 10, &read));
    EXPECT_EQ(read, 0u); // the end
    CloseHandle(h);
}

// --- Reading ------------------------------------------------------------------------------

TEST(ReadFiles, ChunksAndTheEndAreReported) {
    ts::TempDir dir;
    // The sizes sit around the 102400-byte chunk: empty, one byte, exactly one chunk, one byte
    // over, and several chunks.
    for (std::uint32_t size : {0u, 1u, 102400u, 102401u, 250000u}) {
        SCOPED_TRACE(size);
        std::string bytes(size, 'r');
        // The same name is written again for each size, so `Make` must replace the earlier
        // contents.
        std::string file = Make(dir, "r.bin", bytes);
        EXPECT_EQ(host::FileSize(Program(file)), std::int64_t(size));
        host::ReadStream stream(Program(file));
        ASSERT_TRUE(stream);
        // Before any read, AtEnd is true only for an empty file.
        EXPECT_EQ(stream.AtEnd(), size == 0);
        std::string back;
        std::vector<char> buffer(102400);
        int reads = 0;
        do {
            std::uint32_t n = stream.Read(buffer.data(), 102400);
            back.append(buffer.data(), n);
            ++reads;
        } while (!stream.AtEnd() && reads < 10);
        EXPECT_EQ(back, bytes);
        // The expected count is the number of chunks, rounded up, with a minimum of one, since the
        // do-while always reads once. So 0 gives 1, 102400 gives 1, 102401 gives 2 and 250000
        // gives 3. An exact chunk must therefore set AtEnd without an extra empty read.
        EXPECT_EQ(reads, std::max(1, int((size + 102399) / 102400)));
    }
}

TEST(ReadFiles, SizesAre64BitAndOnlyFilesOpen) {
    ts::TempDir dir;
    std::string big = dir.host("gross.bin");
    HANDLE h =
        CreateFileA(Program(big).c_str(), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Moving the position to 5 << 32 and cutting there makes a file of 21474836480 bytes without
    // writing data. That size needs more than 32 bits.
    EXPECT_TRUE(SetFilePointerEx(h, 5ll << 32, nullptr, FILE_BEGIN)); // sparse
    EXPECT_TRUE(SetEndOfFile(h));
    CloseHandle(h);
    EXPECT_EQ(host::FileSize(Program(big)), std::int64_t(5ll << 32));
    fs::create_directories(dir.host("Ordner"));
    // A folder, a missing name and an empty path all give -1, and ReadStream refuses all three.
    EXPECT_EQ(host::FileSize(Program(dir.host("Ordner"))), -1);
    EXPECT_EQ(host::FileSize(Program(dir.host("fehlt"))), -1);
    EXPECT_EQ(host::FileSize(""), -1);
    EXPECT_FALSE(host::ReadStream(Program(dir.host("Ordner"))));
    EXPECT_FALSE(host::ReadStream(Program(dir.host("fehlt"))));
    EXPECT_FALSE(host::ReadStream(""));
}

TEST(ReadFiles, ReadAtAnOffsetAndCutAFile) {
    ts::TempDir dir;
    std::string file = Make(dir, "c.bin", "0123456789");
    std::string path = Program(file);
    char buffer[16] = {};
    {
        // The inner block ends the Handle, so the file is no longer held open when it is cut
        // below.
        host::Handle random = host::OpenRandomFile(path);
        ASSERT_TRUE(random);
        std::int64_t size = 0;
        EXPECT_TRUE(win::GetFileSizeEx(random.get(), &size));
        EXPECT_EQ(size, 10);
        EXPECT_EQ(host::ReadAt(random.get(), 4, buffer, 3), 3);
        EXPECT_EQ(std::string(buffer, 3), "456");
        // Asking for 16 bytes at offset 8 of a 10-byte file returns only the 2 that are there.
        EXPECT_EQ(host::ReadAt(random.get(), 8, buffer, 16), 2); // up to the end
        // An offset past the end gives 0 bytes, not a failure.
        EXPECT_EQ(host::ReadAt(random.get(), 20, buffer, 4), 0);
    }
    EXPECT_FALSE(host::OpenRandomFile(Program(dir.host("fehlt"))));
    EXPECT_TRUE(host::TruncateFile(path, 6));
    EXPECT_EQ(ts::ReadFile(file), "012345");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // The read-only attribute also blocks cutting, and the contents stay as they were.
    EXPECT_FALSE(host::TruncateFile(path, 2)); // read-only, even for root
    EXPECT_EQ(ts::ReadFile(file), "012345");
    EXPECT_FALSE(host::TruncateFile(Program(dir.host("fehlt")), 0));
}

// --- Pause, random ------------------------------------------------------------

TEST(Clock, SleepWaitsAtLeastTheTimeAsked) {
    // The steady clock is used so that a change of the wall clock cannot affect the measured
    // pause.
    auto start = std::chrono::steady_clock::now();
    Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(Random, BytesComeFromTheHostsSource) {
    unsigned char a[32] = {}, b[32] = {};
    host::RandomBytes(a, sizeof a);
    host::RandomBytes(b, sizeof b);
    // Two 32-byte draws agree by chance with probability 2^-256, so equal results mean the source
    // repeats itself.
    EXPECT_NE(std::string(a, a + 32), std::string(b, b + 32));
    EXPECT_NE(std::string(a, a + 32), std::string(32, '\0'));
}

} // namespace
