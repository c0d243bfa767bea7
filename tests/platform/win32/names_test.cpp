// Every name a person gives a file, through the Windows host layer: the names of the shared
// table (and the path beyond MAX_PATH among them) are made, listed, given attributes and
// times, replaced and removed, and what lies on the disk is the name itself in UTF-16,
// never a best fit of the ANSI code page. Long paths take the extended form, normalized.
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/listing.h"
#include "platform/pending_file.h"
#include "platform/win.h"
#include "platform/win32/windows_api.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace ts = testing_support;

std::string ProgramForm(std::string relative) {
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
}

// What the system itself says stands at the UTF-8 path, asked without the host layer.
DWORD SystemAttributes(const std::string& path) {
    std::wstring wide(path.size(), L'\0');
    wide.resize(size_t(::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                             int(path.size()), wide.data(), int(wide.size()))));
    return ::GetFileAttributesW((L"\\\\?\\" + wide).c_str());
}

bool Listed(const std::string& folder, const std::string& name, host::ItemKind kind) {
    std::vector<host::FolderItem> items;
    if (!host::ListFolder(folder, items)) return false;
    return std::any_of(items.begin(), items.end(), [&](const host::FolderItem& item) {
        return item.name == name && item.kind == kind;
    });
}

TEST(WindowsNames, EveryEverydayNameLivesItsWholeLifeThroughTheHostLayer) {
    ts::TempDir dir;
    for (const auto& [what, relative] : ts::EverydayNames()) {
        SCOPED_TRACE(what);
        const std::string path = dir.program() + "\\" + ProgramForm(relative);
        const std::string folder = path.substr(0, path.rfind('\\'));
        const std::string name = path.substr(path.rfind('\\') + 1);
        ASSERT_TRUE(win::MakeSureDirectoryPathExists(path.c_str()));
        EXPECT_EQ(host::KindOf(folder, false), host::ItemKind::Folder);

        // Made and written, then there under exactly its own name.
        {
            host::Handle file{win::CreateFileA(path.c_str(), GENERIC_WRITE, 0, CREATE_NEW,
                                               FILE_ATTRIBUTE_NORMAL)};
            ASSERT_TRUE(file);
            win::DWORD written = 0;
            ASSERT_TRUE(win::WriteFile(file.get(), "alt", 3, &written));
        }
        EXPECT_NE(SystemAttributes(path), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(Listed(folder, name, host::ItemKind::File));
        EXPECT_EQ(host::FileSize(path), 3);

        // Attributes and times.
        ASSERT_TRUE(
            win::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        EXPECT_EQ(win::GetFileAttributesA(path.c_str()) &
                      (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
                  FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        ASSERT_TRUE(win::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE));
        const win::FILETIME summer{0x2D4C6000u, 0x01DAC9A3u}; // a day in July 2024
        {
            host::Handle file{win::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)};
            ASSERT_TRUE(file);
            ASSERT_TRUE(win::SetFileTime(file.get(), nullptr, nullptr, &summer));
        }
        win::FILETIME read{};
        ASSERT_TRUE(host::LastWriteTime(path, read));
        EXPECT_EQ(read.dwHighDateTime, summer.dwHighDateTime);
        EXPECT_EQ(read.dwLowDateTime, summer.dwLowDateTime);

        // Replaced as every target is: a pending file beside it, placed when complete.
        host::PendingFile pending;
        ASSERT_TRUE(host::CreatePendingFile(path, pending));
        win::DWORD written = 0;
        ASSERT_TRUE(win::WriteFile(pending.handle.get(), "neu!", 4, &written));
        ASSERT_TRUE(host::PlacePendingFile(pending, path));
        EXPECT_EQ(host::ReadFirstLine(path), "neu!");

        // Renamed, copied and removed.
        const std::string moved = folder + "\\" + (name.size() < 250 ? "~" + name : "~kurz.txt");
        ASSERT_TRUE(win::MoveFileA(path.c_str(), moved.c_str()));
        ASSERT_TRUE(win::CopyFileA(moved.c_str(), path.c_str(), 1));
        EXPECT_EQ(host::ReadFirstLine(path), "neu!");
        EXPECT_TRUE(win::DeleteFileA(moved.c_str()));
        EXPECT_TRUE(win::DeleteFileA(path.c_str()));
        EXPECT_EQ(host::KindOf(path, false), host::ItemKind::Missing);
        EXPECT_EQ(SystemAttributes(path), INVALID_FILE_ATTRIBUTES);
    }
}

// Folders for extraction, opened one below the other by name, with every name of the
// table: the path grows beyond MAX_PATH on the way.
TEST(WindowsNames, FoldersOfEveryNameAreOpenedBelowEachOther) {
    ts::TempDir dir;
    host::Folder folder = host::OpenFolder(dir.program());
    ASSERT_TRUE(folder);
    for (const auto& [what, relative] : ts::EverydayNames()) {
        SCOPED_TRACE(what);
        const std::string name = ProgramForm(relative);
        const std::string part = name.substr(0, name.find('\\'));
        host::Folder below;
        ASSERT_EQ(host::OpenSubfolder(folder, part, below), host::FolderResult::Ok);
        EXPECT_EQ(below.path, folder.path + part + "\\");
        host::PendingFile pending;
        ASSERT_TRUE(host::CreatePendingFileIn(below, pending));
        ASSERT_TRUE(host::PlacePendingFileIn(pending, below, "Datei.txt", nullptr));
        EXPECT_EQ(host::InspectTargetIn(below, "Datei.txt", nullptr),
                  host::TargetKind::Replaceable);
        folder = std::move(below);
    }
    EXPECT_GT(folder.path.size(), 260u);
}

// A text that is not UTF-8 names nothing: nothing is made under a replaced name.
TEST(WindowsNames, PathsThatAreNotUtf8AreRefused) {
    ts::TempDir dir;
    for (const std::string bad : {"\xFF.txt", "M\xE4rz.txt", "a\xC3.txt", "\xED\xA0\x80.txt"}) {
        const std::string path = dir.program() + "\\" + bad;
        host::Handle file{
            win::CreateFileA(path.c_str(), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL)};
        EXPECT_FALSE(file);
        EXPECT_FALSE(win::MakeSureDirectoryPathExists((path + "\\x").c_str()));
    }
    std::vector<host::FolderItem> items;
    ASSERT_TRUE(host::ListFolder(dir.program(), items));
    EXPECT_TRUE(items.empty());
}

// The extended form the "W" calls get for a path too long for the plain one.
TEST(WindowsNames, LongPathsTakeTheNormalizedExtendedForm) {
    const std::string longPart(250, 'x');
    const struct {
        std::string path;
        std::wstring wide;
    } cases[] = {
        {"C:\\kurz\\Łódź.txt", L"C:\\kurz\\\u0141\u00F3d\u017A.txt"},
        {"C:\\a\\" + longPart, L"\\\\?\\C:\\a\\" + std::wstring(250, L'x')},
        {"C:/a/./b/../" + longPart, L"\\\\?\\C:\\a\\" + std::wstring(250, L'x')},
        {"\\\\server\\share\\" + longPart,
         L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, L'x')},
        {"\\\\?\\C:\\" + longPart, L"\\\\?\\C:\\" + std::wstring(250, L'x')},
        {"C:\\\xFF", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        EXPECT_TRUE(host::WidePath(c.path) == c.wide);
    }
}

} // namespace
