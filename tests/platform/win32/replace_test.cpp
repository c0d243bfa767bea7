// Replacing and placing files on Windows: MoveFileExA with replacement, the pending file
// hidden beside its target, and the copy that installs a program. The program's refusals
// are the same on both hosts: a read-only target or a folder stays as it is.
#include "platform/files.h"
#include "platform/pending_file.h"
#include "platform/win.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>
#undef ReplaceFile // the macro for ReplaceFileA would rename host::ReplaceFile

#include <vector>

namespace {

namespace ts = testing_support;

// The names in `dir`, hidden ones included.
std::vector<std::string> Names(const ts::TempDir& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = ::FindFirstFileA(dir.program("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return names;
}

enum class At { Nothing, File, Hidden, ReadOnly, Folder };

// Makes what stands at `target`.
void Prepare(At at, const std::string& target) {
    if (at == At::Folder) {
        ASSERT_TRUE(::CreateDirectoryA(target.c_str(), nullptr));
        return;
    }
    if (at == At::Nothing) return;
    ts::WriteFile(target, "old");
    if (at == At::Hidden) {
        ASSERT_TRUE(::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    }
    if (at == At::ReadOnly) {
        ASSERT_TRUE(::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    }
}

// What is at `target` afterwards: the new bytes when replaced, else as it was.
void CheckTarget(At at, const std::string& target, bool replaced) {
    if (replaced) {
        EXPECT_EQ(ts::ReadFile(target), "new");
        // The file takes the target's name visible, whatever stood there before.
        EXPECT_FALSE(::GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    } else if (at == At::Folder) {
        EXPECT_TRUE(::GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    } else if (at != At::Nothing) {
        EXPECT_EQ(ts::ReadFile(target), "old");
    }
    ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

struct ReplaceCase {
    const char* name;
    At at;
    bool replaced;
};
const ReplaceCase kTargets[] = {
    {"nothing", At::Nothing, true},    {"file", At::File, true},
    {"hidden file", At::Hidden, true}, {"read-only file", At::ReadOnly, false},
    {"folder", At::Folder, false},
};

TEST(WindowsReplace, ReplaceFileMovesOverWritableTargetsOnly) {
    for (const auto& c : kTargets) {
        SCOPED_TRACE(c.name);
        ts::TempDir dir;
        const std::string from = dir.program("new.tmp"), target = dir.program("target");
        ts::WriteFile(from, "new");
        Prepare(c.at, target);
        EXPECT_EQ(host::ReplaceFile(from, target), c.replaced);
        CheckTarget(c.at, target, c.replaced);
        // A refused move keeps the source.
        EXPECT_EQ(::GetFileAttributesA(from.c_str()) != INVALID_FILE_ATTRIBUTES, !c.replaced);
    }
}

TEST(WindowsPendingFile, IsHiddenBesideItsTargetUntilPlaced) {
    for (const auto& c : kTargets) {
        SCOPED_TRACE(c.name);
        ts::TempDir dir;
        const std::string target = dir.program("target");
        Prepare(c.at, target);
        host::PendingFile pending;
        ASSERT_TRUE(host::CreatePendingFile(target, pending));
        ASSERT_FALSE(pending.tempPath.empty());
        EXPECT_EQ(pending.tempPath.rfind(dir.program() + "\\", 0), 0u) << pending.tempPath;
        EXPECT_EQ(pending.tempPath.find('\\', dir.program().size() + 1), std::string::npos);
        EXPECT_TRUE(::GetFileAttributesA(pending.tempPath.c_str()) & FILE_ATTRIBUTE_HIDDEN);
        // Made exclusively: the name was free and is now taken.
        EXPECT_EQ(::CreateFileA(pending.tempPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
                  INVALID_HANDLE_VALUE);
        win::DWORD written = 0;
        ASSERT_TRUE(win::WriteFile(pending.handle.get(), "new", 3, &written));
        const std::string temp = pending.tempPath;
        EXPECT_EQ(host::PlacePendingFile(pending, target), c.replaced);
        CheckTarget(c.at, target, c.replaced);
        // Placed or refused, nothing is left beside the target.
        EXPECT_EQ(::GetFileAttributesA(temp.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(Names(dir).size(), 1u);
    }
}

TEST(WindowsPendingFile, DiscardedOrDroppedItLeavesNothing) {
    ts::TempDir dir;
    const std::string target = dir.program("target");
    {
        host::PendingFile pending;
        ASSERT_TRUE(host::CreatePendingFile(target, pending));
        EXPECT_EQ(Names(dir).size(), 1u);
        host::DiscardPendingFile(pending);
        EXPECT_TRUE(pending.tempPath.empty());
        EXPECT_FALSE(pending.handle);
        EXPECT_TRUE(Names(dir).empty());
        ASSERT_TRUE(host::CreatePendingFile(target, pending));
        EXPECT_EQ(Names(dir).size(), 1u);
    } // neither placed nor discarded: discarded as it goes
    EXPECT_TRUE(Names(dir).empty());
    host::PendingFile nowhere;
    EXPECT_FALSE(host::CreatePendingFile(dir.program("fehlt\\target"), nowhere));
}

// The copy is written beside the target and takes its name only when complete: a refused
// copy leaves the target as it was, and nothing is left beside it either way. It keeps the
// source's last-write time, as the system's copy does.
TEST(WindowsCopyFile, CopiesOverWritableTargetsOnly) {
    const struct {
        const char* name;
        At at;
        win::BOOL failIfExists;
        bool copied;
    } cases[] = {
        {"nothing", At::Nothing, 0, true},
        {"file", At::File, 0, true},
        {"hidden file", At::Hidden, 0, true},
        {"read-only file", At::ReadOnly, 0, false},
        {"folder", At::Folder, 0, false},
        {"file, not replaced", At::File, 1, false},
        {"nothing, not replaced", At::Nothing, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ts::TempDir dir;
        const std::string source = dir.program("source"), target = dir.program("target");
        ts::WriteFile(source, "new");
        HANDLE h = ::CreateFileA(source.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const FILETIME written{0x12345600u, 0x01C8B800u}; // in 2008
        ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &written));
        ::CloseHandle(h);
        Prepare(c.at, target);
        EXPECT_EQ(win::CopyFileA(source.c_str(), target.c_str(), c.failIfExists) != 0, c.copied);
        if (c.copied) {
            WIN32_FILE_ATTRIBUTE_DATA data{};
            ASSERT_TRUE(::GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &data));
            EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
            EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
        }
        CheckTarget(c.at, target, c.copied);
        EXPECT_EQ(ts::ReadFile(source), "new");
        EXPECT_EQ(Names(dir).size(), 2u); // the source and the target
    }
}

// The program's paths are UTF-8: every letter in a name is that letter on disk, whatever the
// ANSI code page has.
TEST(WindowsNames, Utf8NamesAreTheLettersOnDisk) {
    ts::TempDir dir;
    const std::string name = "Bericht März € Łódź 😀.txt";
    ts::WriteFile(dir.program(name), "abc");
    EXPECT_EQ(host::FileSize(dir.program(name)), 3);
    WIN32_FIND_DATAW found{};
    const std::string utf8 = dir.program("*.txt");
    std::wstring pattern(utf8.size() + 1, L'\0');
    pattern.resize(
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, pattern.data(), int(pattern.size())) -
        1);
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    ::FindClose(search);
    EXPECT_EQ(std::wstring(found.cFileName),
              L"Bericht M\u00e4rz \u20ac \u0141\u00f3d\u017a \U0001F600.txt");
}

} // namespace
