// Start-up of the whole program in-process with the headless toolkit: the hand-over of a
// replaced copy, DefaultFolder, and the exit code.
#include "app/program.h"
#include "app/update.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/toolkit_headless.h"
#include "support/test_support.h"
#include "ui/controls.h"
#include "ui/event_loop.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

namespace hl = tk::headless;
using testing_support::Exists;
using testing_support::TempDir;
using testing_support::WriteFile;

// Runs in its own current folder: start-up reads and writes files there.
class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.host());
        hl::Reset();
        ui::Ui() = ui::UiState{};
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        for (const char* name : {"HOMEDRIVE", "homepath", "APPDATA"})
            testing_support::SetEnv(name, nullptr);
    }

    // Starts the program with a command line in the program's form, split by the
    // program's own token rules and handed over in host form, as a starting copy does.
    // Returns the exit code; `elapsed` gets the time start-up took.
    int Start(const std::string& parameters, double* elapsed = nullptr) {
        std::vector<std::string> args{"zelvanto"};
        for (const auto& token : host::SplitCommandLine(parameters))
            args.push_back(text::ToHostPath(token));
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        auto begin = std::chrono::steady_clock::now();
        int code = ProgramStart(int(args.size()), argv.data());
        if (elapsed)
            *elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        return code;
    }

    TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(Startup, ClosingTheWindowAtOnceEndsWithExitCodeZero) {
    EXPECT_EQ(Start(""), 0);
    const hl::WindowState* main = hl::Window(ui::MainWindow);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->timesOpened, 1);
    EXPECT_FALSE(main->open); // shut-down closed it
    EXPECT_TRUE(hl::ScriptExhausted());
    EXPECT_TRUE(hl::HasProgramIcon());
}

TEST_F(Startup, QuitButtonEndsWithExitCodeZero) {
    hl::Click(ui::QuitButton);
    EXPECT_EQ(Start(""), 0);
    EXPECT_FALSE(hl::ScriptExhausted());
    EXPECT_FALSE(hl::Window(ui::MainWindow)->open);
}

// A real program of this machine: what an older copy is.
std::string SomeProgram() {
#ifdef _WIN32
    return testing_support::ReadFile(std::string(std::getenv("SystemRoot")) +
                                     "\\system32\\hostname.exe");
#else
    return testing_support::ReadFile("/usr/bin/true");
#endif
}

// %D stands for the temporary folder (program form), where the running copy is
// %D\Zelvanto4.exe.
std::string Expand(std::string text, const TempDir& dir) {
    for (size_t at; (at = text.find("%D")) != std::string::npos;)
        text.replace(at, 2, dir.program());
    return text;
}

struct HandOver {
    const char* name;
    const char* parameters;
    std::vector<const char*> gone; // files deleted
    std::vector<const char*> kept; // files that stay
    bool waits;
};

const HandOver kHandOvers[] = {
    {"ExistingFileIsDeleted", "/update \"%D\\Zelvanto3.exe\"", {"Zelvanto3.exe"}, {}, true},
    {"MissingFileDeletesNothing", "/update \"%D\\Zelvanto2.exe\"", {}, {"Zelvanto3.exe"}, true},
    {"AbsentSecondParameter", "/update", {}, {"Zelvanto3.exe"}, true},
    {"LetterCaseCounts", "/Update \"%D\\Zelvanto3.exe\"", {}, {"Zelvanto3.exe"}, false},
    {"SlashIsNeeded", "update \"%D\\Zelvanto3.exe\"", {}, {"Zelvanto3.exe"}, false},
    {"OnlyAsFirstParameter", "x /update \"%D\\Zelvanto3.exe\"", {}, {"Zelvanto3.exe"}, false},
    {"QuotedPathWithBlanksIsTakenWhole",
     "/update \"%D\\Zelvanto3.exe copy.exe\"",
     {"Zelvanto3.exe copy.exe"},
     {"Zelvanto3.exe"},
     true},
    {"UnquotedPathEndsAtItsFirstBlank",
     "/update %D\\Zelvanto3.exe copy.exe",
     {"Zelvanto3.exe"},
     {"Zelvanto3.exe copy.exe"},
     true},
};

void PrintTo(const HandOver& c, std::ostream* os) {
    *os << c.name;
}

class HandOverCase : public Startup, public ::testing::WithParamInterface<HandOver> {};

// The parameters as a starting copy hands them over: split by the program's own token
// rules, in host form.
std::vector<std::string> Arguments(const std::string& parameters) {
    std::vector<std::string> args{"zelvanto"};
    for (const auto& token : host::SplitCommandLine(parameters))
        args.push_back(text::ToHostPath(token));
    return args;
}

TEST_P(HandOverCase, RemovesOnlyTheReplacedCopy) {
    const HandOver& c = GetParam();
    for (const char* name : {"Zelvanto3.exe", "Zelvanto3.exe copy.exe", "Zelvanto4.exe"})
        WriteFile(dir_.host(name), SomeProgram());
    std::vector<std::string> args = Arguments(Expand(c.parameters, dir_));
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    host::SetProgramArguments(int(argv.size()), argv.data());
    auto begin = std::chrono::steady_clock::now();
    RemoveReplacedCopy(dir_.program("Zelvanto4.exe"));
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    for (const char* name : c.gone)
        EXPECT_FALSE(Exists(dir_.host(name))) << name;
    for (const char* name : c.kept)
        EXPECT_TRUE(Exists(dir_.host(name))) << name;
    EXPECT_TRUE(Exists(dir_.host("Zelvanto4.exe")));
    if (c.waits) {
        EXPECT_GE(elapsed, 0.5);
    } else {
        EXPECT_LT(elapsed, 0.5);
    }
    host::SetProgramArguments(0, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Startup, HandOverCase, ::testing::ValuesIn(kHandOvers),
                         [](const auto& info) { return std::string(info.param.name); });

// Started with "/update" and a file it must not remove (this test program runs from
// another folder), start-up waits, leaves the file and goes on to the window.
TEST_F(Startup, HandOverThatRemovesNothingGoesOnToTheWindow) {
    WriteFile(dir_.host("Zelvanto3.exe"), SomeProgram());
    double elapsed = 0;
    EXPECT_EQ(Start(Expand("/update \"%D\\Zelvanto3.exe\"", dir_), &elapsed), 0);
    EXPECT_TRUE(Exists(dir_.host("Zelvanto3.exe")));
    EXPECT_GE(elapsed, 0.5);
    EXPECT_EQ(hl::Window(ui::MainWindow)->timesOpened, 1);
    // The hand-over's parameters name no file to open.
    EXPECT_TRUE(ui::Ui().selectedFiles.empty());
    EXPECT_TRUE(hl::MessageBoxes().empty());
}

// Every other parameter names a file or folder to open, relative ones from the current
// folder; one that names nothing is told and the rest is taken.
TEST_F(Startup, ParametersNameFilesToOpen) {
    std::filesystem::create_directories(dir_.host("Fotos"));
    WriteFile(dir_.host("Fotos/a.txt"), "a");
    EXPECT_EQ(Start("Fotos\\.\\ \"fehlt.txt\""), 0);
    EXPECT_EQ(ui::Ui().selectedFiles, std::vector<std::string>{dir_.program("Fotos") + "\\"});
    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    EXPECT_EQ(hl::MessageBoxes()[0].text, std::string("Error, diese Datei existiert nicht:\n") +
                                              text::ShownPath(dir_.program("fehlt.txt")));
}

std::vector<std::string> Listing(const std::string& hostFolder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(hostFolder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a hand-over may remove: an older copy of this program beside the running one.
// Everything else stays, and a network or device path is refused by its name alone,
// before the file system is asked anything. The running copy is `running`.
TEST(HandOverRemoval, OnlyAnOlderCopyBesideTheRunningOneGoes) {
    enum Result { Stays, NameRefused, Gone };
    const struct {
        const char* name;
        const char* replaced;
        Result result;
        const char* running = "%D\\Zelvanto4.exe";
    } cases[] = {
        {"older copy beside", "%D\\Zelvanto.exe", Gone},
        {"versioned copy beside", "%D\\Zelvanto3.exe", Gone},
        {"the running copy itself", "%D\\Zelvanto4.exe", NameRefused},
        {"document named like a copy", "%D\\Zelvanto5.exe", Stays},
        {"folder named like a copy", "%D\\Zelvanto6.exe", Stays},
        {"document", "%D\\wichtig.txt", NameRefused},
        {"program of another name", "%D\\other.exe", NameRefused},
        {"name in other letter case", "%D\\ZELVANTO.EXE", NameRefused},
        {"copy in another folder", "%D\\Dokumente\\Zelvanto.exe", NameRefused},
        {"copy reached through another folder", "%D\\Dokumente\\..\\Zelvanto.exe", NameRefused},
        {"name without a folder", "Zelvanto.exe", NameRefused},
        {"empty", "", NameRefused},
        {"network path", "\\\\127.0.0.1\\share\\Zelvanto.exe", NameRefused,
         "\\\\127.0.0.1\\share\\Zelvanto4.exe"},
        {"network path, forward separators", "//127.0.0.1/share/Zelvanto.exe", NameRefused,
         "//127.0.0.1/share/Zelvanto4.exe"},
        {"device path \\\\?\\", "\\\\?\\%D\\Zelvanto.exe", NameRefused, "\\\\?\\%D\\Zelvanto4.exe"},
        {"device path \\\\.\\", "\\\\.\\%D\\Zelvanto.exe", NameRefused, "\\\\.\\%D\\Zelvanto4.exe"},
        {"system path \\??\\", "\\??\\%D\\Zelvanto.exe", NameRefused, "\\??\\%D\\Zelvanto4.exe"},
        {"stream of a copy", "%D\\Zelvanto.exe:x.exe", NameRefused},
    };
    const std::string program = SomeProgram();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir.host("Dokumente"));
        std::filesystem::create_directory(dir.host("Zelvanto6.exe"));
        for (const char* name : {"Zelvanto.exe", "Zelvanto3.exe", "Zelvanto4.exe", "other.exe",
                                 "Dokumente/Zelvanto.exe"})
            WriteFile(dir.host(name), program);
        WriteFile(dir.host("Zelvanto5.exe"), "Meine Notizen\r\n");
        WriteFile(dir.host("wichtig.txt"), program); // even a program
        std::vector<std::string> before = Listing(dir.host());
        const std::string replaced = Expand(c.replaced, dir), running = Expand(c.running, dir);

        EXPECT_EQ(update::IsReplacedCopyName(replaced, running), c.result != NameRefused);
        EXPECT_EQ(update::RemoveReplacedCopy(replaced, running), c.result == Gone);
        std::vector<std::string> after = Listing(dir.host());
        if (c.result == Gone) {
            before.erase(
                std::find(before.begin(), before.end(), replaced.substr(replaced.rfind('\\') + 1)));
        }
        EXPECT_EQ(after, before);
        EXPECT_EQ(Listing(dir.host("Dokumente")), std::vector<std::string>{"Zelvanto.exe"});
    }
}

#ifndef _WIN32
// A link named like a copy is not the copy: neither it nor what it names goes.
TEST(HandOverRemoval, ALinkNamedLikeACopyStays) {
    TempDir dir;
    std::filesystem::create_directory(dir.host("Dokumente"));
    WriteFile(dir.host("Dokumente/Zelvanto.exe"), SomeProgram());
    std::filesystem::create_symlink(dir.host("Dokumente/Zelvanto.exe"), dir.host("Zelvanto.exe"));
    EXPECT_FALSE(
        update::RemoveReplacedCopy(dir.program("Zelvanto.exe"), dir.program("Zelvanto4.exe")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.host("Zelvanto.exe")));
    EXPECT_TRUE(Exists(dir.host("Dokumente/Zelvanto.exe")));
}
#endif

TEST_F(Startup, DefaultFolderJoinsDriveAndPathAsBuilt) {
    // Names are looked up ignoring letter case.
    testing_support::SetEnv("HOMEDRIVE", "C:");
    testing_support::SetEnv("homepath", "\\Users\\user1");
    EXPECT_EQ(BuildDefaultFolder(), "C:\\\\Users\\user1\\Desktop");
    EXPECT_EQ(Start(""), 0);
    EXPECT_EQ(ui::Ui().defaultFolder, "C:\\\\Users\\user1\\Desktop");
}

TEST_F(Startup, AppDataFolderIsTheEnvironmentsValue) {
    testing_support::SetEnv("APPDATA", dir_.host("conf").c_str());
    EXPECT_EQ(Start(""), 0);
    EXPECT_EQ(AppDataFolder(), dir_.program("conf"));
}

} // namespace
