// Extraction on the Linux host: the local time of the TZ variable, Unix modes and links.
#include "../extract_fixture.h"
#include "platform/win.h"
#include "support/engine_fixture.h"
#include "support/zip_bytes.h"

#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using extract_test::ExtractTest;
using extract_test::File;
using extract_test::ModificationTime;
using testing_support::ReadFile;
using zip_bytes::Build;
using zip_bytes::DosDateTime;
using zip_bytes::Entry;

// Fixture that runs each test in a fixed zone and afterwards puts back the caller's TZ, unsetting
// it if it had none, so that later tests see the host's own zone again.
class TimeZoneTest : public ExtractTest {
  protected:
    void SetUp() override {
        ExtractTest::SetUp();
        const char* old = getenv("TZ");
        saved_ = old ? old : "";
        // A separate flag is needed because a null TZ and an empty TZ differ, and `saved_` alone
        // cannot tell them apart.
        hadTz_ = old != nullptr;
        // Five and a half hours east of UTC, no daylight saving time.
        setenv("TZ", "ZLV-5:30", 1);
        // Makes the C library re-read TZ now, so both `localtime` and the engine's conversions use
        // the new zone.
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        // Re-reads the restored zone before the base fixture tears down.
        tzset();
        ExtractTest::TearDown();
    }
    std::string saved_;
    bool hadTz_ = false;
};

TEST_F(TimeZoneTest, LastWriteTimeIsTheEntryTimeWithItsSeconds) {
    ASSERT_EQ(Extract({File("a.txt", "a")}).extracted, 1); // dated 2008-05-17 14:31:58
    tm local{};
    local.tm_year = 2008 - 1900;
    local.tm_mon = 4;
    local.tm_mday = 17;
    local.tm_hour = 14;
    local.tm_min = 31;
    local.tm_sec = 58;
    // The entry's local 14:31:58 in a zone 5:30 east is 09:01:58 UTC, so the file's mtime must be
    // the fields read as UTC minus 19800 seconds.
    EXPECT_EQ(ModificationTime(DestHost("a.txt")), timegm(&local) - (5 * 3600 + 1800));

    // The same seen through the engine's own host calls.
    win::HANDLE h =
        win::CreateFileA((Dest() + "\\a.txt").c_str(), win::GENERIC_READ, 0, win::OPEN_EXISTING, 0);
    ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
    win::FILETIME utc{}, localTime{};
    win::SYSTEMTIME st{};
    ASSERT_TRUE(win::GetFileTime(h, nullptr, nullptr, &utc));
    win::CloseHandle(h);
    // Converting UTC back to local time through the engine's calls must give the entry's fields,
    // with the same seconds.
    ASSERT_TRUE(win::FileTimeToLocalFileTime(&utc, &localTime));
    ASSERT_TRUE(win::FileTimeToSystemTime(&localTime, &st));
    EXPECT_EQ(st.wYear, 2008);
    EXPECT_EQ(st.wMonth, 5);
    EXPECT_EQ(st.wDay, 17);
    EXPECT_EQ(st.wHour, 14);
    EXPECT_EQ(st.wMinute, 31);
    EXPECT_EQ(st.wSecond, 58);
}

// Zero, month 0, day 0, month 13, February 30 and hour 25 are each rejected as dates, so each file
// should keep the time it was written.
TEST_F(TimeZoneTest, DatesThatAreNoDatesLeaveTheTimeOfWriting) {
    std::vector<Entry> entries;
    const std::uint32_t dates[] = {0,
                                   DosDateTime(2008, 0, 17, 14, 31, 0),
                                   DosDateTime(2008, 5, 0, 14, 31, 0),
                                   DosDateTime(2008, 13, 17, 14, 31, 0),
                                   DosDateTime(2008, 2, 30, 14, 31, 0),
                                   DosDateTime(2008, 5, 17, 25, 31, 0)};
    for (std::uint32_t date : dates) {
        Entry e = File("d" + std::to_string(entries.size()) + ".txt", "x");
        e.dosDateTime = date;
        entries.push_back(e);
    }
    // Together with the later `time(nullptr)`, this bounds the writing time, with two seconds of
    // slack on each side.
    time_t before = time(nullptr);
    ASSERT_EQ(Extract(entries).extracted, int(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        time_t t = ModificationTime(DestHost("d" + std::to_string(i) + ".txt"));
        EXPECT_GE(t, before - 2) << i;
        EXPECT_LE(t, time(nullptr) + 2) << i;
    }
}

TEST_F(ExtractTest, UnixModesAreHonouredAndLinksBecomeFiles) {
    Entry script = File("run.sh", "#!/bin/sh\n");
    // A high byte of 3 marks a Unix host, so the upper 16 bits of `external` are read as a Unix
    // mode: a regular file 0755 (plus DOS bit 0x20) and a symlink 0777.
    script.madeBy = 0x031E;
    script.external = (0100755u << 16) | 0x20;
    Entry link = File("link", "/etc/passwd");
    link.madeBy = 0x031E;
    link.external = 0120777u << 16;
    EXPECT_EQ(Extract({script, link}).extracted, 2);
    struct stat st {};
    ASSERT_EQ(lstat(DestHost("run.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(lstat(DestHost("link").c_str(), &st), 0);
    // The link entry must become a regular file that holds its target text, and it must not be
    // writable by others despite its 0777.
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0002, 0u);
    EXPECT_EQ(ReadFile(DestHost("link")), "/etc/passwd");
}

} // namespace
