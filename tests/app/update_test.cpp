// The update check against a local server: the version decision, the installed names,
// what the settings file records, and the downloads that are refused.
#include "app/settings.h"
#include "app/update.h"
#include "built_in_for_tests.h"
#include "local_http_server.h"
#include "platform/held_program.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/step_hook.h"
#include "platform/text.h"
#include "support/script_server.h"
#include "support/test_support.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using testing_support::Exists;
using testing_support::LocalHttpServer;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using update::Outcome;

const char* const kVersionPath = "/update/version.txt";
const char* const kProgramPath = "/programs/Zelvanto.exe";

// A real program of this machine, small enough to serve many times.
std::string SomeProgram() {
#ifdef _WIN32
    return ReadFile(std::string(std::getenv("SystemRoot")) + "\\system32\\hostname.exe");
#else
    return ReadFile("/usr/bin/true");
#endif
}

// The same, as the update server offers it for `version`: with its signature trailer.
std::string SignedProgram(std::int64_t version) {
    return SignedForTests(SomeProgram(), version);
}

std::vector<std::string> FilesIn(const std::string& hostFolder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(hostFolder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A start in a folder of its own: the current folder (where "settings.prefs" and
// "update.txt" go), an "appdata" folder and a "program" folder holding the running
// copy "Zelvanto.exe".
struct StartFolder {
    StartFolder() {
        std::filesystem::create_directory(dir.host("appdata"));
        std::filesystem::create_directory(dir.host("program"));
        WriteFile(dir.host("program/Zelvanto.exe"), "the running copy");
    }
    update::CheckResult Check() {
        EXPECT_EQ(chdir(dir.host().c_str()), 0);
        return update::CheckForUpdate(dir.program("appdata"), dir.program("program\\Zelvanto.exe"));
    }
    std::string Settings() { return ReadFile(dir.host("settings.prefs")); }

    TempDir dir;
};

// The update server on 127.0.0.1; the current folder is restored afterwards.
class UpdateCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpdateServerHostForTests(server.host());
        ASSERT_TRUE(net::Startup()); // as start-up does before the check
        ASSERT_EQ(getcwd(previous, sizeof previous), previous);
    }
    void TearDown() override {
        SetUpdatePublicKeyForTests(BuiltInTestKey().PublicHex());
        CloseSettings();
        net::Cleanup();
        ASSERT_EQ(chdir(previous), 0);
    }
    // Serves the version text and, unless given another reply, the program correctly
    // signed for the version the text names.
    void Offer(const std::string& versionText, std::optional<LocalHttpServer::Reply> program = {}) {
        server.Serve(kVersionPath, {200, versionText});
        server.Serve(kProgramPath, program ? *program
                                           : LocalHttpServer::Reply{
                                                 200, SignedProgram(TextToInt64(versionText))});
    }
    // The requests made since the last call.
    std::vector<std::string> NewRequests() {
        auto all = server.Requests();
        std::vector<std::string> fresh(all.begin() + long(seen), all.end());
        seen = all.size();
        return fresh;
    }

    LocalHttpServer server;
    size_t seen = 0;
    char previous[4096] = {};
};

struct DecisionCase {
    const char* name;
    std::string served;        // the version text as the server sends it
    std::int64_t remote;       // TextToInt64 of its first line
    const char* installedName; // nullptr: no update
    const char* stored;        // "settings.prefs" afterwards
};

// Every row starts with "Version = 3" stored, as a start after the first one does.
TEST_F(UpdateCheck, VersionDecisionInstalledNamesAndStoredNumber) {
    const DecisionCase cases[] = {
        {"same", "3", 3, nullptr, "Version = 3\r\n"},
        {"newer", "4", 4, "Zelvanto4.exe", "Version = 4\r\n"},
        {"leading blanks", "  7", 7, "Zelvanto  7.exe", "Version = 7\r\n"},
        {"fraction", "4.5", 4, "Zelvanto4.5.exe", "Version = 4\r\n"},
        {"hexadecimal", "$10", 16, "Zelvanto$10.exe", "Version = 16\r\n"},
        {"binary", "%101", 5, "Zelvanto%101.exe", "Version = 5\r\n"},
        {"negative", "-5", -5, nullptr, "Version = 3\r\n"},
        {"word", "Version", 0, nullptr, "Version = 3\r\n"},
        {"empty", "", 0, nullptr, "Version = 3\r\n"},
        {"2^64-1 wraps to -1", "18446744073709551615", -1, nullptr, "Version = 3\r\n"},
        {"more lines", "4\r\n99\r\n", 4, "Zelvanto4.exe", "Version = 4\r\n"},
        {"plus", "+$fF\n", 255, "Zelvanto+$fF.exe", "Version = 255\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartFolder start;
        WriteFile(start.dir.host("settings.prefs"), "Version = 3\r\n");
        Offer(c.served);
        const std::string program = SignedProgram(c.remote);

        auto result = start.Check();
        CloseSettings();

        std::string firstLine = c.served.substr(0, c.served.find_first_of("\r\n"));
        EXPECT_EQ(result.versionText, firstLine);
        EXPECT_EQ(TextToInt64(c.served), c.remote);
        EXPECT_EQ(result.remoteVersion, c.remote);
        EXPECT_EQ(start.Settings(), c.stored);
        EXPECT_TRUE(FilesIn(start.dir.host("appdata")).empty());
        auto requests = NewRequests();
        if (c.installedName) {
            EXPECT_EQ(result.outcome, Outcome::Installed);
            EXPECT_EQ(result.installed, start.dir.program("program\\") + c.installedName);
            std::vector<std::string> expected{"Zelvanto.exe", c.installedName};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(FilesIn(start.dir.host("program")), expected);
            EXPECT_EQ(ReadFile(start.dir.host("program/") + c.installedName), program);
            EXPECT_TRUE(Exists(start.dir.host("update.txt"))) << "left for the next start";
            EXPECT_EQ(requests, (std::vector<std::string>{kVersionPath, kProgramPath}));
        } else {
            EXPECT_EQ(result.outcome, Outcome::NoUpdate);
            EXPECT_EQ(FilesIn(start.dir.host("program")), std::vector<std::string>{"Zelvanto.exe"});
            EXPECT_FALSE(Exists(start.dir.host("update.txt")));
            EXPECT_EQ(requests, std::vector<std::string>{kVersionPath});
        }
    }
}

TEST(TextToInt64, StopsAtTheFirstCharacterThatIsNoDigitOfItsBase) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"%102", 2},
        {"$", 0},
        {"-$10", -16},
        {"+-4", 0},
        {" \t 12ab", 12},
        {"$7fffffffffffffff", INT64_MAX},
        {"9223372036854775808", INT64_MIN},
        {"-9223372036854775808", INT64_MIN},
        {"18446744073709551616", 0},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(TextToInt64(text), value) << text;
}

TEST_F(UpdateCheck, FirstStartRecordsOwnVersionAndFetchesOnlyTheVersionText) {
    StartFolder start;
    Offer("99");
    auto result = start.Check();
    EXPECT_EQ(result.outcome, Outcome::FirstStart);
    EXPECT_EQ(start.Settings(), "Version = 3\r\n");
    EXPECT_EQ(NewRequests(), std::vector<std::string>{kVersionPath});
    EXPECT_FALSE(Exists(start.dir.host("update.txt")));
    EXPECT_TRUE(FilesIn(start.dir.host("appdata")).empty());
    EXPECT_EQ(FilesIn(start.dir.host("program")), std::vector<std::string>{"Zelvanto.exe"});
}

TEST_F(UpdateCheck, StartWithoutUpdateLeavesSettingsBytesUnchanged) {
    StartFolder start;
    const std::string settings = ";note\n\n  version=3   \r\n[extra]\r\na = b";
    WriteFile(start.dir.host("settings.prefs"), settings);
    Offer("3");
    EXPECT_EQ(start.Check().outcome, Outcome::NoUpdate);
    CloseSettings(); // as shut-down does
    EXPECT_EQ(start.Settings(), settings);
}

TEST_F(UpdateCheck, StoredVersionPlaysNoPartInTheDecision) {
    StartFolder start;
    WriteFile(start.dir.host("settings.prefs"), "Version = 99\r\n");
    Offer("4");
    EXPECT_EQ(start.Check().outcome, Outcome::Installed);
    EXPECT_EQ(start.Settings(), "Version = 4\r\n");
}

TEST_F(UpdateCheck, EarlierVersionTextIsUsedWhenTheServerHasNone) {
    StartFolder start;
    WriteFile(start.dir.host("settings.prefs"), "Version = 3\r\n");
    WriteFile(start.dir.host("update.txt"), "5\r\n");
    server.Serve(kProgramPath, {200, SignedProgram(5)});
    auto result = start.Check();
    EXPECT_EQ(result.outcome, Outcome::Installed);
    EXPECT_TRUE(Exists(start.dir.host("program/Zelvanto5.exe")));
}

// A newer version whose download is no complete program for this machine, or carries no
// valid signature for exactly that version, is neither installed nor recorded, and the
// check ends as one without update.
TEST_F(UpdateCheck, DownloadsThatFailTheCheckAreNotInstalled) {
    const std::string program = SomeProgram();
    const std::string good = SignedProgram(4);
    std::string flipped = good;
    flipped[program.size() / 2] ^= 0x01;
    const std::string page = "<html><body>Wartung</body></html>";
    const std::pair<const char*, LocalHttpServer::Reply> cases[] = {
        {"cut short", {200, good.substr(0, 1000), std::int64_t(good.size())}},
        {"empty", {200, ""}},
        {"web page", {200, page}},
        {"script", {200, "#!/bin/sh\necho hello\n"}},
        {"truncated program", {200, good.substr(0, good.size() / 2)}},
        {"missing", {404, "not here"}},
        {"unsigned", {200, program}},
        {"signed with another key", {200, SignedForTests(program, 4, TestKeyPair::Make())}},
        {"signed for another version", {200, SignedProgram(5)}},
        {"trailer cut", {200, good.substr(0, good.size() - 10)}},
        {"program byte flipped", {200, flipped}},
        {"signed web page", {200, SignedForTests(page, 4)}},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        StartFolder start;
        WriteFile(start.dir.host("settings.prefs"), "Version = 3\r\n");
        Offer("4", reply);
        auto result = start.Check();
        CloseSettings();
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.remoteVersion, 4);
        EXPECT_EQ(start.Settings(), "Version = 3\r\n");
        EXPECT_FALSE(Exists(start.dir.host("update.txt")));
        EXPECT_TRUE(FilesIn(start.dir.host("appdata")).empty());
        EXPECT_EQ(FilesIn(start.dir.host("program")), std::vector<std::string>{"Zelvanto.exe"});
    }
}

// A version text that cannot be part of a Windows file name (a separator would even name
// a file in another folder) installs nothing; the program file is not even fetched.
TEST_F(UpdateCheck, VersionTextThatIsNoFileNamePartInstallsNothing) {
    const std::string longest = "4" + std::string(255 - 13, 'x');
    EXPECT_TRUE(update::IsFileNamePart(longest));
    for (const std::string& text :
         {std::string("4\\..\\..\\x"), std::string("4/../x"), std::string("4\"x"),
          std::string("4<"), std::string("4>"), std::string("4:x"), std::string("4|x"),
          std::string("4?"), std::string("4*"), std::string("\t4"), std::string("4\x1b"),
          std::string("4\x7f"), longest + "x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(update::IsFileNamePart(text));
        StartFolder start;
        WriteFile(start.dir.host("settings.prefs"), "Version = 3\r\n");
        Offer(text);
        auto result = start.Check();
        CloseSettings();
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(NewRequests(), std::vector<std::string>{kVersionPath});
        EXPECT_EQ(start.Settings(), "Version = 3\r\n");
        EXPECT_TRUE(FilesIn(start.dir.host("appdata")).empty());
        EXPECT_EQ(FilesIn(start.dir.host("program")), std::vector<std::string>{"Zelvanto.exe"});
    }
}

// Files found in place before the check. Only the files the update names may change; what
// is installed is the checked download or nothing.
TEST_F(UpdateCheck, PlantedFilesNeverGetInstalled) {
    enum class Plant { StaleVersioned, LinkAtTarget, ReadOnlyTarget, FifoVersionText };
    const struct {
        const char* name;
        Plant plant;
        Outcome outcome;
    } cases[] = {
        {"stale versioned file in appdata", Plant::StaleVersioned, Outcome::Installed},
        {"read-only file at the install target", Plant::ReadOnlyTarget, Outcome::Refused},
#ifndef _WIN32 // links and FIFOs of the Linux host
        {"link at the install target", Plant::LinkAtTarget, Outcome::Installed},
        {"FIFO as update.txt", Plant::FifoVersionText, Outcome::NoUpdate},
#endif
    };
    const std::string program = SignedProgram(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartFolder start;
        auto& dir = start.dir;
        WriteFile(dir.host("settings.prefs"), "Version = 3\r\n");
        WriteFile(dir.host("elsewhere"), "#!/bin/sh\necho planted\n");
        Offer("4");
        switch (c.plant) {
        case Plant::StaleVersioned:
            WriteFile(dir.host("appdata/Zelvanto4.exe"), "#!/bin/sh\n");
            break;
        case Plant::ReadOnlyTarget:
            WriteFile(dir.host("program/Zelvanto4.exe"), "#!/bin/sh\n");
            std::filesystem::permissions(dir.host("program/Zelvanto4.exe"),
                                         std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_write |
                                             std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
            break;
#ifndef _WIN32
        case Plant::LinkAtTarget:
            ASSERT_EQ(
                symlink(dir.host("elsewhere").c_str(), dir.host("program/Zelvanto4.exe").c_str()),
                0);
            break;
        case Plant::FifoVersionText:
            server.Serve(kVersionPath, {404, "not here"});
            ASSERT_EQ(mkfifo(dir.host("update.txt").c_str(), 0644), 0);
            break;
#else
        default:
            break;
#endif
        }
        auto result = start.Check();
        CloseSettings();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(ReadFile(dir.host("elsewhere")), "#!/bin/sh\necho planted\n");
        std::vector<std::string> program_files{"Zelvanto.exe"};
        if (c.outcome == Outcome::Installed) {
            program_files.push_back("Zelvanto4.exe");
            EXPECT_EQ(start.Settings(), "Version = 4\r\n");
            EXPECT_TRUE(std::filesystem::is_regular_file(
                std::filesystem::symlink_status(dir.host("program/Zelvanto4.exe"))));
            EXPECT_EQ(ReadFile(dir.host("program/Zelvanto4.exe")), program);
        } else {
            EXPECT_EQ(start.Settings(), "Version = 3\r\n");
            EXPECT_FALSE(Exists(dir.host("update.txt")));
        }
        if (c.plant == Plant::ReadOnlyTarget) {
            program_files.push_back("Zelvanto4.exe");
            EXPECT_EQ(ReadFile(dir.host("program/Zelvanto4.exe")), "#!/bin/sh\n");
        }
        EXPECT_EQ(FilesIn(dir.host("program")), program_files);
        EXPECT_TRUE(FilesIn(dir.host("appdata")).empty());
    }
}

// A server that trickles its version text holds the check no longer than the version
// text's limit (3 s in the test copies); the check then finds no newer version.
TEST_F(UpdateCheck, TrickledVersionTextEndsWithinItsLimit) {
    std::vector<testing_support::ScriptStep> script;
    for (char c : std::string("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n4")) {
        script.push_back(testing_support::SendBytes(std::string(1, c)));
        script.push_back(testing_support::PauseMs(300));
    }
    testing_support::ScriptServer trickling(script);
    SetUpdateServerHostForTests("127.0.0.1:" + std::to_string(trickling.port()));
    StartFolder start;
    WriteFile(start.dir.host("settings.prefs"), "Version = 3\r\n");
    auto begin = std::chrono::steady_clock::now();
    auto result = start.Check();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(result.outcome, Outcome::NoUpdate);
    EXPECT_EQ(result.versionText, "");
    EXPECT_GE(seconds, 3);
    EXPECT_LE(seconds, 6);
    SetUpdateServerHostForTests(server.host());
}

// A copy running from the appdata folder's "Zelvanto.exe" itself: the download goes to a
// fresh name beside it, so that the running copy is never replaced by what the server
// offers, nor removed when the offer is refused. The versioned download is the installed
// copy.
TEST_F(UpdateCheck, ProgramInTheAppDataFolderIsNeverReplacedByTheDownload) {
    const std::pair<const char*, std::optional<LocalHttpServer::Reply>> offers[] = {
        {"signed", std::nullopt},
        {"unsigned", LocalHttpServer::Reply{200, SomeProgram()}},
        {"web page", LocalHttpServer::Reply{200, "<html><body>Wartung</body></html>"}},
    };
    for (const auto& [name, reply] : offers) {
        SCOPED_TRACE(name);
        StartFolder start;
        WriteFile(start.dir.host("settings.prefs"), "Version = 3\r\n");
        WriteFile(start.dir.host("appdata/Zelvanto.exe"), "the running copy");
        Offer("4", reply);
        EXPECT_EQ(chdir(start.dir.host().c_str()), 0);
        auto result = update::CheckForUpdate(start.dir.program("appdata"),
                                             start.dir.program("appdata\\Zelvanto.exe"));
        CloseSettings();
        EXPECT_EQ(ReadFile(start.dir.host("appdata/Zelvanto.exe")), "the running copy");
        if (!reply) {
            EXPECT_EQ(result.outcome, Outcome::Installed);
            EXPECT_EQ(FilesIn(start.dir.host("appdata")),
                      (std::vector<std::string>{"Zelvanto.exe", "Zelvanto4.exe"}));
            EXPECT_EQ(ReadFile(start.dir.host("appdata/Zelvanto4.exe")), SignedProgram(4));
        } else {
            EXPECT_EQ(result.outcome, Outcome::Refused);
            EXPECT_EQ(FilesIn(start.dir.host("appdata")), std::vector<std::string>{"Zelvanto.exe"});
            EXPECT_EQ(start.Settings(), "Version = 3\r\n");
        }
    }
}

// Another file put under the installed copy's name after its check (by the hook, between
// the check and the next call on the held copy) is never what runs. Where the system lets
// the name change, the update ends without recording anything and the file put there is
// left alone; where the hold keeps the name (Windows), the checked copy stays in place.
TEST_F(UpdateCheck, InstalledCopySwappedAfterItsCheckIsNeverInstalled) {
    StartFolder start;
    WriteFile(start.dir.host("settings.prefs"), "Version = 3\r\n");
    Offer("4");
    const std::string installed = start.dir.host("program/Zelvanto4.exe");
    const std::string planted = "planted, unchecked";
    bool swapped = false;
    std::vector<std::string> calls;
    host::SetStepHook([&](std::string_view step, const std::string&) {
        calls.push_back(std::string(step));
        WriteFile(start.dir.host("planted"), planted);
        std::error_code ec;
        std::filesystem::rename(start.dir.host("planted"), installed, ec);
        swapped = !ec;
    });
    auto result = start.Check();
    host::SetStepHook(nullptr);
    CloseSettings();
    EXPECT_EQ(calls, std::vector<std::string>{std::string(host::steps::kProgramNameCheck)});
#ifndef _WIN32
    EXPECT_TRUE(swapped);
#endif
    if (swapped) {
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_FALSE(result.held);
        EXPECT_EQ(start.Settings(), "Version = 3\r\n");
        EXPECT_EQ(ReadFile(installed), planted);
        EXPECT_FALSE(Exists(start.dir.host("update.txt")));
    } else {
        EXPECT_EQ(result.outcome, Outcome::Installed);
        EXPECT_EQ(ReadFile(installed), SignedProgram(4));
    }
    EXPECT_TRUE(FilesIn(start.dir.host("appdata")).empty());
}

// The same at the very last moment, between the recording and the start: what starts is
// the checked copy (this test program, which records how it was started, see
// support/start_recorder.cpp), never the file put under its name.
TEST_F(UpdateCheck, InstalledCopySwappedBeforeItsStartIsNeverStarted) {
    StartFolder start;
    WriteFile(start.dir.host("settings.prefs"), "Version = 3\r\n");
    std::filesystem::create_directory(start.dir.host("out"));
    const std::string self = ReadFile(text::ToHostPath(host::ProgramFile()));
    server.Serve(kVersionPath, {200, "4"});
    server.Serve(kProgramPath, {200, SignedForTests(self, 4)});
    auto result = start.Check();
    CloseSettings();
    ASSERT_EQ(result.outcome, Outcome::Installed);
    EXPECT_EQ(start.Settings(), "Version = 4\r\n");

    const std::string installed = start.dir.host("program/Zelvanto4.exe");
    bool swapped = false;
    host::SetStepHook([&](std::string_view, const std::string&) {
#ifdef _WIN32
        WriteFile(start.dir.host("planted"), SomeProgram());
#else
        // A script the system would run by its name, leaving a mark.
        WriteFile(start.dir.host("planted"),
                  "#!/bin/sh\necho ran > '" + start.dir.host("out/planted-ran") + "'\n");
        chmod(start.dir.host("planted").c_str(), 0755);
#endif
        std::error_code ec;
        std::filesystem::rename(start.dir.host("planted"), installed, ec);
        swapped = !ec;
    });
    testing_support::SetEnv("ZELVANTO_START_RECORD", start.dir.host("out").c_str());
    bool started = update::StartInstalledCopy(result, start.dir.program("program\\Zelvanto.exe"));
    testing_support::SetEnv("ZELVANTO_START_RECORD", nullptr);
    host::SetStepHook(nullptr);
    EXPECT_FALSE(result.held);
#ifndef _WIN32
    EXPECT_TRUE(swapped);
#endif
    if (started) {
        // The checked copy ran, with the hand-over's parameters.
        bool done = false;
        for (int i = 0; i < 1200 && !done; ++i) {
            done = Exists(start.dir.host("out/done"));
            if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(done);
        EXPECT_NE(ReadFile(start.dir.host("out/args")).find("/update"), std::string::npos);
        EXPECT_FALSE(Exists(start.dir.host("out/planted-ran")));
    } else {
        EXPECT_TRUE(swapped) << "only a changed name may keep the checked copy from starting";
    }
    if (!swapped) {
        EXPECT_EQ(ReadFile(installed), SignedForTests(self, 4));
    }
}

// Offers larger than a signed program may be are refused as they arrive, whether their
// length is announced or only the connection's end would tell it, and nothing is
// installed or recorded. (Memory stays bounded: the body goes to a file, never whole into
// memory; bench/ and the README say how much.)
TEST_F(UpdateCheck, SlowOffersBeyondTheSignedSizeAreRefused) {
    for (std::uint64_t size :
         {std::uint64_t(600) * 1000 * 1000, std::uint64_t(1000) * 1000 * 1000}) {
        for (bool announce : {true, false}) {
            SCOPED_TRACE(std::to_string(size) + (announce ? " announced" : " not announced"));
            StartFolder start;
            WriteFile(start.dir.host("settings.prefs"), "Version = 3\r\n");
            LocalHttpServer::Reply reply{200, SomeProgram()};
            reply.generated = size - reply.body.size();
            reply.announce = announce;
            Offer("4", reply);
            auto result = start.Check();
            CloseSettings();
            EXPECT_EQ(result.outcome, Outcome::Refused);
            EXPECT_EQ(start.Settings(), "Version = 3\r\n");
            EXPECT_TRUE(FilesIn(start.dir.host("appdata")).empty());
            EXPECT_EQ(FilesIn(start.dir.host("program")), std::vector<std::string>{"Zelvanto.exe"});
        }
    }
}

// A build without a public key cannot check a download, so it fetches none.
TEST_F(UpdateCheck, BuildWithoutKeyInstallsNothing) {
    SetUpdatePublicKeyForTests("");
    StartFolder start;
    WriteFile(start.dir.host("settings.prefs"), "Version = 3\r\n");
    Offer("4");
    auto result = start.Check();
    CloseSettings();
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(NewRequests(), std::vector<std::string>{kVersionPath});
    EXPECT_EQ(start.Settings(), "Version = 3\r\n");
    EXPECT_EQ(FilesIn(start.dir.host("program")), std::vector<std::string>{"Zelvanto.exe"});
}

TEST(UpdateFiles, EmptyAppDataGivesPathsFromTheRoot) {
    auto files = update::FilesFor("", "\\opt\\tools\\Zelvanto.exe", "4");
    EXPECT_EQ(files.download, "\\Zelvanto.exe");
    EXPECT_EQ(files.versioned, "\\Zelvanto4.exe");
    EXPECT_EQ(files.installed, "\\opt\\tools\\Zelvanto4.exe");
}

} // namespace
