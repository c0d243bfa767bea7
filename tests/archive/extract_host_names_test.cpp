// Entry names that one host cannot hold as names of their own. On Windows a name with a
// colon is a stream of another file, a device name opens the device, and trailing dots and
// blanks are dropped, so the file would land elsewhere: such entries are refused and
// counted, and nothing appears outside the destination. Linux holds them all as they are.
#include "archive/engine.h"
#include "support/test_support.h"
#include "support/zip_bytes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Every path below `root`, relative with "/".
std::set<std::string> Listing(const std::string& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.insert(fs::relative(e.path(), root).generic_string());
    return out;
}

TEST(HostNames, NamesWindowsCannotHoldAreRefusedThereAndKeptElsewhere) {
    const std::vector<std::string> hostOnly = {
        "...", ".. ", "Notiz.txt:versteckt", "CON",           "NUL.txt",  "com1", "aux .log",
        "x.",  "x ",  "ab/CON/c.txt",        "ordner./d.txt", "e<f>.txt",
    };
    std::vector<zip_bytes::Entry> entries = {{.name = "gut.txt", .data = "gut"}};
    for (const std::string& name : hostOnly)
        entries.push_back({.name = name, .data = "x"});
    // A second letter ":" reads as a drive on every host.
    entries.push_back({.name = "a:b", .data = "x"});
    entries.push_back({.name = "auch-gut.txt", .data = "auch"});

    TempDir tmp;
    fs::create_directories(tmp.host("out"));
    WriteFile(tmp.host("a.zip"), zip_bytes::Build(entries));
    const std::set<std::string> before = Listing(tmp.host());
    archive::ExtractReport report = archive::Extract(tmp.program("a.zip"), tmp.program("out"), {});

    EXPECT_EQ(ReadFile(tmp.host("out/gut.txt")), "gut");
    EXPECT_EQ(ReadFile(tmp.host("out/auch-gut.txt")), "auch");
    const int refused = int(hostOnly.size());
    EXPECT_EQ(report.unsafeName, kWindows ? refused + 1 : 1);
    EXPECT_EQ(report.extracted, kWindows ? 2 : 2 + refused);
    EXPECT_EQ(report.cannotCreate, 0);
    // Nothing beside the destination changed.
    std::set<std::string> after;
    for (const std::string& path : Listing(tmp.host()))
        if (path != "out" && path.rfind("out/", 0) != 0) after.insert(path);
    std::set<std::string> expected;
    for (const std::string& path : before)
        if (path != "out") expected.insert(path);
    EXPECT_EQ(after, expected);
    if (kWindows) {
        EXPECT_EQ(Listing(tmp.host("out")), (std::set<std::string>{"gut.txt", "auch-gut.txt"}));
    }
}

// An archive that holds a name twice (zip tools write such archives when asked to add a
// file again) gives the first file; the second is skipped and named, never written over
// it. On Windows a name in another letter case leads to the same file.
TEST(HostNames, ARepeatedNameNeverReplacesTheFirstFile) {
    TempDir tmp;
    WriteFile(tmp.host("a.zip"), zip_bytes::Build({{.name = "docs/index.html", .data = "eins"},
                                                   {.name = "docs/index.html", .data = "zwei"},
                                                   {.name = "Docs/INDEX.html", .data = "drei"},
                                                   {.name = "b.txt", .data = "b"}}));
    archive::ExtractReport report = archive::Extract(tmp.program("a.zip"), tmp.program("out"), {});
    EXPECT_EQ(ReadFile(tmp.host("out/docs/index.html")), "eins");
    EXPECT_EQ(ReadFile(tmp.host("out/b.txt")), "b");
    std::vector<std::string> repeated = {"docs\\index.html"};
    if (kWindows) repeated.push_back("Docs\\INDEX.html");
    EXPECT_EQ(report.repeatedNames, repeated);
    EXPECT_EQ(report.extracted, kWindows ? 2 : 3);
    if (!kWindows) {
        EXPECT_EQ(ReadFile(tmp.host("out/Docs/INDEX.html")), "drei");
    }
    // A second extraction into the same folder replaces what the first one wrote.
    WriteFile(tmp.host("b.zip"), zip_bytes::Build({{.name = "b.txt", .data = "neu"}}));
    report = archive::Extract(tmp.program("b.zip"), tmp.program("out"), {});
    EXPECT_EQ(report.extracted, 1);
    EXPECT_EQ(ReadFile(tmp.host("out/b.txt")), "neu");
}

} // namespace
