// The archive writer on the Linux host: the records it writes, its failures and limits,
// and what other zip tools (Linux programs) make of its archives.
#include "../writer_fixture.h"
#include "support/file_limit.h"
#include "support/test_support.h"

#include "platform/text.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace writer_test {
namespace {

// Sets the file's last-write time to `utc` seconds since 1970.
void SetWriteTime(const std::string& hostPath, std::time_t utc) {
    timespec times[2] = {{utc, 0}, {utc, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, hostPath.c_str(), times, 0)) << hostPath;
}

// 2008-05-17 12:34:57 UTC.
constexpr std::time_t kMay2008 = 1211027697;

// The extended timestamp field every entry carries: its modification time in UTC seconds.
std::string TimeField(std::time_t modified) {
    std::string field("UT\x05\x00\x01", 5);
    for (int i = 0; i < 4; ++i)
        field.push_back(static_cast<char>((std::uint64_t(modified) >> (8 * i)) & 0xFF));
    return field;
}

std::time_t WriteTimeOf(const std::string& hostPath) {
    struct stat st {};
    return stat(hostPath.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// --- Peers --------------------------------------------------------------------------------

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// The Python check beside this source file (__FILE__ may be relative, and some tests
// change the working folder).
std::string PeerCheckScript() {
    const char* source = std::getenv("ZELVANTO_SOURCE_DIR");
    if (source && *source) return std::string(source) + "/tests/archive/zip_peer_check.py";
    return fs::absolute(fs::path(__FILE__).parent_path().parent_path() / "zip_peer_check.py")
        .string();
}

// Every peer reads the archive; Python's zipfile gives back each entry's exact bytes
// (the files named in `expected`, in entry order) with the password and refuses a
// wrong one. 7-Zip cannot open any archive behind gigabytes of other bytes, so the
// tests that build one behind a large sparse prefix leave it out.
void ExpectPeersAccept(const std::string& archive, const std::string& password,
                       const std::vector<std::string>& expected, bool with7z = true) {
    std::string quiet = " >/dev/null 2>&1";
    std::string pw = password.empty() ? "" : " -P " + Quote(password);
    std::string pw7 = password.empty() ? "" : " " + Quote("-p" + password);
    EXPECT_EQ(0, ts::Run("unzip -tq" + pw + " " + Quote(archive) + quiet))
        << "unzip -t " << archive;
    if (with7z) {
        EXPECT_EQ(0, ts::Run("7zz t" + pw7 + " " + Quote(archive) + quiet)) << "7zz t " << archive;
    }
    EXPECT_EQ(0, ts::Run("bsdtar -tf " + Quote(archive) + quiet)) << "bsdtar -tf " << archive;
    std::string check =
        "python3 " + Quote(PeerCheckScript()) + " " + Quote(archive) + " " + Quote(password);
    for (const auto& e : expected)
        check += " " + Quote(e);
    EXPECT_EQ(0, ts::Run(check)) << check;
}

// --- Records --------------------------------------------------------------------------------

TEST_F(Writer, EntryRecordsHoldWhatTheWriterDecides) {
    struct Case {
        const char* label;
        std::string bytes;
        bool readOnly;
        std::uint32_t attributes;
    };
    const Case cases[] = {
        {"text", TextBytes(250000), false, 0x20},
        {"incompressible", RandomBytes(300000), false, 0x20},
        {"read-only", TextBytes(5000, 2), true, 0x21},
        {"empty", "", false, 0x20},
    };
    // One archive per password, one entry per case.
    for (const char* password : {"", "geheim 1"}) {
        const bool encrypted = *password != 0;
        const std::uint16_t flags = encrypted ? 0x0003 : 0x0002;
        std::vector<std::string> files;
        for (const Case& c : cases) {
            files.push_back(Make(
                std::string(password) + "/" + c.label + "/Bericht-" + c.label + ".txt", c.bytes));
            SetWriteTime(files.back(), kMay2008);
            if (c.readOnly) chmod(files.back().c_str(), 0444);
        }
        Outcomes results;
        std::string archive = Pack(std::string("records") + (encrypted ? "-pw" : "") + ".zip",
                                   files, password, &results);
        EXPECT_EQ(results, Outcomes(std::size(cases), WriteOutcome::Ok));

        zr::Archive a = zr::Read(archive);
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), std::size(cases));
        EXPECT_EQ(a.comment, "");
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const zr::Entry& e = a.entries[i];
            SCOPED_TRACE(std::string(c.label) + ", password '" + password + "'");
            EXPECT_EQ(e.versionMadeBy, 0);
            EXPECT_EQ(e.versionNeeded, 20);
            EXPECT_EQ(e.flags, flags);
            EXPECT_EQ(e.method, 8);
            EXPECT_EQ(e.dosDate, (28 << 9) | (5 << 5) | 17);         // 2008-05-17
            EXPECT_EQ(e.dosTime, (12 << 11) | (34 << 5) | (56 / 2)); // 12:34:56, seconds halved
            EXPECT_EQ(e.crc, zr::Crc(c.bytes));
            EXPECT_EQ(e.uncompressedSize, c.bytes.size());
            EXPECT_EQ(e.compressedSize, zr::RawDeflateSize(c.bytes) + (encrypted ? 12 : 0));
            if (c.bytes.empty()) {
                EXPECT_EQ(e.compressedSize, encrypted ? 14u : 2u);
            }
            EXPECT_EQ(e.externalAttributes, c.attributes);
            EXPECT_EQ(e.diskStart, 0);
            EXPECT_EQ(e.name, std::string("Bericht-") + c.label + ".txt");
            EXPECT_EQ(e.extra, TimeField(kMay2008));
            EXPECT_EQ(e.comment, "");
            // The local header carries the final values, so no data descriptor is needed.
            EXPECT_EQ(e.localVersionNeeded, 20);
            EXPECT_EQ(e.localFlags, flags);
            EXPECT_EQ(e.localMethod, 8);
            EXPECT_EQ(e.localCrc, e.crc);
            EXPECT_EQ(e.localCompressedSize, e.compressedSize);
            EXPECT_EQ(e.localUncompressedSize, e.uncompressedSize);
            EXPECT_EQ(e.localName, e.name);
            EXPECT_EQ(e.localExtra, e.extra);

            bool ok = false;
            EXPECT_EQ(zr::Content(e, password, ok), c.bytes);
            EXPECT_TRUE(ok);
            if (encrypted) {
                std::string header = zr::EncryptionHeader(e, password);
                EXPECT_EQ(static_cast<unsigned char>(header[10]), (e.crc >> 16) & 0xFF);
                EXPECT_EQ(static_cast<unsigned char>(header[11]), e.crc >> 24);
            }
        }
        ExpectPeersAccept(archive, password, files);
    }
}

TEST_F(Writer, DosTimeIsTheLocalTimeInTwoSecondSteps) {
    struct Case {
        const char* zone;
        std::time_t utc;
        int year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {"UTC0", kMay2008, 2008, 5, 17, 12, 34, 56},
        {"XST-2", kMay2008, 2008, 5, 17, 14, 34, 56},
        {"XST+5", kMay2008, 2008, 5, 17, 7, 34, 56},
        {"XST-2", 1230767999, 2009, 1, 1, 1, 59, 58}, // 2008-12-31 23:59:59 UTC
        {"UTC0", 1230767998, 2008, 12, 31, 23, 59, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.utc));
        SetZone(c.zone);
        std::string file = Make("t.txt", "x");
        SetWriteTime(file, c.utc);
        zr::Archive a = zr::Read(Pack("t.zip", {file}, ""));
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), 1u);
        EXPECT_EQ(a.entries[0].dosDate, ((c.year - 1980) << 9) | (c.month << 5) | c.day);
        EXPECT_EQ(a.entries[0].dosTime, (c.hour << 11) | (c.minute << 5) | (c.second / 2));
    }
}

// Names with a cp850 form are stored in it, others in UTF-8 with flag bit 11; "/" between
// folders either way.
TEST_F(Writer, EntryNamesAreOemTextOrFlaggedUtf8WithForwardSlashes) {
    // The program path C:\Daten\Bericht ä.txt is the relative host path C:/Daten/... .
    struct WorkingFolder {
        fs::path before = fs::current_path();
        explicit WorkingFolder(const std::string& to) { fs::current_path(to); }
        ~WorkingFolder() { fs::current_path(before); }
    } inside(dir.host());
    Make("C:/Daten/Bericht \u00e4.txt", TextBytes(3000));
    Make("C:/Daten/\u0141\u00f3d\u017a.txt", TextBytes(3000));
    struct Case {
        std::string path;
        int keepPath;
        std::string name;
        bool utf8;
    };
    const Case cases[] = {
        {"C:\\Daten\\Bericht \u00e4.txt", 1, "C:/Daten/Bericht \x84.txt", false},
        {"C:\\Daten\\Bericht \u00e4.txt", 0, "Bericht \x84.txt", false},
        {"C:\\Daten\\\\Bericht \u00e4.txt", 1, "C:/Daten//Bericht \x84.txt", false},
        {"C:/Daten/Bericht \u00e4.txt", 0, "Bericht \x84.txt", false},
        {"C:\\Daten\\\u0141\u00f3d\u017a.txt", 1, "C:/Daten/\u0141\u00f3d\u017a.txt", true},
        {"C:\\Daten\\\u0141\u00f3d\u017a.txt", 0, "\u0141\u00f3d\u017a.txt", true},
    };
    // One archive per case: two of the cases give the same name, which one archive holds
    // only once.
    for (const char* password : {"", "geheim"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(password) + " " + c.path);
            ZipWriter writer;
            ASSERT_EQ(writer.Create("namen.zip", {.password = password}), WriteOutcome::Ok);
            EXPECT_EQ(writer.AddFile(c.path, c.keepPath), WriteOutcome::Ok);
            EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
            zr::Archive a = zr::Read(dir.host("namen.zip"));
            ASSERT_TRUE(a.ok) << a.error;
            ASSERT_EQ(a.entries.size(), 1u);
            EXPECT_EQ(a.entries[0].name, c.name);
            EXPECT_EQ(a.entries[0].flags & 0x0800, c.utf8 ? 0x0800 : 0);
            EXPECT_EQ(a.entries[0].localFlags & 0x0800, c.utf8 ? 0x0800 : 0);
            std::string content = dir.host(c.utf8 ? "C:/Daten/\u0141\u00f3d\u017a.txt"
                                                  : "C:/Daten/Bericht \u00e4.txt");
            ExpectPeersAccept(dir.host("namen.zip"), password, {content});
        }
    }
}

// --- Progress ---------------------------------------------------------------------------

TEST_F(Writer, OnlyAnAnswerOfOneStopsTheCopy) {
    struct Case {
        const char* label;
        std::vector<int> answers;
        bool callback;
        WriteOutcome result;
        int code;
        std::size_t kept;    // bytes in the entry
        std::size_t reports; // including the end call
    };
    const Case cases[] = {
        {"1 to the first report", {1}, true, WriteOutcome::Aborted, ARCHIVE_ABORTED, 102400, 2},
        {"1 to the second report", {0, 1}, true, WriteOutcome::Aborted, ARCHIVE_ABORTED, 204800, 3},
        {"2", {2, 2, 2}, true, WriteOutcome::Ok, 0, 250000, 4},
        {"-1", {-1, -1, -1}, true, WriteOutcome::Ok, 0, 250000, 4},
        {"no sink", {}, false, WriteOutcome::Ok, 0, 250000, 0},
    };
    const std::string bytes = TextBytes(250000);
    // A file and the one after it per case, as one archive holds each name once.
    std::vector<std::string> files, afters;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        files.push_back(Make("abort" + std::to_string(i) + ".txt", bytes));
        afters.push_back(Make("after" + std::to_string(i) + ".txt", TextBytes(500, 3)));
    }
    for (const char* password : {"", "geheim"}) {
        // One archive per password; after each case's file another one shows that the
        // archive goes on normally.
        std::string archive = dir.host(std::string("stop") + (*password ? "-pw" : "") + ".zip");
        ZipWriter writer;
        ASSERT_EQ(writer.Create(Program(archive), {.password = password}), WriteOutcome::Ok);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(c.label) + ", password '" + password + "'");
            calls = Recorder{};
            calls.answers = c.answers;
            // With a password the pass over the whole file reports its three chunks first,
            // answered 0 here.
            const std::size_t pass = *password && c.callback ? 3 : 0;
            calls.answers.insert(calls.answers.begin(), pass, 0);
            writer.options().progress = c.callback ? calls.Sink() : nullptr;
            EXPECT_EQ(writer.AddFile(Program(files[i]), 0), c.result);
            EXPECT_EQ(writer.code(), c.code);
            ASSERT_EQ(calls.reports.size(), c.reports + pass);
            if (c.callback) {
                EXPECT_EQ(calls.reports.back().name, ""); // the end call, after a stop too
                EXPECT_EQ(calls.reports.back().percent, 100.0f);
            }
            writer.options().progress = nullptr;
            EXPECT_EQ(writer.AddFile(Program(afters[i]), 0), WriteOutcome::Ok);
        }
        EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);

        zr::Archive a = zr::Read(archive);
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), 2 * std::size(cases));
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(c.label) + ", password '" + password + "'");
            const zr::Entry& e = a.entries[2 * i];
            std::string kept = bytes.substr(0, c.kept);
            bool ok = false;
            EXPECT_EQ(zr::Content(e, password, ok), kept);
            EXPECT_TRUE(ok);
            EXPECT_EQ(e.crc, zr::Crc(kept));
            EXPECT_EQ(e.uncompressedSize, kept.size());
            EXPECT_EQ(e.localCrc, e.crc);
            EXPECT_EQ(e.localUncompressedSize, kept.size());
            EXPECT_EQ(e.localCompressedSize, e.compressedSize);
            if (*password) {
                // The check bytes come from the pass over the whole file.
                std::string header = zr::EncryptionHeader(e, password);
                std::uint32_t whole = zr::Crc(bytes);
                EXPECT_EQ(static_cast<unsigned char>(header[10]), (whole >> 16) & 0xFF);
                EXPECT_EQ(static_cast<unsigned char>(header[11]), whole >> 24);
            }
            EXPECT_EQ(zr::Content(a.entries[2 * i + 1], password, ok), TextBytes(500, 3));
            expected.push_back(Make("expected" + std::to_string(i), kept));
            expected.push_back(afters[i]);
        }
        // A stopped encrypted entry's check bytes no longer match its CRC, so peers
        // rightly refuse its password; the archive without a password must pass them.
        if (!*password) ExpectPeersAccept(archive, password, expected);
    }
}

// The pass over the whole file that an encrypted entry needs first is reported chunk by
// chunk like the copy, so that a caller can show it and keep its window alive; an answer
// of 1 there stops the file before anything of it is written.
TEST_F(Writer, TheChecksumPassOfAnEncryptedEntryIsReported) {
    std::string file = Make("pass.txt", TextBytes(250000));
    std::string stopped = Make("halt.txt", TextBytes(250000));
    ZipWriter writer;
    ASSERT_EQ(writer.Create(Program(dir.host("pass.zip")),
                            {.password = "geheim", .progress = calls.Sink()}),
              WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFile(Program(file), 0), WriteOutcome::Ok);
    const float expected[] = {40.96f, 81.92f, 100.0f, 40.96f, 81.92f, 100.0f, 100.0f};
    ASSERT_EQ(calls.reports.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_FLOAT_EQ(calls.reports[i].percent, expected[i]) << i;
        EXPECT_EQ(calls.reports[i].name, i + 1 < std::size(expected) ? Program(file) : "") << i;
    }
    calls = Recorder{};
    calls.answers = {0, 1};
    EXPECT_EQ(writer.AddFile(Program(stopped), 0), WriteOutcome::Aborted);
    EXPECT_EQ(writer.code(), ARCHIVE_ABORTED);
    EXPECT_EQ(calls.reports.size(), 2u); // no copy, no end call
    EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
    zr::Archive a = zr::Read(dir.host("pass.zip"));
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.entries.size(), 1u);
}

// --- Failures ------------------------------------------------------------------------------

TEST_F(Writer, CreateWhileOpenFinishesTheFirstArchive) {
    std::string file = Make("a.txt", TextBytes(2000));
    ZipWriter writer;
    ASSERT_EQ(writer.Create(Program(dir.host("eins.zip")), {}), WriteOutcome::Ok);
    ASSERT_EQ(writer.AddFile(Program(file), 0), WriteOutcome::Ok);
    ASSERT_EQ(writer.Create(Program(dir.host("zwei.zip")), {}), WriteOutcome::Ok);
    zr::Archive first = zr::Read(dir.host("eins.zip"));
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.entries.size(), 1u);
    ExpectPeersAccept(dir.host("eins.zip"), "", {file});
    EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
    zr::Archive second = zr::Read(dir.host("zwei.zip"));
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_TRUE(second.entries.empty());
}

// A new archive is written beside its target and takes the target's name only when it is
// closed; until then the old file keeps its bytes, and no other file shows in the folder.
TEST_F(Writer, ANewArchiveReplacesAnExistingFileOnlyWhenClosed) {
    std::string file = Make("a.txt", TextBytes(3000));
    std::string old = Make("alt.zip", TextBytes(5000));
    const std::string oldBytes = ts::ReadFile(old);
    ZipWriter writer;
    ASSERT_EQ(writer.Create(Program(old), {}), WriteOutcome::Ok);
    ASSERT_EQ(writer.AddFile(Program(file), 0), WriteOutcome::Ok);
    EXPECT_EQ(ts::ReadFile(old), oldBytes);
    EXPECT_EQ(FolderListing(dir.host()), (std::set<std::string>{"a.txt", "alt.zip"}));
    EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
    zr::Archive a = zr::Read(old);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.entries.size(), 1u);
    EXPECT_EQ(FolderListing(dir.host()), (std::set<std::string>{"a.txt", "alt.zip"}));

    // A link at the target is replaced, never written through.
    std::string other = Make("anderes.txt", "bleibt");
    fs::create_symlink(other, dir.host("link.zip"));
    ASSERT_EQ(writer.Create(Program(dir.host("link.zip")), {}), WriteOutcome::Ok);
    EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
    EXPECT_EQ(ts::ReadFile(other), "bleibt");
    EXPECT_FALSE(fs::is_symlink(dir.host("link.zip")));
    EXPECT_TRUE(zr::Read(dir.host("link.zip")).ok);

    // A target that turned read-only meanwhile cannot be replaced: the close reports it,
    // and the complete new archive is dropped rather than put anywhere else.
    ASSERT_EQ(writer.Create(Program(old), {}), WriteOutcome::Ok);
    ASSERT_EQ(writer.AddFile(Program(file), 0), WriteOutcome::Ok);
    const std::string placedBytes = ts::ReadFile(old);
    chmod(old.c_str(), 0444);
    EXPECT_EQ(writer.Finish(), WriteOutcome::CannotPlace);
    EXPECT_EQ(writer.code(), ARCHIVE_FAILED);
    EXPECT_EQ(ts::ReadFile(old), placedBytes);
    chmod(old.c_str(), 0644);
    fs::remove(dir.host("link.zip"));
    fs::remove(other);
    EXPECT_EQ(FolderListing(dir.host()), (std::set<std::string>{"a.txt", "alt.zip"}));

    // What can never take the target's name is refused at once.
    fs::create_directories(dir.host("Ordner.zip"));
    EXPECT_EQ(writer.Create(Program(dir.host("Ordner.zip")), {}), WriteOutcome::CannotCreate);
    EXPECT_EQ(writer.Create("", {}), WriteOutcome::CannotCreate);
    EXPECT_EQ(writer.Create(Program(dir.host("fehlt")) + "\\", {}), WriteOutcome::CannotCreate);
    EXPECT_FALSE(writer.IsOpen());
}

TEST_F(Writer, CreateRefusesAReadOnlyFileEvenForRoot) {
    for (int mode : {APPEND_STATUS_CREATE, APPEND_STATUS_CREATEAFTER, APPEND_STATUS_ADDINZIP}) {
        SCOPED_TRACE(mode);
        std::string old = Pack("ro.zip", {Make("a.txt", "abc")}, "");
        std::string bytes = ts::ReadFile(old);
        chmod(old.c_str(), 0444);
        ZipWriter writer;
        EXPECT_EQ(writer.Create(Program(old), {.appendMode = mode}), WriteOutcome::CannotCreate);
        EXPECT_EQ(writer.Finish(), WriteOutcome::NotOpen);
        EXPECT_EQ(ts::ReadFile(old), bytes);
        chmod(old.c_str(), 0644);
    }
}

TEST_F(Writer, AppendingKeepsWhatTheFileHad) {
    std::string a = Make("a.txt", TextBytes(3000, 1));
    // One name per append: an archive holds each name once.
    const std::string appended[] = {Make("b.txt", TextBytes(3000, 2)),
                                    Make("c.txt", TextBytes(3000, 2))};
    const std::string& b = appended[0];
    const std::string& c = appended[1];
    // ADDINZIP: old entries and the old comment stay unless a new comment is given.
    std::string archive = dir.host("add.zip");
    ZipWriter writer;
    ASSERT_EQ(writer.Create(Program(archive), {}), WriteOutcome::Ok);
    ASSERT_EQ(writer.AddFile(Program(a), 0), WriteOutcome::Ok);
    ASSERT_EQ(writer.Finish("alter Kommentar"), WriteOutcome::Ok);
    for (const std::string& file : appended) {
        const char* password = &file == &b ? "" : "geheim";
        ASSERT_EQ(writer.Create(Program(archive),
                                {.appendMode = APPEND_STATUS_ADDINZIP, .password = password}),
                  WriteOutcome::Ok);
        ASSERT_EQ(writer.AddFile(Program(file), 0), WriteOutcome::Ok);
        ASSERT_EQ(writer.Finish(), WriteOutcome::Ok);
    }
    zr::Archive added = zr::Read(archive);
    ASSERT_TRUE(added.ok) << added.error;
    ASSERT_EQ(added.entries.size(), 3u);
    EXPECT_EQ(added.comment, "alter Kommentar");
    EXPECT_EQ(added.entries[2].flags, 0x0003);
    ExpectPeersAccept(archive, "geheim", {a, b, c});
    // A shorter comment than before leaves nothing of the old one behind.
    for (const char* comment : {"neuer, l\xE4ngerer Kommentar", "neu"}) {
        ASSERT_EQ(writer.Create(Program(archive), {.appendMode = APPEND_STATUS_ADDINZIP}),
                  WriteOutcome::Ok);
        ASSERT_EQ(writer.Finish(comment), WriteOutcome::Ok);
        zr::Archive got = zr::Read(archive);
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.comment, comment);
    }
    ExpectPeersAccept(archive, "geheim", {a, b, c});

    // CREATEAFTER: the archive follows the file's bytes; its offsets count from the start.
    std::string prefix = TextBytes(5000, 9);
    std::string after = Make("after.bin", prefix);
    ASSERT_EQ(writer.Create(Program(after), {.appendMode = APPEND_STATUS_CREATEAFTER}),
              WriteOutcome::Ok);
    ASSERT_EQ(writer.AddFile(Program(a), 0), WriteOutcome::Ok);
    ASSERT_EQ(writer.Finish(), WriteOutcome::Ok);
    zr::Archive behind = zr::Read(after);
    ASSERT_TRUE(behind.ok) << behind.error;
    ASSERT_EQ(behind.entries.size(), 1u);
    EXPECT_EQ(behind.entries[0].localOffset, prefix.size());
    EXPECT_EQ(ts::ReadFile(after).substr(0, prefix.size()), prefix);
    ExpectPeersAccept(after, "", {a});
}

// --- Limits -------------------------------------------------------------------------------

// Whether an entry gets Zip64 fields is decided from the file's size before its first
// byte, with 16 MiB of room to grow: from 4276879221 bytes on (the largest plain size whose
// worst-case deflate output stays below 0xFFFFFFFF, less that room) the entry is opened
// with them, below it exactly as before. Each copy is stopped at its first chunk.
TEST_F(Writer, FilesNearFourGiBAreOpenedWithZip64FieldsFromTheirSize) {
    struct Case {
        std::uint64_t size;
        bool zip64;
    };
    const Case cases[] = {{4276879220ull, false}, {4276879221ull, true},    {kFourGiB - 1, true},
                          {kFourGiB, true},       {kFourGiB + 12345, true}, {5 * kFourGiB, true}};
    calls = Recorder{};
    calls.answers = std::vector<int>(std::size(cases) * 2, 1);
    ZipWriter writer;
    ASSERT_EQ(writer.Create(Program(dir.host("gross.zip")), {.progress = calls.Sink()}),
              WriteOutcome::Ok);
    for (const Case& c : cases) {
        std::string big = dir.host("gross-" + std::to_string(c.size) + ".bin"); // sparse
        { std::ofstream(big, std::ios::trunc); }
        fs::resize_file(big, c.size);
        EXPECT_EQ(writer.AddFile(Program(big), 0), WriteOutcome::Aborted) << c.size;
        fs::remove(big);
    }
    EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
    zr::Archive a = zr::Read(dir.host("gross.zip"));
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(a.entries.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].size);
        const zr::Entry& e = a.entries[i];
        EXPECT_EQ(e.localVersionNeeded, cases[i].zip64 ? 45 : 20);
        EXPECT_EQ(e.localExtra.find(std::string("\x01\x00\x10\x00", 4)) != std::string::npos,
                  cases[i].zip64);
        EXPECT_EQ(e.uncompressedSize, 102400u); // what was copied before the stop
        EXPECT_EQ(e.extra.size(), 9u);          // the central record: the time field alone
    }
}

// An archive that crosses 4 GiB takes every file: an entry that starts past it gets its
// offset in a Zip64 field, the central directory the Zip64 end records.
TEST_F(Writer, AnArchiveCrossingFourGiBGetsZip64Records) {
    std::string fits = Make("passt.bin", RandomBytes(50000));
    std::string fitsToo = Make("passt-auch.bin", RandomBytes(50000));
    std::string crossing = Make("gross.bin", RandomBytes(150000));
    std::string archive = dir.host("voll.zip");
    { std::ofstream(archive, std::ios::trunc); }
    fs::resize_file(archive, 0xFFFFFFFFull - 200000);
    ZipWriter writer;
    ASSERT_EQ(writer.Create(Program(archive), {.appendMode = APPEND_STATUS_CREATEAFTER}),
              WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFile(Program(fits), 0), WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFile(Program(crossing), 0), WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFile(Program(fitsToo), 0), WriteOutcome::Ok);
    EXPECT_EQ(writer.Finish(std::string(0xFFFF, 'c')), WriteOutcome::Ok);
    EXPECT_GT(fs::file_size(archive), 0xFFFFFFFFull);
    ExpectPeersAccept(archive, "", {fits, crossing, fitsToo}, false);
}

// A file that keeps growing while it is copied carries the archive past 4 GiB: it is
// taken whole, as far as it grew, and the archive gets the Zip64 records it then needs.
TEST_F(Writer, AFileGrowingPastFourGiBOfArchiveIsTakenWhole) {
    for (const char* password : {"", "geheim"}) {
        SCOPED_TRACE(password);
        // Larger than two chunks, and growing faster than it is read: the copy never
        // catches up with its end.
        std::string growing = Make("waechst.log", RandomBytes(2 * 102400 + 1000, 1));
        unsigned seed = 2;
        calls = Recorder{};
        calls.onReport = [&] { // grows to about 2 MB, far more than the archive can take
            if (seed < 12)
                std::ofstream(growing, std::ios::app | std::ios::binary)
                    << RandomBytes(200000, seed++);
        };
        std::string archive = dir.host(std::string("grenze") + (*password ? "-pw" : "") + ".zip");
        { std::ofstream(archive, std::ios::trunc); }
        fs::resize_file(archive, 0xFFFFFFFFull - 400000);
        ZipWriter writer;
        ASSERT_EQ(writer.Create(Program(archive), {.appendMode = APPEND_STATUS_CREATEAFTER,
                                                   .password = password,
                                                   .progress = calls.Sink()}),
                  WriteOutcome::Ok);
        // Encrypted, the file grows during the checksum pass, whose reports come first: the
        // pass reads it to its final end, and the copy reads the same bytes.
        EXPECT_EQ(writer.AddFile(Program(growing), 0), WriteOutcome::Ok);
        EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
        EXPECT_EQ(calls.reports.back().name, "");
        EXPECT_GT(fs::file_size(archive), 0xFFFFFFFFull);
        std::string now = ts::ReadFile(growing);
        EXPECT_GT(now.size(), 2000000u);
        ExpectPeersAccept(archive, password, {Make("kept.bin", now)}, false);
    }
}

// 65534 entries stay a plain archive; appending two more gives it the Zip64 end records.
TEST_F(Writer, SlowEntryCountsPastTheMarkerGetZip64Records) {
    // Empty files of names of their own, as an archive holds each name once.
    std::vector<std::string> files;
    for (int i = 0; i <= 0xFFFF; ++i)
        files.push_back(Make("viele/" + std::to_string(i), ""));
    std::string archive = dir.host("viele.zip");
    ZipWriter writer;
    ASSERT_EQ(writer.Create(Program(archive), {}), WriteOutcome::Ok);
    int failures = 0;
    for (int i = 0; i < 0xFFFE; ++i)
        failures += writer.AddFile(Program(files[std::size_t(i)]), 0) != WriteOutcome::Ok;
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
    zr::Archive a = zr::Read(archive);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.entries.size(), 0xFFFEu);
    EXPECT_EQ(ts::ReadFile(archive).find(std::string("PK\x06\x06", 4)), std::string::npos);
    ASSERT_EQ(writer.Create(Program(archive), {.appendMode = APPEND_STATUS_ADDINZIP}),
              WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFile(Program(files[0xFFFE]), 0), WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFile(Program(files[0xFFFF]), 0), WriteOutcome::Ok);
    EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
    EXPECT_NE(ts::ReadFile(archive).find(std::string("PK\x06\x06", 4)), std::string::npos);
    EXPECT_EQ(0, ts::Run("unzip -tq " + Quote(archive) + " >/dev/null 2>&1"));
    EXPECT_EQ(0, ts::Run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                         "sys.exit(len(z.infolist()) != 65536 or z.testzip() is not None)\" " +
                         Quote(archive)));
}

// The archive file is written through one 64 KiB buffer and files are read in chunks of
// 102400 bytes: sizes around both come back whole, through every peer.
TEST_F(Writer, SizesAroundEveryBufferComeBackWhole) {
    const std::size_t sizes[] = {65535, 65536, 65537, 102399, 102400, 102401, 131072, 204801};
    std::vector<std::string> files;
    for (std::size_t size : sizes)
        files.push_back(
            Make("s" + std::to_string(size) + ".bin", RandomBytes(size, unsigned(size))));
    for (const char* password : {"", "geheim"}) {
        SCOPED_TRACE(password);
        Outcomes results;
        std::string archive = Pack(*password ? "b-pw.zip" : "b.zip", files, password, &results);
        EXPECT_EQ(results, Outcomes(files.size(), WriteOutcome::Ok));
        EXPECT_EQ(finished, WriteOutcome::Ok);
        zr::Archive a = zr::Read(archive);
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            bool ok = false;
            EXPECT_EQ(zr::Content(a.entries[i], password, ok), ts::ReadFile(files[i])) << sizes[i];
            EXPECT_TRUE(ok);
        }
        ExpectPeersAccept(archive, password, files);
    }
}

// --- Faults ----------------------------------------------------------------------------------

// A disk that fills up part-way: whatever write fails (entry data, closing an entry, the
// central directory, the end record), the add or the close reports it, the file of that
// name keeps its old bytes and no pending file stays behind. With room for the whole
// archive, the pack succeeds.
TEST_F(Writer, AFullDiskIsReportedAndTheOldArchiveKeepsItsBytes) {
    const std::vector<std::string> files = {Make("text.txt", TextBytes(250000)),
                                            Make("zufall.bin", RandomBytes(150000)),
                                            Make("Stra\xC3\x9F"
                                                 "e.txt",
                                                 TextBytes(700, 5))};
    const std::string target = Pack("alt.zip", {Make("alt.txt", "alter Inhalt")}, "");
    const std::string oldBytes = ts::ReadFile(target);
    const std::set<std::string> listing = FolderListing(dir.host());
    for (const char* password : {"", "geheim"}) {
        // The size of the complete archive, packed where nothing limits it.
        const std::string probe = Pack("probe.zip", files, password);
        const rlim_t full = fs::file_size(probe);
        fs::remove(probe);
        const rlim_t limits[] = {0,          30,        4096,      102400,   full / 2,
                                 full - 200, full - 23, full - 22, full - 1, full};
        for (rlim_t limit : limits) {
            SCOPED_TRACE("limit " + std::to_string(limit) + " of " + std::to_string(full) +
                         ", password '" + password + "'");
            Outcomes results;
            WriteOutcome closed;
            int closedCode;
            {
                ts::FileSizeLimit disk(limit);
                ZipWriter writer;
                ASSERT_EQ(writer.Create(Program(target), {.password = password}), WriteOutcome::Ok);
                for (const auto& f : files)
                    results.push_back(writer.AddFile(Program(f), 0));
                closed = writer.Finish();
                closedCode = writer.code();
            }
            EXPECT_EQ(FolderListing(dir.host()), listing); // no pending file left behind
            if (limit >= full) {
                EXPECT_EQ(results, Outcomes(files.size(), WriteOutcome::Ok));
                EXPECT_EQ(closed, WriteOutcome::Ok);
                zr::Archive a = zr::Read(target);
                ASSERT_TRUE(a.ok) << a.error;
                EXPECT_EQ(a.entries.size(), files.size());
                ts::WriteFile(target, oldBytes); // the old archive again for the next case
                continue;
            }
            EXPECT_EQ(closed, WriteOutcome::WriteFailed);
            EXPECT_LT(closedCode, 0);
            EXPECT_EQ(ts::ReadFile(target), oldBytes);
            // Once a write failed, the archive takes nothing more.
            auto isFailed = [](WriteOutcome r) { return r == WriteOutcome::WriteFailed; };
            auto failed = std::find_if(results.begin(), results.end(), isFailed);
            EXPECT_TRUE(std::all_of(failed, results.end(), isFailed));
            EXPECT_TRUE(std::all_of(results.begin(), failed,
                                    [](WriteOutcome r) { return r == WriteOutcome::Ok; }));
            if (limit <= 4096) {
                EXPECT_EQ(results[0], WriteOutcome::WriteFailed);
            }
        }
    }
    EXPECT_EQ(0, ts::Run("unzip -tq " + Quote(target) + " >/dev/null 2>&1"));

    // Appending writes into the file itself, which then cannot stay as it was; the
    // failure is still reported.
    for (int mode : {APPEND_STATUS_CREATEAFTER, APPEND_STATUS_ADDINZIP}) {
        SCOPED_TRACE(mode);
        ts::FileSizeLimit disk(fs::file_size(target) + 1000);
        ZipWriter writer;
        ASSERT_EQ(writer.Create(Program(target), {.appendMode = mode}), WriteOutcome::Ok);
        EXPECT_EQ(writer.AddFile(Program(files[0]), 0), WriteOutcome::WriteFailed);
        EXPECT_LT(writer.code(), 0);
        EXPECT_EQ(writer.AddFile(Program(files[2]), 0), WriteOutcome::WriteFailed);
        EXPECT_LT(writer.code(), 0);
        EXPECT_EQ(writer.Finish(), WriteOutcome::WriteFailed);
        EXPECT_LT(writer.code(), 0);
    }
}

// The process packing over an existing archive is killed part-way (during the first
// file, or after one file is complete): the old archive is intact and readable, and a
// new name never appears.
TEST_F(Writer, APackKilledPartWayLeavesTheOldArchiveWhole) {
    const std::string small = Make("klein.txt", TextBytes(3000));
    const std::string big = Make("gross.bin", RandomBytes(4 * 102400 + 5));
    const std::string target = Pack("alt.zip", {small}, "");
    const std::string oldBytes = ts::ReadFile(target);
    const std::set<std::string> listing = FolderListing(dir.host());
    for (const std::string& archive : {target, dir.host("neu.zip")}) {
        for (int filesBefore : {0, 1}) {
            SCOPED_TRACE(archive + ", " + std::to_string(filesBefore) + " files before");
            int pipeFds[2];
            ASSERT_EQ(pipe(pipeFds), 0);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Tells the test that the first chunk of the big file is in the archive,
                // then waits to be killed.
                const int signalFd = pipeFds[1];
                ZipWriter writer;
                if (writer.Create(Program(archive), {}) != WriteOutcome::Ok) _exit(2);
                for (int i = 0; i < filesBefore; ++i)
                    writer.AddFile(Program(small), 0);
                writer.options().progress = [signalFd](const std::string&, float) {
                    char c = 'x';
                    if (write(signalFd, &c, 1) != 1) _exit(3);
                    for (;;)
                        pause();
                    return 0;
                };
                writer.AddFile(Program(big), 0);
                _exit(1);
            }
            close(pipeFds[1]);
            pollfd ready{pipeFds[0], POLLIN, 0};
            // Waits for the state, bounded generously; only a report counts, not an end.
            int seen = poll(&ready, 1, 120000);
            char byte = 0;
            if (seen == 1 && read(pipeFds[0], &byte, 1) != 1) seen = 0;
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            close(pipeFds[0]);
            ASSERT_EQ(seen, 1);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            EXPECT_EQ(ts::ReadFile(target), oldBytes);
            EXPECT_EQ(FolderListing(dir.host()), listing);
        }
    }
    EXPECT_EQ(0, ts::Run("unzip -tq " + Quote(target) + " >/dev/null 2>&1"));
    ExpectPeersAccept(target, "", {small});
}

// A FIFO would block the program in open until a writer comes; a device or a socket is
// no file either. Each is refused at once, and the archive goes on.
TEST_F(Writer, OnlyRegularFilesArePacked) {
    const std::string good = Make("gut.txt", TextBytes(2000));
    ts::SpecialFiles files(dir);
    ASSERT_TRUE(files.ok);
    const std::string special[] = {Program(files.fifo), Program(files.socket), "\\dev\\null",
                                   "\\dev\\zero"};
    for (const char* password : {"", "geheim"}) {
        SCOPED_TRACE(password);
        ZipWriter writer;
        ASSERT_EQ(writer.Create(Program(dir.host("f.zip")), {.password = password}),
                  WriteOutcome::Ok);
        {
            ts::BlockingGuard bounded(60); // a source that blocks ends this test program
            for (const auto& path : special)
                EXPECT_EQ(writer.AddFile(path, 0), WriteOutcome::CannotRead) << path;
        }
        EXPECT_EQ(writer.AddFile(Program(good), 0), WriteOutcome::Ok);
        EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
        zr::Archive a = zr::Read(dir.host("f.zip"));
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), 1u);
        EXPECT_EQ(a.entries[0].name, "gut.txt");
    }
}

// minizip cannot find the end record of an archive that holds nothing else; the writer
// reads it the reader's way.
TEST_F(Writer, AddInZipOntoAnArchiveWithoutEntriesAddsTheFile) {
    const std::string file = Make("a.txt", TextBytes(3000));
    for (const char* comment : {"", "Kommentar"}) {
        SCOPED_TRACE(comment);
        const std::string archive = dir.host("leer.zip");
        ZipWriter writer;
        ASSERT_EQ(writer.Create(Program(archive), {}), WriteOutcome::Ok);
        ASSERT_EQ(writer.Finish(comment), WriteOutcome::Ok);
        ASSERT_EQ(fs::file_size(archive), 22u + std::strlen(comment));
        ASSERT_EQ(writer.Create(Program(archive), {.appendMode = APPEND_STATUS_ADDINZIP}),
                  WriteOutcome::Ok);
        EXPECT_EQ(writer.AddFile(Program(file), 0), WriteOutcome::Ok);
        EXPECT_EQ(writer.Finish(), WriteOutcome::Ok);
        zr::Archive a = zr::Read(archive);
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), 1u);
        EXPECT_EQ(a.comment, comment);
        ExpectPeersAccept(archive, "", {file});
    }
}

// --- Names for every tool ---------------------------------------------------------------------

struct NameCase {
    std::string host;   // the file's name on disk, and what every tool must make of the entry
    std::string stored; // the entry name as stored
    bool utf8;          // stored as UTF-8 (flag bit 11); else cp850 with the Unicode Path field
};

const NameCase kNameCases[] = {
    {"Bericht \u00e4.txt", "Bericht \x84.txt", false},
    {"Stra\u00dfe.txt",
     "Stra\xE1"
     "e.txt",
     false},
    {"K\u0131br\u0131s.txt",
     "K\xD5"
     "br\xD5"
     "s.txt",
     false},                                        // cp850 has the dotless i
    {"Preis \u20ac.txt", "Preis \u20ac.txt", true}, // cp850 has no euro sign
    {"\u0141\u00f3d\u017a.txt", "\u0141\u00f3d\u017a.txt", true},
};

// The Unicode Path extra field as the application note describes it, built here on its own.
std::string UnicodePathField(const std::string& stored, const std::string& utf8) {
    std::string f = {'\x75', '\x70'};
    std::size_t size = 1 + 4 + utf8.size();
    f += static_cast<char>(size & 0xFF);
    f += static_cast<char>(size >> 8);
    f += '\x01';
    std::uint32_t crc = zr::Crc(stored);
    for (int i = 0; i < 4; ++i)
        f += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return f + utf8;
}

// The names of the files below `hostFolder`, and that each holds `bytes`.
std::set<std::string> Extracted(const std::string& hostFolder, const std::string& bytes) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(hostFolder)) {
        if (!e.is_regular_file()) continue;
        names.insert(fs::relative(e.path(), hostFolder).string());
        EXPECT_EQ(ts::ReadFile(e.path().string()), bytes) << e.path();
    }
    return names;
}

TEST_F(Writer, NonAsciiNamesComeOutExactlyFromEveryPeer) {
    const bool pythonReadsUnicodePaths =
        ts::Run("python3 -c 'import sys; sys.exit(sys.version_info < (3, 12))'") == 0;
    const std::string bytes = TextBytes(5000);
    std::set<std::string> expected;
    std::vector<std::string> files;
    for (const NameCase& c : kNameCases) {
        files.push_back(Make("src/" + c.host, bytes));
        expected.insert(c.host);
    }
    files.push_back(Make("src/plain.txt", bytes)); // plain ASCII: no extra field
    expected.insert("plain.txt");
    for (const char* password : {"", "geheim"}) {
        SCOPED_TRACE(password);
        const std::string archive = Pack(*password ? "namen-pw.zip" : "namen.zip", files, password);
        zr::Archive a = zr::Read(archive);
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(a.entries.size(), files.size());
        for (std::size_t i = 0; i < std::size(kNameCases); ++i) {
            const zr::Entry& e = a.entries[i];
            const NameCase& c = kNameCases[i];
            EXPECT_EQ(e.name, c.stored);
            EXPECT_EQ(e.flags & 0x0800, c.utf8 ? 0x0800 : 0);
            EXPECT_EQ(e.localFlags, e.flags);
            EXPECT_EQ(e.extra, (c.utf8 ? std::string() : UnicodePathField(c.stored, c.host)) +
                                   TimeField(WriteTimeOf(files[i])));
            EXPECT_EQ(e.localName, e.name);
            EXPECT_EQ(e.localExtra, e.extra);
        }
        EXPECT_EQ(a.entries.back().extra, TimeField(WriteTimeOf(files.back())));
        EXPECT_EQ(a.entries.back().localExtra, a.entries.back().extra);

        const std::string pw = *password ? std::string(password) : "";
        struct Peer {
            const char* label;
            std::string command; // extracts into the folder named last
        };
        const Peer peers[] = {
            {"unzip", "unzip -q" + (pw.empty() ? "" : " -P " + pw) + " " + Quote(archive) + " -d"},
            {"7zz", "7zz x -y" + (pw.empty() ? "" : " -p" + pw) + " " + Quote(archive) + " -o"},
            {"bsdtar", "bsdtar -x" + (pw.empty() ? "" : " --passphrase " + pw) + " -f " +
                           Quote(archive) + " -C"},
            {"python", "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                       "z.setpassword(sys.argv[2].encode() or None); z.extractall(sys.argv[3])' " +
                           Quote(archive) + " '" + pw + "'"},
        };
        for (const Peer& peer : peers) {
            SCOPED_TRACE(peer.label);
            std::string out = dir.host(std::string("out-") + peer.label + (*password ? "-pw" : ""));
            fs::create_directories(out);
            std::string separator = std::string(peer.label) == "7zz" ? "" : " ";
            EXPECT_EQ(0, ts::Run(peer.command + separator + Quote(out) + " >/dev/null 2>&1"))
                << peer.command;
            std::set<std::string> names = expected;
            if (std::string(peer.label) == "python" && !pythonReadsUnicodePaths) {
                // Python before 3.12 knows no Unicode Path field and reads the stored name
                // as cp437, which has most letters of these names where cp850 has them, but
                // not the dotless i (0xD5 is a box-drawing character there).
                names.erase(kNameCases[2].host);
                names.insert("K\u2552br\u2552s.txt");
            }
            EXPECT_EQ(Extracted(out, bytes), names);
        }
    }
}

// The engine's reader finds the true name in the extra field or the flagged UTF-8 name.
TEST_F(Writer, TheEngineReadsNonAsciiNamesBack) {
    const std::string bytes = TextBytes(5000);
    std::vector<std::string> files;
    for (const NameCase& c : kNameCases)
        files.push_back(Make("src/" + c.host, bytes));
    const std::string packed = Pack("namen.zip", files, "");
    archive::ZipReader reader;
    ASSERT_EQ(reader.Open(Program(packed)), archive::ReadOutcome::Ok);
    ASSERT_EQ(reader.First(), archive::ReadOutcome::Ok);
    ArchiveEntryInfo info;
    ASSERT_EQ(reader.Entry(info), archive::ReadOutcome::Ok);
    EXPECT_EQ(info.name, kNameCases[0].host);
    EXPECT_EQ(
        archive::Extract(Program(packed), Program(dir.host("raus")), {.keepPaths = 0}).extracted,
        int(std::size(kNameCases)));
    std::set<std::string> expected;
    for (const NameCase& c : kNameCases)
        expected.insert(c.host);
    EXPECT_EQ(Extracted(dir.host("raus"), bytes), expected);
}

// The bytes of an archive of fixed files (fixed times, no password) are pinned: a change
// inside the engine that alters what it writes shows here. The figures were taken from
// the engine as it was before its writer became a value type.
TEST_F(Writer, AnArchiveOfFixedFilesKeepsItsExactBytes) {
    std::vector<std::string> files = {Make("Bericht.txt", TextBytes(300000)),
                                      Make("Zufall.bin", RandomBytes(150000)), Make("leer.dat", ""),
                                      Make("unter/Gr\xC3\xBC\xC3\x9F"
                                           "e \xC3\x84.txt",
                                           TextBytes(5000, 3))};
    for (const std::string& f : files)
        SetWriteTime(f, kMay2008);
    const std::string archive = Pack("fest.zip", files, "");
    std::string bytes = ts::ReadFile(archive);
    EXPECT_EQ(bytes.size(), 184980u);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())),
              1246830444u);

    // Appending with a comment rewrites the central directory in place.
    std::string more = Make("mehr.txt", TextBytes(70000, 5));
    SetWriteTime(more, kMay2008 + 7200);
    ZipWriter writer;
    ASSERT_EQ(writer.Create(Program(archive), {.appendMode = APPEND_STATUS_ADDINZIP}),
              WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFile(Program(more), 0), WriteOutcome::Ok);
    EXPECT_EQ(writer.Finish("Zelvanto"), WriteOutcome::Ok);
    bytes = ts::ReadFile(archive);
    EXPECT_EQ(bytes.size(), 193459u);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())),
              429137181u);
}

} // namespace
} // namespace writer_test
