// The settings file on Windows: another running copy holds it with the real share modes
// (read and write for itself, reading for others). Windows enforces them per handle, so
// the other copy's handle can be made in this process.
#include "app/settings.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(SettingsOnWindows, FileHeldByAnotherCopyCanBeReadButNotTaken) {
    TempDir dir;
    const std::string host = dir.host("settings.prefs");
    const std::string name = dir.program("settings.prefs");
    const std::string before = "Version = 3\r\n";
    WriteFile(host, before);
    HANDLE other = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadFile(host), before) << "other programs may read the held file";

    EXPECT_FALSE(OpenSettings(name));
    CreateSettings(name); // the first-start path of a second copy
    EXPECT_FALSE(Settings().file);
    WriteSettingNumber("Version", 4);
    CloseSettings();
    EXPECT_EQ(ReadFile(host), before);

    CloseHandle(other);
    EXPECT_TRUE(OpenSettings(name)) << "released when the other copy ends";
    CloseSettings();
}

} // namespace
