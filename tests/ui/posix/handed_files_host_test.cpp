// A dropped folder tree with links on the Linux host: links are not followed and not
// stored, and the pack names them among what it did not take.
#include "../workflow_fixture.h"
#include "platform/text.h"
#include "ui/texts.h"

#include <unistd.h>

namespace workflow_test {
namespace {

class HandedFilesOnLinux : public WorkflowTest {};

TEST_F(HandedFilesOnLinux, LinksInADroppedFolderAreNamedNotFollowed) {
    MakeFolder("Fotos/Nur Link");
    MakeFolder("draussen");
    Put("Fotos/Strand.jpg", "Strand");
    Put("draussen/geheim.txt", "geheim");
    ASSERT_EQ(symlink(Host("draussen").c_str(), Host("Fotos/Ordnerlink").c_str()), 0);
    ASSERT_EQ(
        symlink(Host("draussen/geheim.txt").c_str(), Host("Fotos/Nur Link/Dateilink").c_str()), 0);
    hl::Drop(ui::MainWindow, {Program("Fotos")});
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    // The folder that holds only a link comes back empty.
    EXPECT_EQ(NamesOf(Host("out.zip")),
              (std::vector<std::string>{"Fotos/Nur Link/", "Fotos/Strand.jpg"}));
    EXPECT_EQ(Maximum(ui::TotalProgressBar), 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, std::string("Error, 2") + ui::texts::FilesNotPacked + "\n" +
                                      text::ShownPath(Program("Fotos/Nur Link/Dateilink")) + "\n" +
                                      text::ShownPath(Program("Fotos/Ordnerlink")));
    EXPECT_EQ(hl::Beeps(), 0);
}

} // namespace
} // namespace workflow_test
