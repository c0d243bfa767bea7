// The Linux host's side of the update's services: holding a program and starting it from
// its descriptor (fork and fexecve), telling an ELF program of this machine from other files, a
// FIFO as the version text, and the copy that installs a program past links.
#include "platform/files.h"
#include "platform/held_program.h"
#include "platform/process.h"
#include "platform/step_hook.h"
#include "platform/text.h"
#include "platform/win.h"
#include "support/test_support.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string ProgramPath(const std::string& hostPath) {
    std::string out;
    EXPECT_TRUE(text::ToProgramPath(hostPath, out));
    return out;
}

// Waits up to 10 s for a file the started program writes last.
bool AppearsSoon(const std::string& hostPath) {
    for (int i = 0; i < 200; ++i) {
        if (Exists(hostPath)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A shell script that records that it ran; the system could start it by its name.
const char* const kSwappedIn = "#!/bin/sh\necho ran > \"$OUT/swapped-in\"\n";

// The started program is this test program, copied: it records its parameters, folder and
// whether descriptor 50 reached it into $ZELVANTO_START_RECORD (support/start_recorder.cpp)
// and, told to, waits for "go" so that the test sees the start return first.
class Launch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(getcwd(previous, sizeof previous), previous);
        for (const char* name : {"work", "out", "bin"})
            std::filesystem::create_directory(dir.host(name));
        setenv("OUT", dir.host("out").c_str(), 1);
        setenv("ZELVANTO_START_RECORD", dir.host("out").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZELVANTO_START_RECORD");
        unsetenv("ZELVANTO_START_RECORD_WAIT");
        host::SetStepHook(nullptr);
        ASSERT_EQ(chdir(previous), 0);
    }
    // A copy of this program under `name` in "bin", without execute permission, as a
    // download is.
    std::string Recorder(const std::string& name) {
        std::string path = dir.host("bin/" + name);
        std::filesystem::copy_file("/proc/self/exe", path);
        EXPECT_EQ(chmod(path.c_str(), 0644), 0);
        return path;
    }

    TempDir dir;
    char previous[4096] = {};
};

TEST_F(Launch, StartsDetachedWithSplitParametersInTheCurrentFolderInheritingNoFiles) {
    std::string program = Recorder("new copy"); // a name with a blank
    setenv("ZELVANTO_START_RECORD_WAIT", "1", 1);
    int leaked = open("/dev/null", O_RDONLY); // inheritable on purpose
    ASSERT_GE(leaked, 0);
    ASSERT_EQ(dup2(leaked, 50), 50);
    ASSERT_EQ(chdir(dir.host("work").c_str()), 0);

    host::HeldProgram held = host::HoldProgram(ProgramPath(program));
    ASSERT_TRUE(held);
    ASSERT_TRUE(host::StartHeldProgram(
        held, "/update \"\\opt\\x y\\Zelvanto.exe\" M\u00e4rz \u0141\u00f3d\u017a  \"\"end"));
    EXPECT_FALSE(held) << "the hold ends with the start";
    EXPECT_FALSE(Exists(dir.host("out/done"))) << "the start waited for the program";
    WriteFile(dir.host("out/go"), "");
    ASSERT_TRUE(AppearsSoon(dir.host("out/done")));
    close(50);
    close(leaked);

    EXPECT_EQ(ReadFile(dir.host("out/args")),
              "/update\n\\opt\\x y\\Zelvanto.exe\nM\u00e4rz\n\u0141\u00f3d\u017a\n\nend\n");
    EXPECT_EQ(ReadFile(dir.host("out/folder")), dir.host("work") + "\n");
    EXPECT_EQ(ReadFile(dir.host("out/fd50")), "closed\n");
    struct stat st {};
    ASSERT_EQ(stat(program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // Nothing is left for this process to reap.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// What is started is the file held, whatever its name names by then: another program put
// under the name between the check and the start (by the hook, between those two calls)
// does not run.
TEST_F(Launch, AFileSwappedInAfterTheCheckIsNeverStarted) {
    std::string program = Recorder("Zelvanto4.exe");
    host::HeldProgram held = host::HoldProgram(ProgramPath(program));
    ASSERT_TRUE(host::IsProgramForThisMachine(held));
    std::vector<std::string> calls;
    host::SetStepHook([&](std::string_view step, const std::string&) {
        calls.push_back(std::string(step));
        WriteFile(dir.host("swap"), kSwappedIn);
        chmod(dir.host("swap").c_str(), 0755);
        std::filesystem::rename(dir.host("swap"), program);
    });
    ASSERT_TRUE(host::StartHeldProgram(held, "/update x"));
    ASSERT_TRUE(AppearsSoon(dir.host("out/done")));
    EXPECT_EQ(calls, std::vector<std::string>{std::string(host::steps::kProgramStart)});
    EXPECT_EQ(ReadFile(dir.host("out/args")), "/update\nx\n");
    EXPECT_EQ(ReadFile(program), kSwappedIn); // the name holds the other file now
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(Exists(dir.host("out/swapped-in")));
}

// The name is compared with the held file: a file renamed over it, a link put in its
// place, or its removal are seen; a link at the name is not held at all.
TEST_F(Launch, HeldNamesAreComparedWithTheHeldFile) {
    std::string program = Recorder("Zelvanto4.exe");
    WriteFile(dir.host("other"), "other");
    host::HeldProgram held = host::HoldProgram(ProgramPath(program));
    ASSERT_TRUE(held);
    EXPECT_TRUE(host::StillNamed(held));
    EXPECT_TRUE(host::SameFile(ProgramPath(program), ProgramPath(program)));
    EXPECT_FALSE(host::SameFile(ProgramPath(program), ProgramPath(dir.host("other"))));
    std::filesystem::rename(program, dir.host("moved"));
    EXPECT_FALSE(host::StillNamed(held));
    ASSERT_EQ(symlink(dir.host("moved").c_str(), program.c_str()), 0);
    EXPECT_FALSE(host::StillNamed(held)) << "a link to it is not its name";
    EXPECT_FALSE(host::SameFile(ProgramPath(program), ProgramPath(dir.host("moved"))));
    EXPECT_FALSE(host::HoldProgram(ProgramPath(program)));
    // Removal removes the name only while it names the held file.
    host::HeldProgram moved = host::HoldProgram(ProgramPath(dir.host("moved")), true);
    std::filesystem::rename(dir.host("other"), dir.host("moved"));
    EXPECT_FALSE(host::RemoveHeldProgram(moved));
    EXPECT_EQ(ReadFile(dir.host("moved")), "other");
    host::HeldProgram other = host::HoldProgram(ProgramPath(dir.host("moved")), true);
    EXPECT_TRUE(host::RemoveHeldProgram(other));
    EXPECT_FALSE(Exists(dir.host("moved")));
}

// Only a held file starts, and only as the program it is: a document is handed to no
// opener (a desktop opener on $PATH would record it), a missing file holds nothing.
TEST_F(Launch, OnlyAHeldProgramStartsAndNothingElseIsOpened) {
    std::string opener = dir.host("bin/xdg-open");
    WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$OUT/opened\"\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.host("bin") + ":" + oldPath).c_str(), 1);
    std::string document = dir.host("bin/notes.txt");
    WriteFile(document, "just text\n");
    host::HeldProgram held = host::HoldProgram(ProgramPath(document));
    bool started = host::StartHeldProgram(held, "/update x");
    host::HeldProgram missing = host::HoldProgram(ProgramPath(dir.host("bin/Zelvanto4.exe")));
    bool startedMissing = host::StartHeldProgram(missing, "/update x");
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(started);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(startedMissing);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(Exists(dir.host("out/opened")));
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(ProgramCheck, OnlyCompleteProgramsOfThisMachinePass) {
    TempDir dir;
    const std::string program = ReadFile("/usr/bin/true");
    ASSERT_GT(program.size(), 1000u);
    std::string otherMachine = program;
    otherMachine[18] = char(otherMachine[18] ^ 0x7f); // e_machine, low byte
    std::string otherWordSize = program;
    otherWordSize[4] = otherWordSize[4] == 2 ? 1 : 2; // EI_CLASS
    std::string relocatable = program;
    relocatable[16] = 1; // e_type ET_REL
    const std::pair<const char*, std::string> cases[] = {
        {"program", program},
        {"first half", program.substr(0, program.size() / 2)},
        {"all but the last byte", program.substr(0, program.size() - 1)},
        {"header only", program.substr(0, 64)},
        {"empty", ""},
        {"script", "#!/bin/sh\nexit 0\n"},
        {"web page", "<html></html>"},
        {"other processor", otherMachine},
        {"other word size", otherWordSize},
        {"object file", relocatable},
    };
    for (const auto& [name, bytes] : cases) {
        std::string path = dir.host(name);
        WriteFile(path, bytes);
        EXPECT_EQ(host::IsProgramForThisMachine(ProgramPath(path)), bytes == program) << name;
    }
    EXPECT_FALSE(host::IsProgramForThisMachine(ProgramPath(dir.host("missing"))));
    EXPECT_FALSE(host::IsProgramForThisMachine(dir.program()));
}

// A FIFO with no writer would hold a reader forever; it is not read at all.
TEST(FirstLine, AFifoIsNotWaitedOn) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.host("update.txt").c_str(), 0644), 0);
    EXPECT_EQ(host::ReadFirstLine(dir.program("update.txt")), "");
}

// The copy never writes through what stands at the target: a link there is replaced by
// the copy and the file it named keeps its bytes; a read-only file or a folder refuses.
TEST(CopyFile, ReplacesTheTargetNeverWritesThroughIt) {
    enum class At { Nothing, File, Link, ReadOnly, Folder };
    const struct {
        const char* name;
        At at;
        win::BOOL failIfExists;
        bool copied;
    } cases[] = {
        {"nothing", At::Nothing, 0, true},
        {"file", At::File, 0, true},
        {"link", At::Link, 0, true},
        {"read-only file", At::ReadOnly, 0, false},
        {"folder", At::Folder, 0, false},
        {"file, not replaced", At::File, 1, false},
        {"link, not replaced", At::Link, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.host("source"), "new program");
        chmod(dir.host("source").c_str(), 0640);
        WriteFile(dir.host("elsewhere"), "someone else's");
        const std::string target = dir.host("target");
        if (c.at == At::File || c.at == At::ReadOnly) WriteFile(target, "old");
        if (c.at == At::ReadOnly) chmod(target.c_str(), 0444);
        if (c.at == At::Link) {
            ASSERT_EQ(symlink(dir.host("elsewhere").c_str(), target.c_str()), 0);
        }
        if (c.at == At::Folder) {
            ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
        }

        EXPECT_EQ(win::CopyFileA(ProgramPath(dir.host("source")).c_str(),
                                 ProgramPath(target).c_str(), c.failIfExists) != 0,
                  c.copied);
        EXPECT_EQ(ReadFile(dir.host("elsewhere")), "someone else's");
        struct stat st {};
        ASSERT_EQ(lstat(target.c_str(), &st), 0);
        if (c.copied) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0640u); // the source's permissions
            EXPECT_EQ(ReadFile(target), "new program");
        } else if (c.at == At::Link) {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        } else if (c.at != At::Folder) {
            EXPECT_EQ(ReadFile(target), "old");
        }
        // Nothing is left beside the target.
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.host()))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names.size(), 3u);
    }
}

} // namespace
