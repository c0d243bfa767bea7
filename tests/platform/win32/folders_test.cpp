// Folders on Windows: CreateDirectoryA one component at a time for a whole path, folders
// held open below a base and checked to be real folders, and what stands at a target.
#include "platform/folders.h"
#include "platform/win.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

namespace ts = testing_support;

bool IsFolder(const std::string& path) {
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(WindowsFolders, WholePathsAreMadeUpToTheLastSeparator) {
    ts::TempDir dir;
    const std::string base = dir.program();
    ts::WriteFile(base + "\\Datei", "x");
    const struct {
        std::string path;
        bool made;
        std::string folder; // a folder that is there afterwards
    } cases[] = {
        {base + "\\a\\b\\c\\file.txt", true, base + "\\a\\b\\c"},
        {base + "\\a\\b\\c\\file.txt", true, base + "\\a\\b\\c"}, // already there
        {base + "\\d\\\\e\\", true, base + "\\d\\e"},             // a doubled separator
        {base + "\\f\\nur-der-Name", true, base + "\\f"},         // the last part is a name
        {base + "\\Datei\\g\\h.txt", false, ""},                  // a file in the way
        {"ohne-Ordner.txt", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(win::MakeSureDirectoryPathExists(c.path.c_str()) != 0, c.made);
        if (!c.folder.empty()) {
            EXPECT_TRUE(IsFolder(c.folder));
        }
    }
    EXPECT_FALSE(IsFolder(base + "\\f\\nur-der-Name"));
}

// A folder held open for extraction cannot be renamed away meanwhile, so the path
// below it still leads where it was opened. Where the system lets a held folder be
// renamed (Wine keeps no such rule), there is nothing to check.
TEST(WindowsFolders, AHeldFolderStaysWhereItIs) {
    ts::TempDir dir;
    host::Folder base = host::OpenFolder(dir.program());
    host::Folder held;
    ASSERT_EQ(host::OpenSubfolder(base, "a", held), host::FolderResult::Ok);
    const std::string from = dir.program() + "\\a", to = dir.program() + "\\b";
    if (::MoveFileA(from.c_str(), to.c_str())) {
        ::MoveFileA(to.c_str(), from.c_str());
        GTEST_SKIP() << "held folders can be renamed here";
    }
    EXPECT_TRUE(IsFolder(from));
    held.handle.reset();
    EXPECT_TRUE(::MoveFileA(from.c_str(), to.c_str()));
}

// A link to a folder is in the way: following it could leave the base. Where links cannot
// be made, or do not read back as links (Wine's), there is nothing to check.
TEST(WindowsFolders, ALinkToAFolderIsInTheWay) {
    ts::TempDir dir;
    const std::string base = dir.program() + "\\";
    ASSERT_TRUE(::CreateDirectoryA((base + "a").c_str(), nullptr));
    const std::string link = base + "Verweis";
    bool made =
        ::CreateSymbolicLinkA(link.c_str(), (base + "a").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    DWORD attributes = made ? ::GetFileAttributesA(link.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (made) ::RemoveDirectoryA(link.c_str());
        GTEST_SKIP() << "no symbolic links to folders here";
    }
    host::Folder folder = host::OpenFolder(base), through;
    EXPECT_EQ(host::OpenSubfolder(folder, "Verweis", through), host::FolderResult::LinkInTheWay);
    EXPECT_FALSE(through);
    ::RemoveDirectoryA(link.c_str());
}

TEST(WindowsFolders, TargetsAreTold) {
    ts::TempDir dir;
    const std::string base = dir.program() + "\\";
    ts::WriteFile(base + "plain", "x");
    ts::WriteFile(base + "hidden", "x");
    ASSERT_TRUE(::SetFileAttributesA((base + "hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ts::WriteFile(base + "read-only", "x");
    ASSERT_TRUE(::SetFileAttributesA((base + "read-only").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(::CreateDirectoryA((base + "folder").c_str(), nullptr));
    const std::pair<std::string, host::TargetKind> cases[] = {
        {"missing", host::TargetKind::Missing},
        {"missing-folder\\x", host::TargetKind::Missing},
        {"plain", host::TargetKind::Replaceable},
        {"hidden", host::TargetKind::Replaceable},
        {"read-only", host::TargetKind::ReadOnlyFile},
        {"folder", host::TargetKind::Other},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(host::InspectTarget(base + name), kind) << name;
    ::SetFileAttributesA((base + "read-only").c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
