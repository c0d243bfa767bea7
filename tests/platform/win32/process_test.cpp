// The process on Windows: the environment ignores letter case by nature, the running
// program is found, and StartHeldProgram starts the held program with CreateProcessA and
// never hands a file to the shell. The started program is this test program again, which
// records its command line and its current folder (support/start_recorder.cpp).
#include "platform/held_program.h"
#include "platform/process.h"
#include "platform/step_hook.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

namespace ts = testing_support;

// support/start_recorder.cpp: this program records how it was started, there, and ends.
const char kRecordVariable[] = "ZELVANTO_START_RECORD";

// Waits up to 60 s for the file the started program writes last.
bool AppearsSoon(const std::string& path) {
    for (int i = 0; i < 1200; ++i) {
        if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        ::Sleep(50);
    }
    return false;
}

// The full form of a folder path (drive, "\\" separators, no separator at the end), as
// the system reports the current folder.
std::string Full(const std::string& path) {
    char full[MAX_PATH] = {};
    std::string out(full, ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr));
    while (out.size() > 3 && out.back() == '\\')
        out.pop_back();
    return out;
}

class WindowsLaunch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(::GetCurrentDirectoryA(sizeof previous, previous));
        for (const char* name : {"work", "out", "docs"})
            ASSERT_TRUE(::CreateDirectoryA(dir.program(name).c_str(), nullptr));
        ASSERT_TRUE(::SetEnvironmentVariableA(kRecordVariable, Out().c_str()));
    }
    void TearDown() override {
        ::SetEnvironmentVariableA(kRecordVariable, nullptr);
        ASSERT_TRUE(::SetCurrentDirectoryA(previous));
    }
    std::string Out() const { return dir.program("out"); }

    ts::TempDir dir;
    char previous[MAX_PATH] = {};
};

TEST_F(WindowsLaunch, StartsTheProgramWithItsParametersInTheCurrentFolder) {
    const std::string self = host::ProgramFile();
    ASSERT_TRUE(::SetCurrentDirectoryA((dir.program("work")).c_str()));
    // Names beyond every ANSI code page come through whole.
    const std::string parameters =
        "/update \"C:\\Łukasz\\x y\\Zelvanto.exe\" März İstanbul 日本語 😀  \"\"end";
    host::HeldProgram held = host::HoldProgram(self);
    ASSERT_TRUE(held);
    ASSERT_TRUE(host::StartHeldProgram(held, parameters));
    EXPECT_FALSE(held);
    ASSERT_TRUE(AppearsSoon(Out() + "\\done"));
    EXPECT_EQ(ts::ReadFile(Out() + "\\args"), "\"" + self + "\" " + parameters);
    EXPECT_EQ(Full(ts::ReadFile(Out() + "\\folder")), Full(dir.program("work")));
}

TEST_F(WindowsLaunch, MissingFileStartsNothing) {
    for (const std::string& path :
         {dir.program("Zelvanto4.exe"), dir.program("docs"), std::string()}) {
        host::HeldProgram held = host::HoldProgram(path);
        EXPECT_FALSE(held) << path;
        EXPECT_FALSE(host::StartHeldProgram(held, "/update x")) << path;
    }
}

// While held, the program's name cannot be given to another file: a rename over it, its
// deletion and an open for writing are refused, so what the system starts by that name is
// the file checked. The hook tries that between the check and the start.
TEST_F(WindowsLaunch, AHeldProgramKeepsItsNameUntilItHasStarted) {
    const std::string copy = dir.program("docs\\Zelvanto4.exe");
    ASSERT_TRUE(::CopyFileA(host::ProgramFile().c_str(), copy.c_str(), FALSE));
    ts::WriteFile(dir.program("planted.exe"), "planted");
    host::HeldProgram held = host::HoldProgram(copy);
    ASSERT_TRUE(host::IsProgramForThisMachine(held));
    bool renamed = true, deleted = true, opened = true;
    host::SetStepHook([&](std::string_view, const std::string&) {
        renamed = ::MoveFileExA(dir.program("planted.exe").c_str(), copy.c_str(),
                                MOVEFILE_REPLACE_EXISTING);
        deleted = ::DeleteFileA(copy.c_str());
        HANDLE h = ::CreateFileA(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        opened = h != INVALID_HANDLE_VALUE;
        if (opened) ::CloseHandle(h);
    });
    bool started = host::StartHeldProgram(held, "/update x");
    host::SetStepHook(nullptr);
    EXPECT_FALSE(renamed);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(opened);
    ASSERT_TRUE(started);
    ASSERT_TRUE(AppearsSoon(Out() + "\\done"));
    EXPECT_EQ(ts::ReadFile(Out() + "\\args"), "\"" + copy + "\" /update x");
    EXPECT_EQ(ts::ReadFile(dir.program("planted.exe")), "planted");
}

// A file that is no program is not handed to the shell's open action, which would open
// the file by its name again. The test registers this program for a kind of its own, so
// that an open would record, and removes the registration again.
TEST_F(WindowsLaunch, FileThatIsNoProgramIsNotHandedToTheShell) {
    const std::string self = host::ProgramFile();
    const std::string kind = "Zelvanto.TestDocument";
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, ".zeltest", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        GTEST_SKIP() << "no file kinds can be registered here";
    ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kind.c_str()),
                     DWORD(kind.size() + 1));
    ::RegCloseKey(key);
    const std::string command = "\"" + self + "\" \"%1\"";
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CLASSES_ROOT, (kind + "\\shell\\open\\command").c_str(), 0,
                                nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                     DWORD(command.size() + 1));
    ::RegCloseKey(key);

    const std::string document = dir.program("docs\\notes.zeltest");
    ts::WriteFile(document, "just text\r\n"); // no program: CreateProcessA refuses it
    ASSERT_TRUE(::SetCurrentDirectoryA((dir.program("work")).c_str()));
    host::HeldProgram held = host::HoldProgram(document);
    bool started = host::StartHeldProgram(held, "");
    ::Sleep(1000);
    bool recorded = ::GetFileAttributesA((Out() + "\\done").c_str()) != INVALID_FILE_ATTRIBUTES;
    ::RegDeleteKeyA(HKEY_CLASSES_ROOT, (kind + "\\shell\\open\\command").c_str());
    ::RegDeleteKeyA(HKEY_CLASSES_ROOT, (kind + "\\shell\\open").c_str());
    ::RegDeleteKeyA(HKEY_CLASSES_ROOT, (kind + "\\shell").c_str());
    ::RegDeleteKeyA(HKEY_CLASSES_ROOT, kind.c_str());
    ::RegDeleteKeyA(HKEY_CLASSES_ROOT, ".zeltest");
    EXPECT_FALSE(started);
    EXPECT_FALSE(recorded);
}

TEST(WindowsEnvironment, NamesAreLookedUpIgnoringCase) {
    ASSERT_TRUE(
        ::SetEnvironmentVariableW(L"ZelvantoTestVariable", L"Wert \u00e4 \u0141 \U0001F600"));
    EXPECT_EQ(host::GetEnv("ZELVANTOTESTVARIABLE"), "Wert ä Ł 😀");
    EXPECT_EQ(host::GetEnv("zelvantotestvariable"), "Wert ä Ł 😀");
    EXPECT_EQ(host::GetEnv("ZelvantoTestVariabl"), "");
    const std::string longValue(5000, 'v'); // beyond the first buffer
    ASSERT_TRUE(::SetEnvironmentVariableA("ZelvantoTestVariable", longValue.c_str()));
    EXPECT_EQ(host::GetEnv("zelvantoTESTvariable"), longValue);
    ::SetEnvironmentVariableA("ZelvantoTestVariable", nullptr);
    EXPECT_EQ(host::GetEnv("ZelvantoTestVariable"), "");
    // Windows' own folder variables are there as they are.
    EXPECT_FALSE(host::GetEnv("appdata").empty());
}

TEST(WindowsProcess, TheRunningProgramIsAnExecutableFile) {
    const std::string self = host::ProgramFile();
    ASSERT_GT(self.size(), 4u);
    EXPECT_EQ(self.substr(self.size() - 4), ".exe");
    EXPECT_EQ(self.find('/'), std::string::npos);
    DWORD attributes = ::GetFileAttributesA(self.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A list that is not the process's own (a test's) is taken as it is, as UTF-8.
TEST(WindowsProcess, ParametersAreKeptAsTheyCame) {
    char program[] = "Zelvanto.exe", a[] = "/update", b[] = "C:\\Łukasz\\März 😀.zip";
    char* argv[] = {program, a, b, nullptr};
    host::SetProgramArguments(3, argv);
    EXPECT_EQ(host::ProgramParameter(0), "/update");
    EXPECT_EQ(host::ProgramParameter(1), "C:\\Łukasz\\März 😀.zip");
    EXPECT_EQ(host::ProgramParameter(2), "");
    EXPECT_EQ(host::ProgramParameter(-1), "");
    host::SetProgramArguments(0, nullptr);
}

} // namespace
