// Extraction against someone who can write into the destination while it runs (a shared
// folder, /tmp): folders and fresh files swapped for links at the exact moments the host
// layer names, never by luck. Nothing outside the destination may appear or change.
#include "archive/engine.h"
#include "platform/step_hook.h"
#include "support/test_support.h"
#include "support/zip_bytes.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using zip_bytes::Entry;

// A file made on Unix with the mode 0777, which must never reach anything but itself.
Entry OpenToAll(const std::string& name, const std::string& data) {
    return Entry{.name = name, .data = data, .madeBy = 0x0314, .external = 0100777u << 16};
}

mode_t ModeOf(const std::string& hostPath) {
    struct stat st {};
    EXPECT_EQ(lstat(hostPath.c_str(), &st), 0) << hostPath;
    return st.st_mode;
}

class ExtractRace : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(tmp.host("out"));
        fs::create_directories(tmp.host("outside"));
        WriteFile(tmp.host("outside/secret"), "kept");
        fs::permissions(tmp.host("outside/secret"), fs::perms(0600));
    }
    void TearDown() override { host::SetStepHook(nullptr); }

    // Extracts `entries` into "out", calling `onStep` at every step the host announces.
    archive::ExtractReport
    Extract(const std::vector<Entry>& entries,
            std::function<void(std::string_view, const std::string&)> onStep) {
        WriteFile(tmp.host("a.zip"), zip_bytes::Build(entries));
        host::SetStepHook(std::move(onStep));
        archive::ExtractReport report =
            archive::Extract(tmp.program("a.zip"), tmp.program("out"), archive::ExtractOptions{});
        host::SetStepHook(nullptr);
        return report;
    }

    // "outside" holds its one file, unchanged in bytes and mode.
    void ExpectOutsideUntouched() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp.host("outside")))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"secret"});
        EXPECT_EQ(ReadFile(tmp.host("outside/secret")), "kept");
        EXPECT_EQ(ModeOf(tmp.host("outside/secret")) & 07777, 0600u);
    }

    TempDir tmp;
};

// The folder that extraction made and checked is moved away and a link to "outside" put
// in its place before the first file goes in. The files already bound for it land in the
// folder that was made (now under its new name); an entry that opens the folder anew finds
// the link and is refused.
TEST_F(ExtractRace, AFolderSwappedForALinkSendsNothingOutside) {
    std::vector<Entry> entries = {OpenToAll("a/1.txt", "eins"), OpenToAll("a/2.txt", "zwei"),
                                  OpenToAll("b/3.txt", "drei"), OpenToAll("a/4.txt", "vier")};
    bool swapped = false;
    archive::ExtractReport report = Extract(entries, [&](std::string_view step,
                                                         const std::string& path) {
        if (step != host::steps::kFolderChecked || swapped || path != tmp.program("out/a") + "\\")
            return;
        swapped = true;
        fs::rename(tmp.host("out/a"), tmp.host("out/a.moved"));
        fs::create_directory_symlink(tmp.host("outside"), tmp.host("out/a"));
    });
    EXPECT_TRUE(swapped);
    ExpectOutsideUntouched();
    EXPECT_EQ(ReadFile(tmp.host("out/a.moved/1.txt")), "eins");
    EXPECT_EQ(ReadFile(tmp.host("out/a.moved/2.txt")), "zwei");
    EXPECT_EQ(ReadFile(tmp.host("out/b/3.txt")), "drei");
    EXPECT_EQ(report.extracted, 3);
    EXPECT_EQ(report.unsafeName, 1); // a/4.txt: "a" is a link now
    EXPECT_TRUE(fs::is_symlink(tmp.host("out/a")));
}

// A link to a file outside put at the entry's name, just before the complete file takes
// it or just after: the entry's mode 0777 and its bytes reach only the extracted file.
TEST_F(ExtractRace, AFileSwappedForALinkKeepsItsAttributesToItself) {
    for (std::string_view moment : {host::steps::kFileWritten, host::steps::kFilePlaced}) {
        SCOPED_TRACE(std::string(moment));
        fs::remove_all(tmp.host("out"));
        fs::create_directories(tmp.host("out"));
        int swaps = 0;
        archive::ExtractReport report = Extract(
            {OpenToAll("x.txt", "neu")}, [&](std::string_view step, const std::string& path) {
                if (step != moment || path != tmp.program("out/x.txt")) return;
                ++swaps;
                fs::remove(tmp.host("out/x.txt"));
                fs::create_symlink(tmp.host("outside/secret"), tmp.host("out/x.txt"));
            });
        EXPECT_EQ(swaps, 1);
        EXPECT_EQ(report.extracted, 1);
        ExpectOutsideUntouched();
        if (moment == host::steps::kFileWritten) {
            // The link was replaced, not written through.
            EXPECT_FALSE(fs::is_symlink(tmp.host("out/x.txt")));
            EXPECT_EQ(ReadFile(tmp.host("out/x.txt")), "neu");
            EXPECT_EQ(ModeOf(tmp.host("out/x.txt")) & 0777, 0777u);
        }
    }
}

// A link the user keeps in the destination: one that names a folder stays as a folder
// would, and the entry of its name is counted; one that names a file is replaced by the
// entry's file, never written through.
TEST_F(ExtractRace, LinksAtAnEntrysNameAreReplacedOrKeptNeverWrittenThrough) {
    fs::create_directory_symlink(tmp.host("outside"), tmp.host("out/zum-ordner"));
    fs::create_symlink(tmp.host("outside/secret"), tmp.host("out/zur-datei"));
    archive::ExtractReport report =
        Extract({OpenToAll("zum-ordner", "a"), OpenToAll("zur-datei", "b")}, nullptr);
    EXPECT_EQ(report.extracted, 1);
    EXPECT_EQ(report.cannotCreate, 1);
    EXPECT_TRUE(fs::is_symlink(tmp.host("out/zum-ordner")));
    EXPECT_FALSE(fs::is_symlink(tmp.host("out/zur-datei")));
    EXPECT_EQ(ReadFile(tmp.host("out/zur-datei")), "b");
    ExpectOutsideUntouched();
}

} // namespace
