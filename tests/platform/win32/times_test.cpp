// File times on Windows: what the program sets through a handle is what the system keeps
// for the file, and local file times are the system's own conversion with the time-zone
// bias in force now.
#include "platform/files_fixture.h"
#include "platform/win.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

namespace ts = testing_support;

using namespace files_test;
using files_test::Ticks; // overloaded below for the system's own FILETIME

std::int64_t Ticks(const ::FILETIME& ft) {
    return static_cast<std::int64_t>((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

TEST(WindowsFileTimes, TimesSetThroughAHandleAreTheFilesTimes) {
    ts::TempDir dir;
    const std::string file = dir.program("t.txt");
    ts::WriteFile(file, "abc");
    win::HANDLE h = win::CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const win::FILETIME written = FromTicks(kUnixEpoch + 1211027697LL * kTicksPerSecond + 4567800);
    const win::FILETIME accessed = FromTicks(kUnixEpoch + 1300000000LL * kTicksPerSecond);
    win::FILETIME accessBefore{};
    ASSERT_TRUE(win::GetFileTime(h, nullptr, &accessBefore, nullptr));
    ASSERT_TRUE(win::SetFileTime(h, nullptr, nullptr, &written));
    win::FILETIME got{}, access{};
    ASSERT_TRUE(win::GetFileTime(h, nullptr, &access, &got));
    EXPECT_EQ(Ticks(got), Ticks(written));
    EXPECT_EQ(Ticks(access), Ticks(accessBefore)); // no last-access time given: kept
    ASSERT_TRUE(win::SetFileTime(h, nullptr, &accessed, nullptr));
    win::CloseHandle(h);

    // The system's own view of the closed file.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(Ticks(data.ftLastWriteTime), Ticks(written));
    EXPECT_EQ(Ticks(data.ftLastAccessTime), Ticks(accessed));
}

// The bias of the time zone in force now, in ticks to add to UTC.
std::int64_t CurrentBias() {
    TIME_ZONE_INFORMATION zone{};
    DWORD which = ::GetTimeZoneInformation(&zone);
    LONG minutes = zone.Bias;
    if (which == TIME_ZONE_ID_STANDARD) minutes += zone.StandardBias;
    if (which == TIME_ZONE_ID_DAYLIGHT) minutes += zone.DaylightBias;
    return -std::int64_t(minutes) * 60 * kTicksPerSecond;
}

TEST(WindowsFileTimes, LocalTimesApplyTheBiasInForceNow) {
    // A winter and a summer date both move by today's bias.
    for (std::int64_t utcSeconds : {1200000000LL, 1215000000LL}) {
        SCOPED_TRACE(utcSeconds);
        win::FILETIME in = FromTicks(kUnixEpoch + utcSeconds * kTicksPerSecond), local{}, back{};
        ASSERT_TRUE(win::FileTimeToLocalFileTime(&in, &local));
        EXPECT_EQ(Ticks(local) - Ticks(in), CurrentBias());
        ::FILETIME systemIn{in.dwLowDateTime, in.dwHighDateTime}, systemLocal{};
        ASSERT_TRUE(::FileTimeToLocalFileTime(&systemIn, &systemLocal));
        EXPECT_EQ(Ticks(local), Ticks(systemLocal));
        ASSERT_TRUE(win::LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(Ticks(back), Ticks(in));
    }
}

} // namespace
