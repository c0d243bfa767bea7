// The unpack workflow with archives made by the zip tools of the Linux system: packing a
// folder with a password writes the folder's entry first, unencrypted, and the files
// encrypted after it.
#include "../workflow_fixture.h"

namespace workflow_test {
namespace {

class UnpackWorkflowOnLinux : public WorkflowTest {};

TEST_F(UnpackWorkflowOnLinux, AFolderPackedWithAPasswordAsksOnceAndExtractsEverything) {
    const struct {
        const char* tool;
        const char* command; // run in the temporary folder, writes <tool>.zip
    } cases[] = {
        {"zip", "zip -q -r -P Geheim zip.zip Ordner"},
        {"7zz", "7zz a -bso0 -bsp0 -tzip -pGeheim 7zz.zip Ordner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        SetUp();
        const std::string archive = std::string(c.tool) + ".zip";
        const std::string folder = std::string("ziel-") + c.tool;
        MakeFolder("Ordner/Unterordner");
        Put("Ordner/Notizen.txt", "Notizen");
        Put("Ordner/Unterordner/Anton.txt", std::string(150000, 'a'));
        MakeFolder(folder);
        ASSERT_EQ(testing_support::Run("cd '" + Host("") + "' && " + c.command), 0);
        auto entries = EntriesOf(Host(archive));
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().flags & 1, 0u); // the folder comes first, unencrypted

        ScriptUnpack(Program(archive), Program(folder));
        ScriptPassword("Geheim", "Geheim");
        ui::RunMainLoop();
        ASSERT_NE(hl::Window(ui::PasswordDialog), nullptr);
        EXPECT_EQ(hl::Window(ui::PasswordDialog)->timesOpened, 1);
        EXPECT_EQ(ReadFile(Host(folder + "/Ordner/Notizen.txt")), "Notizen");
        EXPECT_EQ(ReadFile(Host(folder + "/Ordner/Unterordner/Anton.txt")),
                  std::string(150000, 'a'));
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(hl::Beeps(), 1);
    }
}

} // namespace
} // namespace workflow_test
