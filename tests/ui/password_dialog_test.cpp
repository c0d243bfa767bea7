// PasswordDialog in both of its runs: what is accepted, what a mismatch does in each run,
// "Abbruch", a close request while it is open, and its focus order.
#include "support/zip_bytes.h"
#include "ui/texts.h"
#include "workflow_fixture.h"

#include <algorithm>

namespace workflow_test {
namespace {

// The same text is expected from a mismatch in the pack run and in the unpack run.
const char kMismatch[] = "Error, die angegebenen Passwörter stimmen nicht überein!";

// Adds helpers for making an encrypted archive to unpack and for checking the password dialog's
// window.
class PasswordDialogTest : public WorkflowTest {
  protected:
    // An archive whose only entry is encrypted with `password`.
    std::string EncryptedArchive(const std::string& password, const std::string& name = "s.zip") {
        // Put writes the built archive bytes into the temporary folder and returns its path;
        // unpacking it with the right password yields ziel/geheim.txt holding "Inhalt".
        return Put(name, zip_bytes::Build(
                             {{.name = "geheim.txt", .data = "Inhalt", .password = password}}));
    }
    // Asks the toolkit whether the dialog is open right now, as opposed to TimesOpened, which
    // counts openings.
    static bool DialogOpen() { return tk::IsWindowOpen(ui::PasswordDialog); }
    static int TimesOpened() {
        const auto* w = hl::Window(ui::PasswordDialog);
        // 0 when the dialog was never created, so the count also covers runs in which it never
        // appeared.
        return w ? w->timesOpened : 0;
    }
};

// Text typed identically into both fields and the passwordSet the engine must end with.
struct AcceptCase {
    const char* name;
    const char* typed;
    int passwordSet;
};
void PrintTo(const AcceptCase& c, std::ostream* os) {
    *os << c.name;
}

class PackRunAccepts : public PasswordDialogTest,
                       public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(PackRunAccepts, AgreeingTextsBecomeTheEnginesPassword) {
    // A password is set beforehand so every case shows the dialog replaces it, including the empty
    // case, which clears it.
    ArchiveSetPassword("vorher");
    hl::Click(ui::PasswordButton);
    ScriptPassword(GetParam().typed, GetParam().typed);
    ui::RunMainLoop();
    EXPECT_EQ(Archive().passwordSet, GetParam().passwordSet);
    EXPECT_EQ(Archive().password, GetParam().typed);
    EXPECT_FALSE(DialogOpen());
    EXPECT_TRUE(Messages().empty());
    const auto* w = hl::Window(ui::PasswordDialog);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title, "Passwort zum Archiv hinzufügen");
    EXPECT_EQ(w->style, tk::StyleCaption);
    // Size, caption style and title of the dialog as the pack run shows it.
    EXPECT_EQ(w->width, 383);
    EXPECT_EQ(w->height, 226);
}

// Both fields empty clear the password, a single blank counts as a password, and non-ASCII letters
// are taken as typed.
INSTANTIATE_TEST_SUITE_P(Texts, PackRunAccepts,
                         ::testing::Values(AcceptCase{"BothEmptyMeanNoPassword", "", 0},
                                           AcceptCase{"ABlankIsAPassword", " ", 1},
                                           AcceptCase{"Umlauts", "Grüße", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the pack run a mismatch keeps the dialog open with both fields emptied and leaves no password
// set.
TEST_F(PasswordDialogTest, AMismatchInThePackRunEmptiesBothFieldsAndKeepsTheDialog) {
    hl::Click(ui::PasswordButton);
    ScriptPassword("geheim", "Geheim"); // letter case matters
    ui::RunMainLoop();                  // the script ends while the dialog waits
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Zelvanto");
    EXPECT_EQ(Messages()[0].text, kMismatch);
    EXPECT_TRUE(DialogOpen());
    EXPECT_EQ(Text(ui::ConfirmField), "");
    EXPECT_EQ(Text(ui::PasswordField), "");
    EXPECT_EQ(Archive().passwordSet, 0);
}

// One message and one opening show the second pair was typed into the same dialog after the
// mismatch, not into a new one.
TEST_F(PasswordDialogTest, AfterAMismatchTheSameDialogTakesANewTry) {
    hl::Click(ui::PasswordButton);
    ScriptPassword("eins", "zwei");
    ScriptPassword("drei", "drei");
    ui::RunMainLoop();
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Archive().password, "drei");
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(TimesOpened(), 1);
}

// The first opening sets "alt"; the second is aborted after "neu" is typed into both fields, so
// both the engine's password and packPassword must still be "alt".
TEST_F(PasswordDialogTest, AbortKeepsThePasswordSetBefore) {
    hl::Click(ui::PasswordButton);
    ScriptPassword("alt", "alt");
    hl::Click(ui::PasswordButton);
    hl::Type(ui::PasswordField, "neu");
    hl::Type(ui::ConfirmField, "neu");
    hl::Click(ui::AbortButton);
    ui::RunMainLoop();
    EXPECT_EQ(Archive().password, "alt");
    EXPECT_EQ(Archive().passwordSet, 1);
    EXPECT_EQ(ui::Ui().packPassword, "alt");
    EXPECT_FALSE(DialogOpen());
    EXPECT_TRUE(Messages().empty());
}

// The dialog's keys and its own close request, in both runs: Enter is "Fertig", Escape and
// the close request are "Abbruch", and the program stays.
TEST_F(PasswordDialogTest, EnterEscapeAndTheDialogsCloseRequest) {
    // int(key) in the trace gives 0 for Enter, 1 for Escape and 2 for Close.
    enum class Key { Enter, Escape, Close };
    for (Key key : {Key::Enter, Key::Escape, Key::Close}) {
        for (bool unpack : {false, true}) {
            SCOPED_TRACE(std::to_string(int(key)) + (unpack ? " unpack run" : " pack run"));
            // The fixture's SetUp is run again for each of the six combinations so that one
            // iteration's state does not carry into the next.
            SetUp();
            MakeFolder("ziel");
            // Removing the file makes its existence afterwards depend only on this iteration's
            // unpack.
            std::filesystem::remove(Host("ziel/geheim.txt"));
            // The unpack run reaches the dialog through the encrypted archive, the pack run
            // through the "Passwort" button.
            if (unpack)
                ScriptUnpack(EncryptedArchive("geheim"), Program("ziel"));
            else
                hl::Click(ui::PasswordButton);
            hl::Type(ui::PasswordField, "geheim");
            hl::Type(ui::ConfirmField, "geheim");
            if (key == Key::Enter) hl::PressEnter(ui::PasswordDialog);
            if (key == Key::Escape) hl::PressEscape(ui::PasswordDialog);
            if (key == Key::Close) hl::RequestClose(ui::PasswordDialog);
            // Runs after the dialog in every case; formatChosen at 1 proves the program kept
            // handling the main window after Enter, Escape or the close request.
            hl::Click(ui::ZipCheckBox); // the program goes on after the dialog
            ui::RunMainLoop();
            EXPECT_FALSE(DialogOpen());
            EXPECT_TRUE(hl::ScriptExhausted());
            EXPECT_EQ(ui::Ui().formatChosen, 1);
            // Only Enter accepts; then the unpack extracts the file or the pack run keeps "geheim"
            // as packPassword, otherwise neither happens.
            const bool accepted = key == Key::Enter;
            if (unpack)
                EXPECT_EQ(Exists(Host("ziel/geheim.txt")), accepted);
            else
                EXPECT_EQ(ui::Ui().packPassword, accepted ? "geheim" : "");
            EXPECT_TRUE(Messages().empty());
            // Modal to the main window, with the focus in the upper field.
            const auto* w = hl::Window(ui::PasswordDialog);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->owner, ui::MainWindow);
            // Enter goes to the default button and Escape to the cancel button, which is how the
            // keys map to "Fertig" and "Abbruch".
            EXPECT_EQ(w->defaultButton, ui::DoneButton);
            EXPECT_EQ(w->cancelButton, ui::AbortButton);
        }
    }
}

TEST_F(PasswordDialogTest, TheFocusStartsInTheUpperField) {
    hl::Click(ui::PasswordButton);
    ui::RunMainLoop(); // the script ends while the dialog waits
    // Checked with the dialog still waiting, so the focus is the dialog's own starting focus.
    EXPECT_EQ(hl::FocusedControl(), ui::PasswordField);
}

// Clicks on the main window while the dialog waits do not reach their handlers: no archive is
// written and formatChosen keeps its value, so the checkbox handler did not run.
TEST_F(PasswordDialogTest, MainWindowControlsAreDroppedWhileTheDialogWaits) {
    hl::AnswerChooser({Put("a.txt", "eins")});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PasswordButton);
    hl::Click(ui::PackButton);  // dropped
    hl::Click(ui::ZipCheckBox); // performed on screen, but its handler does not run
    hl::Click(ui::AbortButton);
    ui::RunMainLoop();
    EXPECT_FALSE(Exists(Host("out.zip")));
    EXPECT_EQ(ui::Ui().formatChosen, 1);
    EXPECT_EQ(hl::Control(ui::ZipCheckBox)->state, 0);
}

// Closing the main window ends the program with the dialog open, so the click queued after it is
// never taken and the script stays unfinished in both runs.
TEST_F(PasswordDialogTest, ClosingTheMainWindowWhileTheDialogIsOpenEndsTheProgram) {
    // In the pack run.
    hl::AnswerChooser({Put("a.txt", "eins")});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PasswordButton);
    hl::RequestClose(ui::MainWindow);
    hl::Click(ui::PackButton); // never reached
    ui::RunMainLoop();
    // The one action left waiting is the click on "Packen" after the close request.
    EXPECT_EQ(hl::PendingActions(When::Waiting), 1u);
    EXPECT_FALSE(hl::ScriptExhausted());
    EXPECT_FALSE(Exists(Host("out.zip")));

    // In the unpack run.
    SetUp();
    MakeFolder("ziel");
    ScriptUnpack(EncryptedArchive("geheim"), Program("ziel"));
    hl::RequestClose(ui::MainWindow);
    hl::Click(ui::UnpackButton); // never reached
    ui::RunMainLoop();
    // The dialog opened once for the unpack, and the program ended with no extraction and no beep.
    EXPECT_EQ(TimesOpened(), 1);
    EXPECT_EQ(hl::PendingActions(When::Waiting), 1u);
    EXPECT_FALSE(Exists(Host("ziel/geheim.txt")));
    EXPECT_EQ(hl::Beeps(), 0);
}

// Unlike the pack run, a mismatch in the unpack run closes the dialog and ends that unpack without
// extracting.
TEST_F(PasswordDialogTest, AMismatchInTheUnpackRunClosesTheDialogAndExtractsNothing) {
    MakeFolder("ziel");
    std::string archive = EncryptedArchive("geheim");
    ScriptUnpack(archive, Program("ziel"));
    ScriptPassword("geheim", "geheimX");
    ui::RunMainLoop();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Zelvanto");
    EXPECT_EQ(Messages()[0].text, kMismatch);
    EXPECT_FALSE(DialogOpen());
    EXPECT_FALSE(Exists(Host("ziel/geheim.txt")));
    EXPECT_EQ(hl::Beeps(), 0);
    EXPECT_EQ(Archive().passwordSet, 0);
    // Nothing was reset: the user starts again with "Entpacken".
    EXPECT_EQ(Text(ui::UnpackArchiveField), archive);
    // The destination field shows the chosen folder's program path with a trailing backslash.
    EXPECT_EQ(Text(ui::DestinationField), Program("ziel") + "\\");
}

// Three unpack runs open three dialogs: the first ends on the mismatch, the second waits until
// "Abbruch" with the click on "Packen" dropped, and only the third, with agreeing texts, extracts
// and beeps.
TEST_F(PasswordDialogTest, EveryUnpackRunStartsAfresh) {
    MakeFolder("ziel");
    ScriptUnpack(EncryptedArchive("geheim"), Program("ziel"));
    ScriptPassword("a", "b");    // first run: mismatch
    hl::Click(ui::UnpackButton); // second run: waits until "Abbruch"
    hl::Click(ui::PackButton);   // dropped
    hl::Click(ui::AbortButton);
    hl::Click(ui::UnpackButton); // third run
    ScriptPassword("geheim", "geheim");
    ui::RunMainLoop();
    EXPECT_EQ(TimesOpened(), 3);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(ReadFile(Host("ziel/geheim.txt")), "Inhalt");
    EXPECT_EQ(hl::Beeps(), 1);
}

// A password typed for an unpack serves that unpack only: the next pack is encrypted by
// the password set through "Passwort", or not at all.
TEST_F(PasswordDialogTest, APasswordTypedForAnUnpackDoesNotEncryptTheNextPack) {
    // Runs once without a pack password and once with "packen"; the non-empty test on the first
    // character decides whether the pack password is set first.
    for (const char* packPassword : {"", "packen"}) {
        SCOPED_TRACE(packPassword);
        SetUp();
        if (*packPassword) {
            hl::Click(ui::PasswordButton);
            ScriptPassword(packPassword, packPassword);
        }
        MakeFolder("ziel");
        ScriptUnpack(EncryptedArchive("geheim"), Program("ziel"));
        ScriptPassword("geheim", "geheim");
        hl::AnswerChooser({Put("a.txt", "eins")});
        hl::Click(ui::SourceBrowseButton);
        ScriptFormatAndOutput(Program("out.zip"));
        hl::Click(ui::PackButton);
        ui::RunMainLoop();
        EXPECT_EQ(ReadFile(Host("ziel/geheim.txt")), "Inhalt");
        // After the unpack with "geheim" the engine's password is the pack password again, so the
        // unpack's password did not stay.
        EXPECT_EQ(Archive().password, packPassword);
        auto entries = EntriesOf(Host("out.zip"));
        ASSERT_EQ(entries.size(), 1u);
        // The single entry is encrypted only when a pack password was set through "Passwort".
        EXPECT_EQ(entries[0].flags & 1, *packPassword ? 1u : 0u);
    }
}

// Keeps only the dialog's text fields and push buttons from the global control order, since other
// controls of the dialog do not take the focus in this order.
TEST_F(PasswordDialogTest, FocusGoesFromTheLowerFieldToTheUpperOneThenFertigThenAbbruch) {
    hl::Click(ui::PasswordButton);
    ui::RunMainLoop(); // the script ends while the dialog waits
    std::vector<int> order;
    for (int id : hl::ControlOrder()) {
        const auto* c = hl::Control(id);
        if (c->window != ui::PasswordDialog) continue;
        if (c->kind == tk::Kind::TextField || c->kind == tk::Kind::PushButton) order.push_back(id);
    }
    EXPECT_EQ(order, (std::vector<int>{ui::ConfirmField, ui::PasswordField, ui::DoneButton,
                                       ui::AbortButton}));
    // The confirm field lies below the password field yet comes first in the order, so the focus
    // moves from the lower field to the upper one.
    EXPECT_GT(hl::Control(ui::ConfirmField)->y, hl::Control(ui::PasswordField)->y);
    EXPECT_TRUE(hl::Control(ui::ConfirmField)->masked);
    EXPECT_TRUE(hl::Control(ui::PasswordField)->masked);
}

} // namespace
} // namespace workflow_test
