// The attribute word on Windows is the system's: what the program sets is what
// GetFileAttributesA of the system reports, and the other way round. Read-only, hidden and
// system are compared bit for bit; archive only where it is asked for, since Wine reports
// it on every file.
#include "platform/files.h"
#include "platform/held_file.h"
#include "platform/win.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

namespace ts = testing_support;

TEST(WindowsAttributes, TheWordSetIsTheWordTheSystemReports) {
    ts::TempDir dir;
    const std::string file = dir.program("s.txt");
    ts::WriteFile(file, "x");
    struct Case {
        win::DWORD set;
        DWORD reported;
    };
    const Case cases[] = {
        {0x21, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        {0x20, FILE_ATTRIBUTE_ARCHIVE},
        {0x02, FILE_ATTRIBUTE_HIDDEN},
        {0x04, FILE_ATTRIBUTE_SYSTEM},
        {0x27, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                   FILE_ATTRIBUTE_ARCHIVE},
        {0x80, FILE_ATTRIBUTE_NORMAL}, // no attribute at all
        // Entries made on Unix: a mode in the high 16 bits is no Windows attribute; one
        // without write bits makes the file read-only, as on Linux.
        {0x81A40020, FILE_ATTRIBUTE_ARCHIVE},                           // 0100644
        {0x81240020, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE}, // 0100444
        {0x81240000, FILE_ATTRIBUTE_READONLY},                          // 0100444, no word
    };
    const DWORD kExact = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_TRUE(win::SetFileAttributesA(file.c_str(), c.set));
        const DWORD got = ::GetFileAttributesA(file.c_str());
        EXPECT_EQ(got & kExact, c.reported & kExact);
        if (c.reported & FILE_ATTRIBUTE_ARCHIVE) {
            EXPECT_TRUE(got & FILE_ATTRIBUTE_ARCHIVE);
        }
        EXPECT_FALSE(got & FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_EQ(win::GetFileAttributesA(file.c_str()), got);
        // And the other way: what the system sets, the program reads.
        ASSERT_TRUE(::SetFileAttributesA(file.c_str(), c.reported));
        EXPECT_EQ(win::GetFileAttributesA(file.c_str()) & kExact, c.reported & kExact);
    }
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsAttributes, FoldersAndMissingFiles) {
    ts::TempDir dir;
    ASSERT_TRUE(::CreateDirectoryA(dir.program("Ordner").c_str(), nullptr));
    EXPECT_TRUE(win::GetFileAttributesA(dir.program("Ordner").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(win::GetFileAttributesA(dir.program("fehlt").c_str()), win::DWORD(0xFFFFFFFFu));
    EXPECT_EQ(win::GetFileAttributesA(""), win::DWORD(0xFFFFFFFFu));
    EXPECT_FALSE(win::SetFileAttributesA(dir.program("fehlt").c_str(), 0x20));
}

// A file the system marks read-only refuses every write the program tries, with the
// system's error for it, whoever runs the program (Wine as root would write).
TEST(WindowsAttributes, ASystemReadOnlyMarkRefusesTheProgramsWrites) {
    ts::TempDir dir;
    const std::string file = dir.program("ro.txt");
    ts::WriteFile(file, "keep");
    ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    for (win::DWORD disposition : {win::DWORD(OPEN_EXISTING), win::DWORD(OPEN_ALWAYS),
                                   win::DWORD(CREATE_ALWAYS), win::DWORD(TRUNCATE_EXISTING)}) {
        SCOPED_TRACE(disposition);
        ::SetLastError(0);
        EXPECT_EQ(
            win::CreateFileA(file.c_str(), GENERIC_WRITE, 0, disposition, FILE_ATTRIBUTE_NORMAL),
            INVALID_HANDLE_VALUE);
        EXPECT_EQ(::GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    EXPECT_FALSE(host::TruncateFile(file, 0));
    host::HeldFile held = host::OpenHeldFile(file);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held.writable);
    held.handle.reset();
    EXPECT_EQ(ts::ReadFile(file), "keep");
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
