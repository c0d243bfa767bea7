// Times in archives on Linux, in the time zone of Berlin: a summer and a winter file keep
// their wall-clock time for zip, unzip, 7zz, bsdtar and Python whatever the season of
// "now" (fixed through the host's test hook, not the calendar); the UTC fields of the
// engine's own entries and of peers' entries give exact times; times the DOS field cannot
// hold are clamped there and kept exact beside it; folders get their entries' times.
#include "archive/engine.h"
#include "archive/zip_records.h"
#include "platform/clock.h"
#include "support/test_support.h"
#include "support/zip_bytes.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace ts = testing_support;
namespace zr = zip_records;
namespace fs = std::filesystem;

constexpr std::int64_t kWinterNow = 1768478400; // 2026-01-15 12:00:00 UTC
constexpr std::int64_t kSummerNow = 1784116800; // 2026-07-15 12:00:00 UTC

struct FileTime {
    const char* name;
    std::int64_t utc;            // seconds since 1970
    long nanoseconds;            // below the second
    std::uint32_t dosDateTime;   // what the DOS fields must hold in Berlin
    const char* field;           // the UTC field the entry carries: "UT" or "NTFS"
    std::int64_t peerSeconds[4]; // what unzip, 7zz, bsdtar and Python's zipfile read
};

using zip_bytes::DosDateTime;
constexpr std::int64_t kClampedLast = 4354815598; // 2107-12-31 23:59:58 in Berlin (CET)
constexpr std::int64_t kClampedFirst = 315529200; // 1980-01-01 00:00:00 in Berlin (CET)

// Summer: 14:30:25 in Berlin is 12:30:25 UTC (CEST); winter: 14:30:25 is 13:30:25 (CET).
// The DOS fields keep even seconds; the UTC fields the whole second (0x5455) or all of
// it (NTFS). Python reads only the DOS fields; unzip on Linux and bsdtar read 0x5455, not
// NTFS (unzip counts 2100 as a leap year: its last DOS day is one day late).
const FileTime kFiles[] = {
    {"sommer.txt",
     1626352225,
     250000000,
     DosDateTime(2021, 7, 15, 14, 30, 24),
     "UT",
     {1626352225, 1626352225, 1626352225, 1626352224}},
    {"winter.txt",
     1610717425,
     0,
     DosDateTime(2021, 1, 15, 14, 30, 24),
     "UT",
     {1610717425, 1610717425, 1610717425, 1610717424}},
    {"alt.txt",
     170856000, // 1975-06-01 12:00:00 UTC
     0,
     DosDateTime(1980, 1, 1, 0, 0, 0),
     "UT",
     {170856000, 170856000, 170856000, kClampedFirst}},
    {"zukunft.txt",
     4431499200, // 2110-06-06 12:00:00 UTC
     500,
     DosDateTime(2107, 12, 31, 23, 59, 58),
     "NTFS",
     {kClampedLast + 86400, 4431499200, kClampedLast, kClampedLast}},
};

timespec ModifiedAt(const std::string& hostPath) {
    struct stat st {};
    EXPECT_EQ(lstat(hostPath.c_str(), &st), 0) << hostPath;
    return st.st_mtim;
}

void SetModified(const std::string& hostPath, std::int64_t seconds, long nanoseconds) {
    timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, hostPath.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << hostPath;
}

// Python's reading of the DOS fields as local time, in seconds since 1970.
std::int64_t PythonSeconds(const std::string& archive, const std::string& name) {
    std::string out = archive + ".py.txt";
    std::string command = "python3 -c 'import sys, time, zipfile; "
                          "i = zipfile.ZipFile(sys.argv[1]).getinfo(sys.argv[2]); "
                          "print(int(time.mktime(i.date_time + (0, 0, -1))))' '" +
                          archive + "' '" + name + "' > '" + out + "'";
    if (ts::Run(command) != 0) return -1;
    return std::atoll(ts::ReadFile(out).c_str());
}

class Times : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz) savedTz_ = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        host::SetNowForTests(nullptr);
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Packs the files of kFiles with the engine; returns the archive's host path.
    std::string PackFiles(const std::string& archiveName) {
        fs::create_directories(tmp.host("src"));
        archive::ZipWriter writer;
        EXPECT_EQ(writer.Create(tmp.program(archiveName), archive::WriterOptions{}),
                  archive::WriteOutcome::Ok);
        for (const FileTime& f : kFiles) {
            const std::string host = tmp.host(std::string("src/") + f.name);
            ts::WriteFile(host, std::string("Inhalt von ") + f.name);
            SetModified(host, f.utc, f.nanoseconds);
            EXPECT_EQ(writer.AddFile(tmp.program(std::string("src/") + f.name), 0),
                      archive::WriteOutcome::Ok);
        }
        EXPECT_EQ(writer.Finish(), archive::WriteOutcome::Ok);
        return tmp.host(archiveName);
    }

    ts::TempDir tmp;
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(Times, SummerAndWinterKeepTheirTimesForEveryPeerWhateverTheSeasonOfNow) {
    for (std::int64_t now : {kWinterNow, kSummerNow}) {
        SCOPED_TRACE(now == kWinterNow ? "now is winter" : "now is summer");
        host::SetNowForTests(&now);
        const std::string zip = PackFiles(now == kWinterNow ? "w.zip" : "s.zip");

        zr::Archive a = zr::Read(zip);
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), std::size(kFiles));
        for (std::size_t i = 0; i < std::size(kFiles); ++i) {
            const FileTime& f = kFiles[i];
            const zr::Entry& e = a.entries[i];
            SCOPED_TRACE(f.name);
            EXPECT_EQ((std::uint32_t(e.dosDate) << 16) | e.dosTime, f.dosDateTime);
            EXPECT_EQ(e.localExtra, e.extra);
            EXPECT_EQ(e.extra.substr(0, 2),
                      std::string(f.field) == "UT" ? "UT" : std::string("\x0A\x00", 2));
        }

        ASSERT_EQ(ts::Run("unzip -tq '" + zip + "' > /dev/null"), 0);
        ASSERT_EQ(ts::Run("7zz t -bso0 -bsp0 '" + zip + "'"), 0);
        const std::string folders[] = {"unzip", "7zz", "bsdtar"};
        ASSERT_EQ(ts::Run("unzip -q '" + zip + "' -d '" + tmp.host("unzip") + "'"), 0);
        ASSERT_EQ(ts::Run("7zz x -bso0 -bsp0 '-o" + tmp.host("7zz") + "' '" + zip + "'"), 0);
        fs::create_directories(tmp.host("bsdtar"));
        ASSERT_EQ(ts::Run("bsdtar -xf '" + zip + "' -C '" + tmp.host("bsdtar") + "'"), 0);
        archive::ExtractReport report =
            archive::Extract(tmp.program(now == kWinterNow ? "w.zip" : "s.zip"),
                             tmp.program("engine"), archive::ExtractOptions{});
        EXPECT_EQ(report.extracted, int(std::size(kFiles)));

        for (const FileTime& f : kFiles) {
            SCOPED_TRACE(f.name);
            for (int peer = 0; peer < 3; ++peer) {
                SCOPED_TRACE(folders[peer]);
                EXPECT_EQ(ModifiedAt(tmp.host(folders[peer] + "/" + f.name)).tv_sec,
                          f.peerSeconds[peer]);
            }
            EXPECT_EQ(PythonSeconds(zip, f.name), f.peerSeconds[3]);
            // The engine reads its own fields back: the whole second from 0x5455, all of
            // it from the NTFS field.
            timespec engine = ModifiedAt(tmp.host(std::string("engine/") + f.name));
            EXPECT_EQ(engine.tv_sec, f.utc);
            EXPECT_EQ(engine.tv_nsec, std::string(f.field) == "NTFS" ? f.nanoseconds : 0);
        }
        fs::remove_all(tmp.host("src"));
        for (const char* out : {"unzip", "7zz", "bsdtar", "engine"})
            fs::remove_all(tmp.host(out));
    }
}

TEST_F(Times, PeersUtcFieldsGiveExactTimesAndFoldersTheirOwn) {
    // zip writes the extended timestamp (an odd second the DOS field cannot hold), 7zz the
    // NTFS field (to 100 ns); the folder's time is given after its file is written.
    fs::create_directories(tmp.host("src/Ordner"));
    ts::WriteFile(tmp.host("src/Ordner/a.txt"), "a");
    SetModified(tmp.host("src/Ordner/a.txt"), 1626352225, 123456700); // summer
    SetModified(tmp.host("src/Ordner"), 1610717427, 0);               // winter
    SetModified(tmp.host("src"), 1610717429, 0);
    struct Peer {
        const char* label;
        const char* command;
        long nanoseconds; // what the peer's field keeps of the file's 123456700
    };
    const Peer peers[] = {{"zip", "zip -qr p.zip src", 0},
                          {"7zz", "7zz a -tzip -bso0 -bsp0 p.zip src", 123456700}};
    for (const Peer& peer : peers) {
        SCOPED_TRACE(peer.label);
        for (std::int64_t now : {kWinterNow, kSummerNow}) {
            host::SetNowForTests(&now);
            fs::remove(tmp.host("p.zip"));
            ASSERT_EQ(ts::Run("cd '" + tmp.host() + "' && " + peer.command), 0);
            fs::remove_all(tmp.host("out"));
            archive::ExtractReport report =
                archive::Extract(tmp.program("p.zip"), tmp.program("out"), {});
            EXPECT_EQ(report.extracted, 1);
            timespec file = ModifiedAt(tmp.host("out/src/Ordner/a.txt"));
            EXPECT_EQ(file.tv_sec, 1626352225);
            EXPECT_EQ(file.tv_nsec, peer.nanoseconds);
            EXPECT_EQ(ModifiedAt(tmp.host("out/src/Ordner")).tv_sec, 1610717427);
            EXPECT_EQ(ModifiedAt(tmp.host("out/src")).tv_sec, 1610717429);
        }
    }
}

TEST_F(Times, ExtractionPrefersNtfsThenExtendedTimestampThenDos) {
    auto ntfs = [](std::uint64_t ticks) {
        std::string f("\x0A\x00\x20\x00\x00\x00\x00\x00\x01\x00\x18\x00", 12);
        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < 8; ++b)
                f.push_back(char((ticks >> (8 * b)) & 0xFF));
        return f;
    };
    auto extended = [](std::uint32_t seconds) {
        std::string f("UT\x05\x00\x01", 5);
        for (int b = 0; b < 4; ++b)
            f.push_back(char((seconds >> (8 * b)) & 0xFF));
        return f;
    };
    const std::uint64_t kEpoch = 116444736000000000ull;
    const std::uint32_t dos = DosDateTime(2021, 7, 15, 14, 30, 24); // 12:30:24 UTC
    struct Case {
        const char* name;
        std::string extra;
        std::uint32_t dosDateTime;
        std::int64_t seconds;
        long nanoseconds;
    };
    const Case cases[] = {
        {"ntfs.txt", extended(1600000000) + ntfs(kEpoch + 1500000000ull * 10000000 + 4567), dos,
         1500000000, 456700},
        {"ut.txt", extended(1600000001), dos, 1600000001, 0},
        {"dos.txt", "", dos, 1626352224, 0},
        // Before 1970 as a signed count (the DOS year says it is no time after 2038).
        {"1965.txt", extended(std::uint32_t(-157766400)), DosDateTime(1980, 1, 1, 0, 0, 0),
         -157766400, 0},
        // After 2038 as an unsigned count.
        {"2100.txt", extended(4102444800u), DosDateTime(2100, 1, 1, 1, 0, 0), 4102444800, 0},
    };
    std::vector<zip_bytes::Entry> entries;
    for (const Case& c : cases) {
        zip_bytes::Entry e;
        e.name = c.name;
        e.data = c.name;
        e.extra = c.extra;
        e.dosDateTime = c.dosDateTime;
        entries.push_back(e);
    }
    ts::WriteFile(tmp.host("c.zip"), zip_bytes::Build(entries));
    for (std::int64_t now : {kWinterNow, kSummerNow}) {
        host::SetNowForTests(&now);
        fs::remove_all(tmp.host("out"));
        archive::ExtractReport report =
            archive::Extract(tmp.program("c.zip"), tmp.program("out"), {});
        EXPECT_EQ(report.extracted, int(std::size(cases)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            timespec t = ModifiedAt(tmp.host(std::string("out/") + c.name));
            EXPECT_EQ(t.tv_sec, c.seconds);
            EXPECT_EQ(t.tv_nsec, c.nanoseconds);
        }
    }
}

} // namespace
