// The pack workflow on the Linux host: a peer's reading of an empty archive, a full disk
// (a file size limit) and a FIFO among the sources.
#include "../workflow_fixture.h"
#include "support/file_limit.h"
#include "ui/pack.h"
#include "ui/texts.h"

#include <random>
#include <set>
#include <sys/stat.h>

namespace workflow_test {
namespace {

class PackWorkflowOnLinux : public WorkflowTest {};

TEST_F(PackWorkflowOnLinux, NoFilesGiveAnArchiveWithoutEntries) {
    ScriptFormatAndOutput(Program("leer.zip"));
    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    // minizip refuses to open an archive without entries; a peer reads it as one.
    EXPECT_EQ(testing_support::Run("python3 -c 'import sys, zipfile; "
                                   "sys.exit(len(zipfile.ZipFile(sys.argv[1]).namelist()))' '" +
                                   Host("leer.zip") + "'"),
              0);
    EXPECT_EQ(Maximum(ui::TotalProgressBar), 0);
    EXPECT_EQ(hl::Beeps(), 1);
}

// Sound behaviour: a disk that fills up during the pack is told instead of the beep; the
// file of that name keeps what it had, and nothing else is left in its folder.
TEST_F(PackWorkflowOnLinux, AnArchiveThatCouldNotBeWrittenIsReportedAndTheOldOneStays) {
    std::string out = Put("out.zip", "altes Archiv");
    std::mt19937 random(3);
    std::string noise(300000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    hl::AnswerChooser({Put("a.bin", noise), Put("b.txt", "zwei")});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(out);
    hl::Click(ui::PackButton);
    const auto before = Listing();
    {
        testing_support::FileSizeLimit fullDisk(50000);
        ui::RunMainLoop();
    }
    EXPECT_EQ(hl::Beeps(), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Zelvanto");
    EXPECT_EQ(Messages()[0].text, ui::texts::ArchiveNotWritten);
    EXPECT_EQ(Messages()[0].text.rfind("Error, das Archiv konnte nicht vollständig geschrieben "
                                       "werden",
                                       0),
              0u);
    EXPECT_EQ(ReadFile(Host("out.zip")), "altes Archiv");
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(Position(ui::TotalProgressBar), 0);
    EXPECT_EQ(Position(ui::FileProgressBar), 0);
}

// A FIFO would block the pack until something writes to it: it is refused at once and
// named with the files that were not packed.
TEST_F(PackWorkflowOnLinux, AFifoChosenAsASourceIsRefusedAndNamed) {
    ASSERT_EQ(mkfifo(Host("warteschlange").c_str(), 0644), 0);
    hl::AnswerChooser({Program("warteschlange"), Put("a.txt", "eins")});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PackButton);
    {
        testing_support::BlockingGuard bounded(60); // a pack that blocks ends this program
        ui::RunMainLoop();
    }
    EXPECT_EQ(hl::Beeps(), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text.rfind("Error, 1 Datei wurde nicht ins Archiv aufgenommen:\n", 0),
              0u);
    EXPECT_NE(Messages()[0].text.find("warteschlange"), std::string::npos);
    EXPECT_EQ(NamesOf(Host("out.zip")), std::vector<std::string>{"a.txt"});
}

} // namespace
} // namespace workflow_test
