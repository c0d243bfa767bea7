// The settings file on the Linux host: other processes (a running copy, a child with a
// file size limit or without privileges), FIFOs and folder permission bits.
#include "app/settings.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class SettingsOnLinux : public ::testing::Test {
  protected:
    void TearDown() override { CloseSettings(); }

    TempDir dir;
    std::string host = dir.host("settings.prefs");
    std::string name = dir.program("settings.prefs");
};

// A child process that holds the settings file the way a running copy of the program does,
// until the object goes.
class RunningCopy {
  public:
    explicit RunningCopy(const std::string& name) {
        int status[2], release[2];
        if (pipe(status) != 0 || pipe(release) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            close(status[0]);
            close(release[1]);
            char opened = OpenSettings(name) ? '1' : '0';
            if (write(status[1], &opened, 1) != 1) _exit(2);
            char ignored;
            while (read(release[0], &ignored, 1) > 0) {
            }
            CloseSettings();
            _exit(0);
        }
        close(status[1]);
        close(release[0]);
        release_ = release[1];
        char opened = '0';
        if (read(status[0], &opened, 1) != 1) opened = '0';
        close(status[0]);
        opened_ = opened == '1';
    }
    ~RunningCopy() { Stop(); }
    bool opened() const { return opened_; }
    void Stop() {
        if (pid_ <= 0) return;
        close(release_);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool opened_ = false;
};

// Runs `body` in a child process and returns its exit code (-1 when it did not exit).
template <class Body> int InChild(Body body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A disk that cannot take the longer text must leave the old one whole. The child's file
// size limit stands in for a full disk.
TEST_F(SettingsOnLinux, WriteBackThatDoesNotFitLeavesTheFileUnchanged) {
    const std::string before = "Version = 3\r\n";
    WriteFile(host, before);
    int failed = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            20, 20
        };
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        if (!OpenSettings(name)) return 11;
        WriteSettingNumber("Version", 1e20); // "Version = 100000000000000000000", 33 bytes
        CloseSettings();
        return 0;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(ReadFile(host), before);
}

// --- Files that cannot be opened -----------------------------------------------------------

TEST_F(SettingsOnLinux, OpenFailsForFolderMissingLockedAndPipe) {
    WriteFile(dir.host("other.prefs"), "a = b\r\n");
    const std::string other = dir.program("other.prefs");
    struct Case {
        const char* title;
        std::string file;
    } cases[] = {{"folder", "folder.prefs"},
                 {"missing", "missing.prefs"},
                 {"locked", "held.prefs"},
                 {"pipe without a writer, which must not stall the open", "pipe.prefs"}};
    ASSERT_EQ(mkdir(dir.host("folder.prefs").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.host("pipe.prefs").c_str(), 0644), 0);
    WriteFile(dir.host("held.prefs"), "Version = 3\r\n");
    RunningCopy copy(dir.program("held.prefs"));
    ASSERT_TRUE(copy.opened());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(OpenSettings(other)); // entries of the previous file must not survive
        EXPECT_FALSE(OpenSettings(dir.program(c.file)));
        EXPECT_FALSE(Settings().file);
        EXPECT_TRUE(Settings().entries.empty());
    }
}

TEST_F(SettingsOnLinux, FileHeldByAnotherCopyCanBeReadButNotTaken) {
    const std::string before = "Version = 3\r\n";
    WriteFile(host, before);
    {
        RunningCopy copy(name);
        ASSERT_TRUE(copy.opened());
        EXPECT_EQ(ReadFile(host), before) << "other programs may read the held file";

        ASSERT_FALSE(OpenSettings(name));
        CreateSettings(name); // the first-start path of a second copy
        EXPECT_FALSE(Settings().file);
        WriteSettingNumber("Version", 3);
        CloseSettings();
        EXPECT_EQ(ReadFile(host), before);
    }
    EXPECT_TRUE(OpenSettings(name)) << "released when the other copy ends";
}

TEST_F(SettingsOnLinux, UnwritableCurrentFolderCreatesNothing) {
    const std::string folder = dir.host("readonly");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // The child takes the folder as its current one; root, which ignores permission bits,
    // becomes an unprivileged user first.
    int failed = InChild([&] {
        if (chdir(folder.c_str()) != 0) return 10;
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 11;
        CreateSettings("settings.prefs");
        if (Settings().file) return 12;
        WriteSettingNumber("Version", 3);
        if (!Settings().entries.empty() || Settings().changed) return 13;
        CloseSettings();
        if (OpenSettings("settings.prefs")) return 14;
        return 0;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(Exists(folder + "/settings.prefs"));
}

} // namespace
