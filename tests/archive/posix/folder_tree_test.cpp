// A folder tree packed as the window packs a dropped folder: every peer reads the same
// relative names, the empty folder included, and the engine unpacks it back into the same
// tree. Links below the folder are not stored.
#include "archive/engine.h"
#include "archive/pack_items.h"
#include "platform/text.h"
#include "support/engine_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing_support::EngineTest;
using testing_support::ReadFile;
using testing_support::WriteFile;

class FolderTree : public EngineTest {
  protected:
    std::string Host(const std::string& relative) const { return tmp.host(relative); }
    // The names a peer lists (one a line in the file it writes), as a set.
    std::set<std::string> Listed(const std::string& command) {
        const std::string out = Host("listing.txt");
        EXPECT_EQ(testing_support::Run(command + " > '" + out + "'"), 0) << command;
        std::set<std::string> names;
        std::istringstream lines(ReadFile(out));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) names.insert(line);
        return names;
    }
    // Every file and folder below `root`, relative, folders with a final "/", each file's
    // bytes after a tab.
    static std::set<std::string> Tree(const fs::path& root) {
        std::set<std::string> seen;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            std::string name = fs::relative(e.path(), root).string();
            if (e.is_symlink()) continue;
            if (e.is_directory())
                seen.insert(name + "/");
            else
                seen.insert(name + "\t" + ReadFile(e.path().string()));
        }
        return seen;
    }
};

TEST_F(FolderTree, PeersReadTheRelativeNamesAndTheEngineUnpacksTheSameTree) {
    for (const char* folder : {"src/Fotos/2024", "src/Fotos/2023", "src/Fotos/Leer",
                               "src/Fotos/Gr\xC3\xBC\xC3\x9F"
                               "e",
                               "draussen"})
        fs::create_directories(Host(folder));
    WriteFile(Host("src/Fotos/2024/Strand.jpg"), "Strand 2024");
    WriteFile(Host("src/Fotos/2023/Strand.jpg"), std::string(150000, 'x'));
    WriteFile(Host("src/Fotos/Gr\xC3\xBC\xC3\x9F"
                   "e/Caf\xC3\xA9.txt"),
              "Kaffee");
    WriteFile(Host("draussen/geheim.txt"), "geheim");
    ASSERT_EQ(symlink(Host("draussen").c_str(), Host("src/Fotos/Link").c_str()), 0);

    const archive::PackPlan plan = archive::PlanPack({Program("src/Fotos")});
    EXPECT_EQ(plan.files, 3);
    EXPECT_EQ(plan.skipped, std::vector<std::string>{Program("src/Fotos/Link")});
    archive::ZipWriter writer;
    ASSERT_EQ(writer.Create(Program("tree.zip"), {}), archive::WriteOutcome::Ok);
    for (const auto& item : plan.items)
        EXPECT_EQ(item.folder ? writer.AddFolder(item.path, item.entryName)
                              : writer.AddFileAs(item.path, item.entryName),
                  archive::WriteOutcome::Ok)
            << item.entryName;
    ASSERT_EQ(writer.Finish(), archive::WriteOutcome::Ok);

    const std::string zip = "'" + Host("tree.zip") + "'";
    const std::set<std::string> expected = {"Fotos/2023/Strand.jpg", "Fotos/2024/Strand.jpg",
                                            "Fotos/Gr\xC3\xBC\xC3\x9F"
                                            "e/Caf\xC3\xA9.txt",
                                            "Fotos/Leer/"};
    EXPECT_EQ(Listed("python3 -c 'import sys, zipfile; print(\"\\n\".join("
                     "zipfile.ZipFile(sys.argv[1]).namelist()))' " +
                     zip),
              expected);
    EXPECT_EQ(Listed("bsdtar -tf " + zip), expected);
    // unzip and 7-Zip list folders without the final "/" in these forms.
    std::set<std::string> withoutSlash;
    for (auto name : expected) {
        if (name.back() == '/') name.pop_back();
        withoutSlash.insert(name);
    }
    EXPECT_EQ(Listed("unzip -Z1 " + zip + " | sed 's:/$::'"), withoutSlash);
    EXPECT_EQ(Listed("7zz l -slt -ba " + zip + " | sed -n 's/^Path = //p'"), withoutSlash);
    EXPECT_EQ(Listed("7zz l -slt -ba " + zip +
                     " | awk '/^Path = /{p=substr($0,8)} /^Folder = [+]/{print p}'"),
              (std::set<std::string>{"Fotos/Leer"}));
    // Every peer tests it whole.
    EXPECT_EQ(testing_support::Run("unzip -tq " + zip + " > /dev/null"), 0);
    EXPECT_EQ(testing_support::Run("7zz t " + zip + " > /dev/null"), 0);

    // Back through the engine: the same tree, without the link.
    archive::ExtractReport report = archive::Extract(Program("tree.zip"), Program("out"), {});
    EXPECT_EQ(report.extracted, 3);
    fs::remove(Host("src/Fotos/Link"));
    EXPECT_EQ(Tree(Host("out/Fotos")), Tree(Host("src/Fotos")));
    // And through Python's extraction.
    ASSERT_EQ(testing_support::Run("python3 -c 'import sys, zipfile; "
                                   "zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' " +
                                   zip + " '" + Host("py") + "'"),
              0);
    EXPECT_EQ(Tree(Host("py/Fotos")), Tree(Host("src/Fotos")));
}

// Folder entries take their place among the names: a folder entry cannot be added twice,
// and a selected file that is not a folder keeps its file part.
TEST_F(FolderTree, FolderEntriesAndChosenFilesKeepTheNameRules) {
    fs::create_directories(Host("a/Leer"));
    WriteFile(Host("a/b.txt"), "b");
    archive::ZipWriter writer;
    ASSERT_EQ(writer.Create(Program("x.zip"), {}), archive::WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFolder(Program("a/Leer"), "Leer"), archive::WriteOutcome::Ok);
    EXPECT_EQ(writer.AddFolder(Program("a/Leer"), "Leer\\"), archive::WriteOutcome::RepeatedName);
    EXPECT_EQ(writer.AddFolder(Program("a/b.txt"), "b"), archive::WriteOutcome::CannotRead);
    EXPECT_EQ(writer.AddFolder(Program("fehlt"), "fehlt"), archive::WriteOutcome::CannotRead);
    ASSERT_EQ(writer.Finish(), archive::WriteOutcome::Ok);

    const archive::PackPlan plan = archive::PlanPack({Program("a/b.txt"), Program("a/Leer\\")});
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(plan.items[0].entryName, "b.txt");
    EXPECT_TRUE(plan.items[1].folder);
    EXPECT_EQ(plan.items[1].entryName, "Leer");
    EXPECT_EQ(plan.files, 1);
}

} // namespace
