// Open folders on either host: sub-folders opened one name at a time and never through a
// link, files made, given attributes and named inside an open folder, and the names each
// host can hold.
#include "platform/folders.h"
#include "platform/pending_file.h"
#include "platform/win.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace ts = testing_support;
namespace fs = std::filesystem;

#ifdef _WIN32
// At 420 this decides whether the Windows-only names must be refused (Windows) or accepted
// (elsewhere).
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(OpenFolders, SubfoldersAreMadeOrOpenedAndNothingElse) {
    ts::TempDir dir;
    ts::WriteFile(dir.host("Datei"), "x");
    host::Folder base = host::OpenFolder(dir.program());
    ASSERT_TRUE(base);
    // A folder's program path always ends with a backslash, so names can be appended to it
    // directly.
    EXPECT_EQ(base.path, dir.program() + "\\");

    host::Folder a, again, b;
    ASSERT_EQ(host::OpenSubfolder(base, "a", a), host::FolderResult::Ok);
    EXPECT_EQ(a.path, dir.program("a") + "\\");
    // An existing sub-folder opens again with Ok, not a failure.
    EXPECT_EQ(host::OpenSubfolder(base, "a", again), host::FolderResult::Ok); // already there
    ASSERT_EQ(host::OpenSubfolder(a, "b", b), host::FolderResult::Ok);
    EXPECT_TRUE(fs::is_directory(dir.host("a/b")));

    host::Folder none;
    // A file in the way is not a folder, and the out-parameter stays empty.
    EXPECT_EQ(host::OpenSubfolder(base, "Datei", none), host::FolderResult::Failed);
    EXPECT_FALSE(none);
    // ".." is refused, so OpenSubfolder cannot climb out of the folder it was given.
    EXPECT_EQ(host::OpenSubfolder(base, "..", none), host::FolderResult::Failed);
    EXPECT_FALSE(host::OpenFolder(dir.program("fehlt")));
    EXPECT_FALSE(host::OpenFolder(dir.program("Datei")));
}

TEST(OpenFolders, AFileIsMadeAndNamedInsideTheFolderWithItsAttributes) {
    ts::TempDir dir;
    host::Folder base = host::OpenFolder(dir.program());
    host::Folder sub;
    ASSERT_EQ(host::OpenSubfolder(base, "sub", sub), host::FolderResult::Ok);
    ts::WriteFile(dir.host("sub/alt.txt"), "old");
    struct Case {
        const char* name;
        win::DWORD attributes;
        bool readOnly;
    } cases[] = {
        {"neu.txt", win::FILE_ATTRIBUTE_ARCHIVE, false},
        {"alt.txt", win::FILE_ATTRIBUTE_ARCHIVE, false}, // replaced
        {"schreibgeschuetzt.txt", win::FILE_ATTRIBUTE_READONLY, true},
        {"unix-0444.txt", (0100444u << 16) | win::FILE_ATTRIBUTE_ARCHIVE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::PendingFile pending;
        ASSERT_TRUE(host::CreatePendingFileIn(sub, pending));
        win::DWORD written = 0;
        ASSERT_TRUE(win::WriteFile(pending.handle.get(), "bytes", 5, &written));
        // Before placing, only alt.txt exists and is Replaceable. Every other name is still
        // Missing.
        EXPECT_EQ(host::InspectTargetIn(sub, c.name), std::string(c.name) == "alt.txt"
                                                          ? host::TargetKind::Replaceable
                                                          : host::TargetKind::Missing);
        // Attributes go onto the pending file before it gets its name, so the final name never
        // shows with other attributes.
        ASSERT_TRUE(host::SetAttributesOf(pending, c.attributes, c.name));
        ASSERT_TRUE(host::PlacePendingFileIn(pending, sub, c.name));
        EXPECT_EQ(ts::ReadFile(dir.host(std::string("sub/") + c.name)), "bytes");
        win::DWORD attributes =
            win::GetFileAttributesA(dir.program(std::string("sub/") + c.name).c_str());
        EXPECT_EQ((attributes & win::FILE_ATTRIBUTE_READONLY) != 0, c.readOnly);
        EXPECT_EQ(attributes & win::FILE_ATTRIBUTE_HIDDEN, 0u);
        // Once a file is read-only, the same inspection reports ReadOnlyFile instead of
        // Replaceable.
        EXPECT_EQ(host::InspectTargetIn(sub, c.name),
                  c.readOnly ? host::TargetKind::ReadOnlyFile : host::TargetKind::Replaceable);
    }
    // A read-only file stays; the pending file goes and leaves nothing behind.
    host::PendingFile pending;
    ASSERT_TRUE(host::CreatePendingFileIn(sub, pending));
    // A pending file cannot replace a read-only one.
    EXPECT_FALSE(host::PlacePendingFileIn(pending, sub, "schreibgeschuetzt.txt"));
    EXPECT_EQ(ts::ReadFile(dir.host("sub/schreibgeschuetzt.txt")), "bytes");
    std::size_t count = 0;
    for (const auto& e : fs::directory_iterator(dir.host("sub"))) {
        (void)e;
        ++count;
    }
    // The four names are neu.txt, alt.txt, schreibgeschuetzt.txt and unix-0444.txt. A fifth entry
    // would be the pending file left behind.
    EXPECT_EQ(count, 4u);
}

TEST(OpenFolders, NamesAreTheHostsOwn) {
    const std::string everywhere[] = {"a", "Grüße.txt", "x.y.z", ".versteckt", "a b"};
    for (const std::string& name : everywhere)
        EXPECT_TRUE(host::UsableName(name)) << name;
    for (const char* name : {"", ".", ".."})
        EXPECT_FALSE(host::UsableName(name)) << name;
    // Windows reads these as streams, devices or another name.
    const std::string windowsOnly[] = {"a:b",  "CON",  "nul.txt", "Com1", "LPT9.log",
                                       "aux ", "x.",   "...",     "x ",   "a<b",
                                       "a|b",  "a\"b", "a?",      "a*",   "tab\tname"};
    for (const std::string& name : windowsOnly)
        EXPECT_EQ(host::UsableName(name), !kWindows) << name;
    // These names only start like reserved device names, and they are usable even on Windows.
    EXPECT_TRUE(host::UsableName("CONSOLE"));
    EXPECT_TRUE(host::UsableName("COM10"));
}

} // namespace
