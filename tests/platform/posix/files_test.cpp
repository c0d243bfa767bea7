// The Linux host's side of the file layer: local times under the TZ rules, the file times
// as stat sees them, the attribute word kept in permissions and "user.DOSATTRIB", names
// converted to UTF-8, and the code page tables against Python's codecs.
#include "platform/files.h"
#include "platform/files_fixture.h"
#include "platform/text.h"
#include "platform/win.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace ts = testing_support;
namespace fs = std::filesystem;
using namespace win;
using namespace files_test;

namespace {

FILETIME FromUnix(std::time_t seconds) {
    return FromTicks(kUnixEpoch + seconds * kTicksPerSecond);
}

void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

// --- Times --------------------------------------------------------------------------------

TEST(FileTimes, LocalTimeAppliesTheZonesBiasInForceNow) {
    struct Case {
        const char* zone;
        std::int64_t biasSeconds; // east of UTC; for the zone with summer time, see below
    };
    const Case cases[] = {
        {"UTC0", 0}, {"XST-2", 7200}, {"XST+5:30", -19800}, {"CET-1CEST,M3.5.0,M10.5.0/3", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        SetZone(c.zone);
        std::int64_t bias = c.biasSeconds;
        if (std::string(c.zone).find(',') != std::string::npos) {
            std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            bias = local.tm_gmtoff; // winter or summer, whichever holds today
        }
        // A winter and a summer date both move by today's bias, as on Windows.
        for (std::time_t utc : {std::time_t(1200000000), std::time_t(1215000000)}) {
            FILETIME in = FromUnix(utc), local{}, back{};
            ASSERT_TRUE(FileTimeToLocalFileTime(&in, &local));
            EXPECT_EQ(Ticks(local) - Ticks(in), bias * kTicksPerSecond);
            ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
            EXPECT_EQ(Ticks(back), Ticks(in));
        }
    }
}

TEST(FileTimes, HandlesReadAndSetTheLastWriteTime) {
    ts::TempDir dir;
    std::string file = Make(dir, "t.txt", "abc");
    HANDLE h = CreateFileA(Program(file).c_str(), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    struct stat before {};
    stat(file.c_str(), &before);
    FILETIME written = FromTicks(kUnixEpoch + 1211027697LL * kTicksPerSecond + 4567800);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
    FILETIME got{};
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &got));
    EXPECT_EQ(Ticks(got), Ticks(written));
    CloseHandle(h);
    struct stat after {};
    stat(file.c_str(), &after);
    EXPECT_EQ(after.st_mtim.tv_sec, 1211027697);
    EXPECT_EQ(after.st_mtim.tv_nsec, 456780000);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec); // no last-access time given: kept
}

// --- Attributes ---------------------------------------------------------------------------

TEST(Attributes, WithoutAStoredWordTheyFollowTheFile) {
    ts::TempDir dir;
    std::string plain = Make(dir, "a.txt", "x");
    std::string readOnly = Make(dir, "ro.txt", "x");
    chmod(readOnly.c_str(), 0444);
    std::string hidden = Make(dir, ".hidden", "x");
    fs::create_directories(dir.host("Ordner"));
    struct Case {
        std::string path;
        DWORD attributes;
    };
    const Case cases[] = {
        {Program(plain), FILE_ATTRIBUTE_ARCHIVE},
        {Program(readOnly), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {Program(hidden), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {Program(dir.host("Ordner")), FILE_ATTRIBUTE_DIRECTORY},
        {Program(dir.host("fehlt")), INVALID_FILE_ATTRIBUTES},
        {"", INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes) << c.path;
}

// Sets each word and reads back the word and the mode. Run in `folder`; `stored` tells
// whether the file system keeps the word (when it does not, only read-only survives,
// through the mode).
void CheckSetAttributes(const std::string& folder, bool stored) {
    std::string file = folder + "/s.txt";
    ts::WriteFile(file, "x");
    chmod(file.c_str(), 0644);
    std::string path = Program(file);
    struct Case {
        DWORD set;
        DWORD storedWord; // read back when the word is kept
        DWORD fallback;   // read back when it is not
        bool writable;
    };
    const Case cases[] = {
        {0x21, 0x21, 0x21, false},
        {0x20, 0x20, 0x20, true},
        {0x06, 0x06, 0x20, true},
        {0x80, 0x80, 0x20, true}, // FILE_ATTRIBUTE_NORMAL: no attribute at all
        {0x27, 0x27, 0x21, false},
        {0x81A40020, 0x20, 0x20, true},  // a Unix mode 0100644 in
                                         // the high 16 bits
        {0x81240020, 0x21, 0x21, false}, // 0100444: read-only from the Unix mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.set));
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.set));
        EXPECT_EQ(GetFileAttributesA(path.c_str()), stored ? c.storedWord : c.fallback);
        struct stat st {};
        stat(file.c_str(), &st);
        EXPECT_EQ((st.st_mode & 0222) != 0, c.writable);
    }
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), 0x81ED0020)); // 0100755
    struct stat st {};
    stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(Attributes, SettingKeepsTheWordAndTheReadOnlyMode) {
    ts::TempDir dir;
    CheckSetAttributes(dir.host(), true);
    std::string file = dir.host("s.txt");
    ASSERT_TRUE(SetFileAttributesA(Program(file).c_str(), 0x21));
    char word[32] = {};
    ASSERT_GT(getxattr(file.c_str(), "user.DOSATTRIB", word, sizeof word - 1), 0);
    EXPECT_STREQ(word, "0x21"); // the form Samba and Wine read
    // Removing the word falls back to what the file itself says.
    ASSERT_EQ(removexattr(file.c_str(), "user.DOSATTRIB"), 0);
    EXPECT_EQ(GetFileAttributesA(Program(file).c_str()), 0x21u);
}

// A file system without extended attributes (ramfs) keeps only what the mode can say.
// The test mounts one in a private mount namespace of a copy of this program.
TEST(Attributes, WithoutExtendedAttributesOnlyReadOnlySurvives) {
    if (const char* folder = std::getenv("ZEL_NO_XATTR_FOLDER")) {
        ts::WriteFile(std::string(folder) + "/probe", "x");
        ASSERT_NE(setxattr((std::string(folder) + "/probe").c_str(), "user.t", "1", 1, 0), 0);
        CheckSetAttributes(folder, false);
        return;
    }
    ts::TempDir dir;
    std::string self = fs::read_symlink("/proc/self/exe");
    std::string probe =
        "unshare -rm sh -c 'mount -t ramfs none " + dir.host() + "' >/dev/null 2>&1";
    if (ts::Run(probe) != 0) GTEST_SKIP() << "no private mount namespace here";
    std::string run = "unshare -rm sh -c 'mount -t ramfs none " + dir.host() +
                      " && ZEL_NO_XATTR_FOLDER=" + dir.host() + " exec " + self +
                      " --gtest_filter=Attributes.WithoutExtendedAttributesOnlyReadOnlySurvives'";
    EXPECT_EQ(ts::Run(run + " >" + dir.host("log") + " 2>&1"), 0) << ts::ReadFile(dir.host("log"));
}

// --- Names and code pages ----------------------------------------------------------------

TEST(ReadFiles, AProgramNameReachesTheSameNameOnDisk) {
    ts::TempDir dir;
    Make(dir, "Bericht \xC3\xA4.txt", "abc");
    EXPECT_EQ(host::FileSize(Program(dir.host("Bericht \xC3\xA4.txt"))), 3);
}

TEST(CodePages, TheTablesMatchPythonsCodecs) {
    // Python's codecs are the reference: every byte of cp850 and every assigned byte of
    // cp1252 is the character Python gives for it.
    ts::TempDir dir;
    std::string script =
        "for codec in ('cp850', 'cp1252'):\n"
        "    for b in range(128, 256):\n"
        "        try: print(codec, b, bytes([b]).decode(codec).encode('utf-8').hex())\n"
        "        except UnicodeDecodeError: pass\n";
    ts::WriteFile(dir.host("t.py"), script);
    ASSERT_EQ(ts::Run("python3 " + dir.host("t.py") + " >" + dir.host("table")), 0);
    std::ifstream table(dir.host("table"));
    std::string codec, hex;
    int byte, checked = 0;
    while (table >> codec >> byte >> hex) {
        std::string utf8;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            utf8.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(codec == "cp850" ? text::Cp850ToUtf8(one) : text::Cp1252ToUtf8(one), utf8)
            << codec << " " << byte;
        ++checked;
    }
    EXPECT_EQ(checked, 128 + 123);
}

} // namespace
