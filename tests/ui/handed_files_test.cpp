// Files and folders handed to the window from outside: dropped on it (a scripted drop of
// the headless toolkit) and named at start ("open with").
#include "workflow_fixture.h"

#include "platform/text.h"
#include "support/zip_bytes.h"
#include "ui/handed_files.h"
#include "ui/texts.h"
#include "ui/unpack.h"

#include <algorithm>

namespace workflow_test {
namespace {

class HandedFiles : public WorkflowTest {
  protected:
    // A folder tree: sub-folders, an empty folder, and two files of one name in different
    // sub-folders. Returns the program path of "Fotos".
    std::string MakeTree() {
        MakeFolder("Fotos/2024");
        MakeFolder("Fotos/2023");
        MakeFolder("Fotos/Leer");
        Put("Fotos/2024/Strand.jpg", "Strand 2024");
        Put("Fotos/2023/Strand.jpg", "Strand 2023");
        Put("Fotos/Notiz.txt", "Notiz");
        return Program("Fotos");
    }
    std::string MakeArchive(const std::string& relative) {
        WriteFile(Host(relative), zip_bytes::Build({{.name = "a.txt", .data = "a"}}));
        return Program(relative);
    }
    std::string Shown(const std::string& relative) const {
        return text::ShownPath(Program(relative));
    }
    static void ShowUnpackPage() { hl::SelectTab(ui::TabPanel, ui::UnpackPage); }
};

TEST_F(HandedFiles, TheMainWindowTakesDrops) {
    EXPECT_TRUE(hl::Window(ui::MainWindow)->acceptsDrops);
}

// Dropped files and a dropped folder join the selection as chosen files do, each once; the
// field shows a folder by its name with a final separator. The pack takes the folder with
// everything below it, named from the folder on; the empty folder is a folder entry, and
// the total counts files only.
TEST_F(HandedFiles, FilesAndAFolderDroppedOnPackenArePackedWithTheTree) {
    const std::string fotos = MakeTree();
    const std::string brief = Put("Brief.txt", "Brief");
    hl::Drop(ui::MainWindow, {brief, fotos});
    hl::Drop(ui::MainWindow, {brief});
    ScriptFormatAndOutput(Program("out.zip"));
    ui::RunMainLoop();
    EXPECT_EQ(ui::Ui().selectedFiles, (std::vector<std::string>{brief, fotos + "\\"}));
    EXPECT_EQ(Text(ui::SourceField), "Brief.txt; Fotos\\");
    EXPECT_TRUE(Messages().empty());

    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    EXPECT_EQ(
        NamesOf(Host("out.zip")),
        (std::vector<std::string>{"Brief.txt", "Fotos/2023/Strand.jpg", "Fotos/2024/Strand.jpg",
                                  "Fotos/Leer/", "Fotos/Notiz.txt"}));
    EXPECT_EQ(Maximum(ui::TotalProgressBar), 4);
    EXPECT_EQ(hl::Beeps(), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(HandedFiles, OneDroppedFolderIsShownByItsPath) {
    const std::string fotos = MakeTree();
    hl::Drop(ui::MainWindow, {fotos});
    ui::RunMainLoop();
    EXPECT_EQ(Text(ui::SourceField), fotos + "\\");
}

// On "Entpacken" one archive fills the archive field and proposes the folder beside it,
// numbered when that name is taken.
TEST_F(HandedFiles, AnArchiveDroppedOnEntpackenFillsTheFields) {
    const std::string archive = MakeArchive("Sicherung.zip");
    ShowUnpackPage();
    hl::Drop(ui::MainWindow, {archive});
    ui::RunMainLoop();
    EXPECT_EQ(Text(ui::UnpackArchiveField), archive);
    EXPECT_EQ(Text(ui::DestinationField), Program("Sicherung") + "\\");
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(ui::Ui().selectedFiles.empty());

    MakeFolder("Sicherung");
    Put("Sicherung (2)", "a file takes the name too");
    EXPECT_EQ(ui::ProposedDestination(archive), Program("Sicherung (3)") + "\\");

    // "Entpacken" takes the fields as they are.
    hl::Click(ui::UnpackButton);
    ui::RunMainLoop();
    EXPECT_EQ(ReadFile(Host("Sicherung/a.txt")), "a");
}

TEST_F(HandedFiles, EntpackenRefusesWhatIsNotOneArchive) {
    const std::string archive = MakeArchive("a.zip");
    const std::string other = MakeArchive("b.zip");
    const std::string fotos = MakeTree();
    const std::string fake = Put("kaputt.zip", "kein Archiv");
    const std::string letter = Put("Brief.txt", "Brief");
    const struct {
        std::vector<std::string> dropped;
        std::string message;
    } cases[] = {
        {{archive, other}, ui::texts::DropOneArchive},
        {{fotos}, ui::texts::DropFolderRefused},
        {{fake}, std::string(ui::texts::DropNotAnArchive) + "\n" + Shown("kaputt.zip")},
        {{letter}, std::string(ui::texts::DropNotAnArchive) + "\n" + Shown("Brief.txt")},
    };
    for (const auto& c : cases) {
        hl::Reset();
        ui::Ui() = ui::UiState{};
        ui::BuildMainWindow();
        ShowUnpackPage();
        hl::Drop(ui::MainWindow, c.dropped);
        ui::RunMainLoop();
        ASSERT_EQ(Messages().size(), 1u) << c.message;
        EXPECT_EQ(Messages()[0].caption, "Zelvanto");
        EXPECT_EQ(Messages()[0].text, c.message);
        EXPECT_EQ(Messages()[0].text.rfind("Error, ", 0), 0u);
        EXPECT_EQ(Text(ui::UnpackArchiveField), "");
        EXPECT_EQ(Text(ui::DestinationField), "");
        EXPECT_TRUE(ui::Ui().selectedFiles.empty());
    }
}

// A dropped name the program has no form for is told with the choosers' refusal, never
// silently left out; what can be taken is taken.
TEST_F(HandedFiles, ADroppedNameWithoutAProgramFormIsTold) {
    const std::string letter = Put("Brief.txt", "Brief");
    const std::string refusal = std::string(ui::texts::UnnamableBefore) + "/tmp/Schneemann ?.txt" +
                                ui::texts::UnnamableAfter;
    hl::Drop(ui::MainWindow, {letter}, When::Waiting, {"/tmp/Schneemann ?.txt"});
    ui::RunMainLoop();
    EXPECT_EQ(ui::Ui().selectedFiles, std::vector<std::string>{letter});
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, refusal);

    ShowUnpackPage();
    hl::Drop(ui::MainWindow, {}, When::Waiting, {"/tmp/Schneemann ?.zip"});
    ui::RunMainLoop();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1].text, std::string(ui::texts::UnnamableBefore) +
                                      "/tmp/Schneemann ?.zip" + ui::texts::UnnamableAfter);
    EXPECT_EQ(Text(ui::UnpackArchiveField), "");
}

// A drop while a pack runs is lost like every other event of that time: the pack takes
// what was chosen before it, and the selection stays as the pack left it.
TEST_F(HandedFiles, NothingIsTakenWhileAPackRuns) {
    const std::string a = Put("a.bin", std::string(300000, 'a'));
    const std::string late = Put("spaet.txt", "spaet");
    const std::string archive = MakeArchive("x.zip");
    hl::Drop(ui::MainWindow, {a});
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PackButton);
    hl::Drop(ui::MainWindow, {late}, When::Busy);
    hl::SelectTab(ui::TabPanel, ui::UnpackPage, When::Busy);
    hl::Drop(ui::MainWindow, {archive}, When::Busy);
    ui::RunMainLoop();
    EXPECT_EQ(hl::PendingActions(When::Busy), 0u);
    EXPECT_EQ(NamesOf(Host("out.zip")), (std::vector<std::string>{"a.bin"}));
    EXPECT_TRUE(ui::Ui().selectedFiles.empty());
    EXPECT_EQ(Text(ui::SourceField), "");
    EXPECT_EQ(Text(ui::UnpackArchiveField), "");
    EXPECT_TRUE(Messages().empty());
}

// Named at start: one archive opens "Entpacken" with both fields filled; anything else is
// taken on "Packen"; a path where nothing is gets one message and the rest is taken.
TEST_F(HandedFiles, FilesNamedAtStart) {
    const std::string archive = MakeArchive("Sicherung.zip");
    ui::OpenNamedFiles({archive});
    EXPECT_EQ(hl::Control(ui::TabPanel)->selected, ui::UnpackPage);
    EXPECT_EQ(Text(ui::UnpackArchiveField), archive);
    EXPECT_EQ(Text(ui::DestinationField), Program("Sicherung") + "\\");
    EXPECT_TRUE(Messages().empty());

    hl::Reset();
    ui::Ui() = ui::UiState{};
    ui::BuildMainWindow();
    const std::string fotos = MakeTree();
    const std::string fake = Put("kaputt.zip", "kein Archiv");
    ui::OpenNamedFiles({fotos, Program("fehlt.txt"), fake, Program("weg.zip")});
    EXPECT_EQ(hl::Control(ui::TabPanel)->selected, ui::PackPage);
    EXPECT_EQ(ui::Ui().selectedFiles, (std::vector<std::string>{fotos + "\\", fake}));
    EXPECT_EQ(Text(ui::SourceField), "Fotos\\; kaputt.zip");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Zelvanto");
    EXPECT_EQ(Messages()[0].text, std::string(ui::texts::FilesMissing) + "\n" + Shown("fehlt.txt") +
                                      "\n" + Shown("weg.zip"));

    // One file that is not an archive is taken for packing.
    hl::Reset();
    ui::Ui() = ui::UiState{};
    ui::BuildMainWindow();
    ui::OpenNamedFiles({fake});
    EXPECT_EQ(hl::Control(ui::TabPanel)->selected, ui::PackPage);
    EXPECT_EQ(ui::Ui().selectedFiles, std::vector<std::string>{fake});
    EXPECT_TRUE(Messages().empty());
}

// An archive that repeats a name: the unpack says which entries were skipped and that the
// first file stays.
TEST_F(HandedFiles, TheUnpackNamesRepeatedEntries) {
    WriteFile(Host("doppelt.zip"), zip_bytes::Build({{.name = "docs/a.txt", .data = "eins"},
                                                     {.name = "docs/a.txt", .data = "zwei"},
                                                     {.name = "b.txt", .data = "b"}}));
    ShowUnpackPage();
    hl::Drop(ui::MainWindow, {Program("doppelt.zip")});
    hl::Click(ui::UnpackButton);
    ui::RunMainLoop();
    EXPECT_EQ(ReadFile(Host("doppelt/docs/a.txt")), "eins");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, std::string("Error, 1") + ui::texts::OneEntryNotWritten + "\n\n" +
                                      ui::texts::ReasonHeading + "\n" +
                                      ui::texts::ReasonRepeatedName + "1\n    " +
                                      text::ShownPath("docs\\a.txt"));
    EXPECT_EQ(hl::Beeps(), 0);
}

} // namespace
} // namespace workflow_test
