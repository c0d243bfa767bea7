// The pack workflow driven as a user would: file choices and what SourceField shows of
// them, the output choice with its ".zip" rule and its replace question, the format checks,
// "Packen" with the real engine, and the progress display.
#include "ui/pack.h"
#include "ui/texts.h"
#include "workflow_fixture.h"

#include <random>
#include <set>

namespace workflow_test {
namespace {

using ChooserType = hl::ChooserRequest::Type;

// Empty subclass of WorkflowTest that gives the single pack tests their own suite name and serves
// as the base of PackOfNothing.
class PackWorkflow : public WorkflowTest {};

// One step of a user on the "Packen" page, and what the window shows after it.
struct Step {
    // Each kind is one branch of the switch in TheFieldShowsWhatTheNextPackTakes: Choose answers
    // the source chooser with `files` and clicks it open, Cancel answers it with an empty list,
    // Type writes a fixed path into SourceField, and Pack types `archive` into ArchiveField and
    // clicks "Packen".
    enum Kind { Choose, Cancel, Type, Pack } kind;
    // Relative paths are turned into program paths by the test's `program` lambda; for Pack the
    // names are compared in order with the entries read back from the archive.
    std::vector<std::string> files;    // Choose: relative paths; Pack: the archive's entries
    std::string archive;               // Pack: relative path of the archive, typed as it is
    // The marker is unwrapped by taking the text between the six characters "<path:" and the
    // closing ">", so "<path:F1/b.txt>" (15 characters) gives substr(6, 8) = "F1/b.txt", which is
    // then turned into its program path.
    std::string field;                 // SourceField afterwards; "<path:x>": x's program path
    std::vector<std::string> selected; // SelectedFiles afterwards, relative paths
};
// `name` is what PrintTo prints and what the instantiation's name generator turns into the test
// name, so it must be a valid, unique test name.
struct FlowCase {
    const char* name;
    std::vector<Step> steps;
};
// googletest finds this overload by argument lookup and uses it in failure output, so a failing
// case is named by its `name` instead of a dump of all its steps.
void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

// Parameterized over FlowCase, so each flow runs on a fresh WorkflowTest.
class SelectionFlows : public WorkflowTest, public ::testing::WithParamInterface<FlowCase> {};

// SourceField shows every file the next pack takes: choices add up (files from several
// folders in one archive), a cancel changes nothing, a completed pack empties the field
// and the list, and typing into the field cannot make it show anything else.
TEST_P(SelectionFlows, TheFieldShowsWhatTheNextPackTakes) {
    // The substring of length 2 is the folder, "F1" or "F2"; MakeFolder runs once per file, so
    // twice for each folder, and each file's content is its own relative name.
    for (const char* name : {"F1/Notizen.txt", "F1/b.txt", "F2/Anton.txt", "F2/d.txt"}) {
        MakeFolder(std::string(name).substr(0, 2));
        Put(name, name);
    }
    // The twelve pictures Bild1.jpg to Bild12.jpg are made for every case, though only
    // ManyFilesShowTheirCountAndTheFirstNames chooses them.
    for (int i = 1; i <= 12; ++i)
        Put("F1/Bild" + std::to_string(i) + ".jpg", "Bild");
    // Maps relative paths to program paths in the same order, for chooser answers and for
    // comparing with selectedFiles, which holds program paths.
    auto program = [&](const std::vector<std::string>& relative) {
        std::vector<std::string> out;
        for (const auto& r : relative)
            out.push_back(Program(r));
        return out;
    };
    // Ticks the format once for the whole flow; without it each Pack step would meet the format
    // messages that FormatMessages checks, and the closing check for no messages would fail.
    hl::Click(ui::ZipCheckBox);
    // SCOPED_TRACE numbers the steps from 1, so a failure names the step of the case's list at
    // which the window went wrong.
    for (size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        switch (step.kind) {
        case Step::Choose:
            // The answer is queued before the click because the chooser that the click opens takes
            // its answer from that queue.
            hl::AnswerChooser(program(step.files));
            hl::Click(ui::SourceBrowseButton);
            break;
        case Step::Cancel:
            // An empty answer is how a cancelled chooser is scripted; the expectations then
            // require the earlier field and list to stand.
            hl::AnswerChooser({});
            hl::Click(ui::SourceBrowseButton);
            break;
        case Step::Type:
            // The typed path is never expected in the field: a Type step expects the same field
            // and list as the step before it.
            hl::Type(ui::SourceField, "C:\\anderes.txt");
            break;
        case Step::Pack:
            // The path goes straight into ArchiveField instead of through the save chooser, so no
            // ".zip" rule applies and "Sicherung" stays without an extension.
            hl::Type(ui::ArchiveField, Program(step.archive));
            hl::Click(ui::PackButton);
            break;
        }
        // Runs the queued clicks, chooser answers and typing before anything is checked, so each
        // step's expectations see the window after that step.
        ui::RunMainLoop();
        std::string field = step.field;
        if (field.rfind("<path:", 0) == 0) field = Program(field.substr(6, field.size() - 7));
        EXPECT_EQ(Text(ui::SourceField), field);
        EXPECT_EQ(ui::Ui().selectedFiles, program(step.selected));
        // After a pack the total bar's maximum equals the number of packed files, while both bars
        // are back at 0, which shows they are reset after the pack.
        if (step.kind == Step::Pack) {
            // Used as typed: no ".zip" is added to a typed path.
            EXPECT_EQ(NamesOf(Host(step.archive)), step.files);
            EXPECT_EQ(Maximum(ui::TotalProgressBar), int(step.files.size()));
            EXPECT_EQ(Position(ui::TotalProgressBar), 0);
            EXPECT_EQ(Position(ui::FileProgressBar), 0);
        }
    }
    // Checked once over the whole flow: no step of any case may raise a message box.
    EXPECT_TRUE(Messages().empty());
}

// The cases fix the field's forms: one file shows its full program path, several show their names
// joined by "; ", and twelve show the count and the first two names followed by "...", as in "12
// Dateien: Bild1.jpg; Bild2.jpg...".
INSTANTIATE_TEST_SUITE_P(
    Steps, SelectionFlows,
    ::testing::Values(
        FlowCase{
            "TwoFoldersInOneArchive",
            {{Step::Choose, {"F1/Notizen.txt"}, "", "<path:F1/Notizen.txt>", {"F1/Notizen.txt"}},
             {Step::Choose,
              {"F2/Anton.txt", "F2/d.txt"},
              "",
              "Notizen.txt; Anton.txt; d.txt",
              {"F1/Notizen.txt", "F2/Anton.txt", "F2/d.txt"}},
             {Step::Pack, {"Notizen.txt", "Anton.txt", "d.txt"}, "Sicherung", "", {}}}},
        FlowCase{
            "TheNextArchiveHoldsOnlyItsOwnChoice",
            {{Step::Choose, {"F1/Notizen.txt"}, "", "<path:F1/Notizen.txt>", {"F1/Notizen.txt"}},
             {Step::Pack, {"Notizen.txt"}, "f1.zip", "", {}},
             {Step::Choose, {"F2/Anton.txt"}, "", "<path:F2/Anton.txt>", {"F2/Anton.txt"}},
             {Step::Pack, {"Anton.txt"}, "f2.zip", "", {}}}},
        FlowCase{"ACancelChangesNeitherFieldNorList",
                 {{Step::Choose,
                   {"F1/Notizen.txt", "F1/b.txt"},
                   "",
                   "Notizen.txt; b.txt",
                   {"F1/Notizen.txt", "F1/b.txt"}},
                  {Step::Cancel, {}, "", "Notizen.txt; b.txt", {"F1/Notizen.txt", "F1/b.txt"}},
                  {Step::Pack, {"Notizen.txt", "b.txt"}, "out.zip", "", {}}}},
        FlowCase{"TheSameFileChosenTwiceIsTakenOnce",
                 {{Step::Choose, {"F1/b.txt"}, "", "<path:F1/b.txt>", {"F1/b.txt"}},
                  {Step::Choose, {"F1/b.txt"}, "", "<path:F1/b.txt>", {"F1/b.txt"}},
                  {Step::Pack, {"b.txt"}, "out.zip", "", {}}}},
        FlowCase{"ManyFilesShowTheirCountAndTheFirstNames",
                 {{Step::Choose,
                   {"F1/Bild1.jpg", "F1/Bild2.jpg", "F1/Bild3.jpg", "F1/Bild4.jpg", "F1/Bild5.jpg",
                    "F1/Bild6.jpg", "F1/Bild7.jpg", "F1/Bild8.jpg", "F1/Bild9.jpg", "F1/Bild10.jpg",
                    "F1/Bild11.jpg", "F1/Bild12.jpg"},
                   "",
                   "12 Dateien: Bild1.jpg; Bild2.jpg...",
                   {"F1/Bild1.jpg", "F1/Bild2.jpg", "F1/Bild3.jpg", "F1/Bild4.jpg", "F1/Bild5.jpg",
                    "F1/Bild6.jpg", "F1/Bild7.jpg", "F1/Bild8.jpg", "F1/Bild9.jpg", "F1/Bild10.jpg",
                    "F1/Bild11.jpg", "F1/Bild12.jpg"}}}},
        FlowCase{
            "TypingIntoTheFieldIsUndone",
            {{Step::Choose, {"F1/b.txt", "F2/d.txt"}, "", "b.txt; d.txt", {"F1/b.txt", "F2/d.txt"}},
             {Step::Type, {}, "", "b.txt; d.txt", {"F1/b.txt", "F2/d.txt"}},
             {Step::Pack, {"b.txt", "d.txt"}, "out.zip", "", {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The source chooser is the one that is opened for several files with "Alle Dateien", starting in
// the temporary Desktop folder with no filter entry preselected.
TEST_F(PackWorkflow, TheFileChooserAsksWithItsTexts) {
    hl::AnswerChooser({Put("a.txt", "erste")});
    hl::Click(ui::SourceBrowseButton);
    ui::RunMainLoop();
    ASSERT_EQ(hl::ChooserRequests().size(), 1u);
    const auto& request = hl::ChooserRequests()[0];
    EXPECT_EQ(request.type, ChooserType::Open);
    EXPECT_TRUE(request.multiple);
    EXPECT_EQ(request.title, ui::texts::ChooseFilesTitle);
    // Checks the literal as well as the texts constant, so a change to the constant alone is also
    // caught.
    EXPECT_EQ(request.title, "Bitte wählen Sie die Datei/n aus:");
    // The default folder is compared in program form, the form that `tmp.program` gives.
    EXPECT_EQ(request.defaultPath, tmp.program("Desktop"));
    EXPECT_EQ(request.filter, "Alle Dateien (*.*)|*.*");
    EXPECT_EQ(request.preselected, 0);
}

// After a successful pack of two files the label keeps only "Datei: ", the same text
// OnCompressProgress shows for an empty name in the EmptyName progress case.
TEST_F(PackWorkflow, TheEnginesEndCallLeavesTheLabelReadingDatei) {
    hl::AnswerChooser({Put("a.txt", "erste"), Put("b.txt", "zweite")});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    // One beep for one completed pack; the failure tests below expect none, and
    // PackingTwiceReplacesTheArchive expects two.
    EXPECT_EQ(hl::Beeps(), 1);
    EXPECT_EQ(Text(ui::CurrentFileLabel), "Datei: ");
}

// One path the save chooser returns and the archive path the window should keep from it.
struct ZipRuleCase {
    const char* name;
    std::vector<std::string> answer; // empty: the save chooser is cancelled
    // Expected in both packArchivePath and ArchiveField, which must agree.
    const char* expected;
};
void PrintTo(const ZipRuleCase& c, std::ostream* os) {
    *os << c.name;
}

class ZipRule : public WorkflowTest, public ::testing::WithParamInterface<ZipRuleCase> {};

// The box is ticked first because the output choice reads the box itself and does not open the
// save chooser without a format, as the NeverTicked format case shows.
TEST_P(ZipRule, TheSaveChoosersPathGetsZipOnlyWhereItHasNone) {
    hl::Click(ui::ZipCheckBox);
    hl::AnswerChooser(GetParam().answer);
    hl::Click(ui::ArchiveBrowseButton);
    ui::RunMainLoop();
    EXPECT_EQ(ui::Ui().packArchivePath, GetParam().expected);
    EXPECT_EQ(Text(ui::ArchiveField), GetParam().expected);
    ASSERT_EQ(hl::ChooserRequests().size(), 1u);
    const auto& request = hl::ChooserRequests()[0];
    EXPECT_EQ(request.type, ChooserType::Save);
    EXPECT_EQ(request.title, "Bitte wählen Sie aus, wo Sie die Datei speichern möchten:");
    EXPECT_EQ(request.defaultPath, tmp.program("Desktop"));
    EXPECT_EQ(request.filter, "Zip (*.zip)|*.zip");
    EXPECT_TRUE(Messages().empty());
}

// The rule is case sensitive and looks for ".zip" anywhere in the path: ".ZIP" gets another
// ".zip", a folder named "alt.zip" keeps the path as it is, and a cancelled chooser leaves the
// bare ".zip" in the field.
INSTANTIATE_TEST_SUITE_P(
    Paths, ZipRule,
    ::testing::Values(
        ZipRuleCase{"NoExtension", {"C:\\Daten\\Sicherung"}, "C:\\Daten\\Sicherung.zip"},
        ZipRuleCase{"UpperCase", {"C:\\Daten\\Sicherung.ZIP"}, "C:\\Daten\\Sicherung.ZIP.zip"},
        ZipRuleCase{"InAFolderName", {"C:\\alt.zip\\Sicherung"}, "C:\\alt.zip\\Sicherung"},
        ZipRuleCase{"AlreadyZip", {"C:\\Daten\\Sicherung.zip"}, "C:\\Daten\\Sicherung.zip"},
        ZipRuleCase{"Cancelled", {}, ".zip"}),
    [](const auto& info) { return std::string(info.param.name); });

// The clicks on ZipCheckBox toggle it, so an odd count leaves it ticked and an even count leaves
// it as it started.
struct FormatCase {
    const char* name;
    int clicksOnZip; // before the output choice
    int clicksAfter; // between the output choice and "Packen"
    std::vector<std::string> messages;
    // Whether the save chooser appeared, counted as a second chooser request after the source
    // chooser.
    bool chooserOpened;
};
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatMessages : public WorkflowTest, public ::testing::WithParamInterface<FormatCase> {};

// Every failing case must end with the same outcome: only format messages, no archive on disk and
// no beep.
TEST_P(FormatMessages, AMissingFormatIsReportedAndNothingIsWritten) {
    const auto& c = GetParam();
    hl::AnswerChooser({Put("a.txt", "eins")});
    hl::Click(ui::SourceBrowseButton);
    for (int i = 0; i < c.clicksOnZip; ++i)
        hl::Click(ui::ZipCheckBox);
    // Queued in every case, even where the output choice reports the missing format and the
    // chooser never opens to take it.
    hl::AnswerChooser({Program("out.zip")});
    hl::Click(ui::ArchiveBrowseButton);
    for (int i = 0; i < c.clicksAfter; ++i)
        hl::Click(ui::ZipCheckBox);
    hl::Click(ui::PackButton);
    ui::RunMainLoop();

    std::vector<std::string> shown;
    for (const auto& m : Messages()) {
        // Every message, whether from the output choice or from "Packen", carries the program's
        // caption.
        EXPECT_EQ(m.caption, "Zelvanto");
        shown.push_back(m.text);
    }
    EXPECT_EQ(shown, c.messages);
    EXPECT_EQ(hl::ChooserRequests().size(), c.chooserOpened ? 2u : 1u);
    EXPECT_FALSE(Exists(Host("out.zip")));
    EXPECT_EQ(hl::Beeps(), 0);
}

// UntickedAfterTheChoice ticks once, so the save chooser opens, and unticks once before "Packen",
// so only the pack's own message is shown.
INSTANTIATE_TEST_SUITE_P(Cases, FormatMessages,
                         ::testing::Values(
                             // The output choice reads the box itself; "Packen" reads FormatChosen.
                             FormatCase{"NeverTicked",
                                        0,
                                        0,
                                        {"Error, Sie haben kein Ausgabeformat gewählt",
                                         "Error, Sie haben das Format nicht ausgewählt"},
                                        false},
                             FormatCase{"UntickedAfterTheChoice",
                                        1,
                                        1,
                                        {"Error, Sie haben das Format nicht ausgewählt"},
                                        true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second pack gets no new output choice, so it reuses the path from the first, and the archive
// afterwards holds only b.txt: the file is replaced, not added to, and a.txt was cleared from the
// list by the first pack.
TEST_F(PackWorkflow, PackingTwiceReplacesTheArchive) {
    // The old content is not an archive, so the first pack must also replace a file it could not
    // read as one.
    std::string out = Put("out.zip", "kein Archiv, nur ein alter Inhalt");
    hl::AnswerChooser({Put("a.txt", "eins")});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(out);
    hl::Click(ui::PackButton);
    hl::AnswerChooser({Put("b.txt", "zwei")});
    hl::Click(ui::SourceBrowseButton);
    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    EXPECT_EQ(NamesOf(Host("out.zip")), std::vector<std::string>{"b.txt"});
    // Two beeps, one for each completed pack.
    EXPECT_EQ(hl::Beeps(), 2);
}

// The save chooser asks before it yields a file that exists, also when it is the name typed
// completed with ".zip"; "Nein" returns to it.
TEST_F(PackWorkflow, TheSaveChooserAsksBeforeItReplacesAFile) {
    // The first browse meets Test1.zip twice: the chosen existing file, then "Test1" completed to
    // "Test1.zip"; the second browse chooses "neu", completed to "neu.zip", for which no question
    // is asked.
    std::string existing = Put("Test1.zip", "altes Archiv");
    hl::Click(ui::ZipCheckBox);
    // Answers are taken in the order the questions come: the first is answered "Nein", which
    // returns to the chooser for its next answer, and the second is accepted.
    hl::AnswerReplaceQuestions({false, true});
    hl::AnswerChooser({existing});
    hl::AnswerChooser({Program("Test1")}); // "Test1.zip" once completed
    hl::Click(ui::ArchiveBrowseButton);
    hl::AnswerChooser({Program("neu")}); // no question for a new name, completed
    hl::Click(ui::ArchiveBrowseButton);
    ui::RunMainLoop();
    ASSERT_EQ(Messages().size(), 2u);
    for (const auto& m : Messages()) {
        EXPECT_TRUE(m.question);
        EXPECT_EQ(m.caption, "Zelvanto");
        EXPECT_EQ(m.text, "„Test1.zip“ existiert bereits. Möchten Sie die Datei ersetzen?");
    }
    // The second browse replaced the choice accepted in the first.
    EXPECT_EQ(Text(ui::ArchiveField), Program("neu.zip"));
    // Choosing an output only asks; the existing file keeps its content until a pack writes it.
    EXPECT_EQ(ReadFile(Host("Test1.zip")), "altes Archiv");
}

// A file of 500000 bytes gives the engine a copy in progress during which the When::Busy actions
// are delivered.
TEST_F(PackWorkflow, ClicksAndCloseRequestsDuringAPackAreLost) {
    hl::AnswerChooser({Put("a.bin", std::string(500000, 'a'))});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PackButton);
    // Made while the engine copies: taken by the progress callback's pump and dropped.
    hl::Click(ui::PackButton, When::Busy);
    hl::RequestClose(ui::MainWindow, When::Busy);
    hl::Click(ui::ZipCheckBox); // after the pack: the program is still there
    ui::RunMainLoop();
    // No Busy action is left over, and the single beep shows the Busy click on "Packen" started no
    // second pack.
    EXPECT_EQ(hl::PendingActions(When::Busy), 0u);
    EXPECT_EQ(hl::Beeps(), 1);
    EXPECT_EQ(ui::Ui().formatChosen, 0); // the last click reached its handler
    // The archive holds the one chosen file, so the pack itself ran to its end despite the close
    // request.
    EXPECT_EQ(NamesOf(Host("out.zip")), std::vector<std::string>{"a.bin"});
}

// Both entries of the pack must carry the password set through "Passwort" before it.
TEST_F(PackWorkflow, ThePasswordSetBeforeEncryptsEveryEntry) {
    hl::AnswerChooser({Put("a.txt", "eins"), Put("b.txt", "zwei")});
    hl::Click(ui::SourceBrowseButton);
    hl::Click(ui::PasswordButton);
    // Both fields agree, so the dialog accepts and the password is set before the output choice
    // and the pack.
    ScriptPassword("geheim", "geheim");
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    auto entries = EntriesOf(Host("out.zip"));
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries)
        EXPECT_EQ(e.flags & 1, 1u) << e.name;
#ifndef _WIN32
    // A peer reads it back with the password.
    EXPECT_EQ(testing_support::Run("unzip -qq -t -P geheim '" + Host("out.zip") + "'"), 0);
#endif
}

// Sound behaviour: what the engine refused is told, so that an archive is never taken
// for complete when it is not.
TEST_F(PackWorkflow, FilesThatCannotBeReadAreNamedInsteadOfTheBeep) {
    // The missing file is chosen but never created, so the engine cannot read it.
    std::string a = Put("a.txt", "eins");
    std::string missing = Program("fehlt.txt");
    hl::AnswerChooser({a, missing});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    EXPECT_EQ(hl::Beeps(), 0);
    // The message replaces the beep and is the only one: the archive is still written with the
    // readable file.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Zelvanto");
    // The path reads as the fields show it ("/"), not in the program's own form.
    EXPECT_EQ(Messages()[0].text,
              "Error, 1 Datei wurde nicht ins Archiv aufgenommen:\n" + Host("fehlt.txt"));
    auto names = NamesOf(Host("out.zip"));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "a.txt");
    // The total bar is back at 0 after a pack that left files out, as after a complete one.
    EXPECT_EQ(Position(ui::TotalProgressBar), 0);
}

// A pack that could add none of the chosen files leaves no archive behind, and an
// archive already standing at the name stays as it was.
class PackOfNothing : public PackWorkflow, public ::testing::WithParamInterface<bool> {};

// With the parameter true an unrelated file stands at the output name and must survive; with false
// no file may appear at all.
TEST_P(PackOfNothing, LeavesNoArchive) {
    const bool existing = GetParam();
    if (existing) Put("out.zip", "das alte Archiv");
    // Neither chosen file is created, so every file of the pack fails and the message lists both
    // in the order they were chosen.
    hl::AnswerChooser({Program("fehlt.txt"), Program("fehlt auch.txt")});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    EXPECT_EQ(hl::Beeps(), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Error, 2 Dateien wurden nicht ins Archiv aufgenommen:\n" +
                                      Host("fehlt.txt") + "\n" + Host("fehlt auch.txt") +
                                      "\n\nEs wurde kein Archiv angelegt.");
    if (existing)
        EXPECT_EQ(testing_support::ReadFile(Host("out.zip")), "das alte Archiv");
    else
        EXPECT_FALSE(testing_support::Exists(Host("out.zip")));
    // The folder listing also rules out any partial or temporary file left beside the archive.
    EXPECT_EQ(Listing(), existing ? std::set<std::string>{"out.zip"} : std::set<std::string>{});
    EXPECT_EQ(Position(ui::TotalProgressBar), 0);
}

// The generator names the two cases by where the pack was aimed.
INSTANTIATE_TEST_SUITE_P(Cases, PackOfNothing, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "OverAnArchive" : "AtAFreeName");
                         });

// Two files of one name from two folders: the archive holds the first, and the second is
// named among the files not packed instead of hiding the first when unpacked.
TEST_F(PackWorkflow, ASecondFileOfTheSameNameIsNamedAsNotPacked) {
    // Both files end up as the entry name "index.html", so the second, from folder b, is the one
    // reported.
    MakeFolder("a");
    MakeFolder("b");
    std::string first = Put("a/index.html", "erste");
    std::string second = Put("b/index.html", "zweite");
    hl::AnswerChooser({first, second});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text,
              "Error, 1 Datei wurde nicht ins Archiv aufgenommen:\n" + Host("b/index.html"));
    // The archive keeps the first file's entry only.
    EXPECT_EQ(NamesOf(Host("out.zip")), std::vector<std::string>{"index.html"});
}

// The output path lies in a folder that does not exist; the pack must report it and must not
// create the folder.
TEST_F(PackWorkflow, AnArchiveThatCannotBeCreatedIsReported) {
    hl::AnswerChooser({Put("a.txt", "eins")});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(Program("kein Ordner/out.zip"));
    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    EXPECT_EQ(hl::Beeps(), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text,
              "Error, das Archiv kann nicht angelegt werden. Bitte prüfen Sie den "
              "Ausgabepfad.");
    EXPECT_FALSE(Exists(Host("kein Ordner")));
}

// One call of OnCompressProgress: the name and percent passed in, and the label text and file bar
// position expected from them.
struct ProgressCase {
    const char* name;
    std::string fileName;
    float percent;
    const char* label;
    int position;
};
void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class CompressProgress : public WorkflowTest, public ::testing::WithParamInterface<ProgressCase> {};

// Calls the progress callback directly, outside any pack, so only its display logic is checked; it
// returns 0 in every case listed.
TEST_P(CompressProgress, ShowsTheRoundedPercentAndTheShortenedName) {
    EXPECT_EQ(ui::OnCompressProgress(GetParam().fileName, GetParam().percent), 0);
    EXPECT_EQ(Text(ui::CurrentFileLabel), GetParam().label);
    EXPECT_EQ(Position(ui::FileProgressBar), GetParam().position);
}

// The label shows the part after the last backslash; names of up to 15 characters stay whole,
// longer ones keep their first 12 and get "...", so "Urlaubsbilder.jpg" (17) becomes
// "Urlaubsbilde..."; percents round half to even, 2.5 to 2 and 3.5 to 4.
INSTANTIATE_TEST_SUITE_P(
    Reports, CompressProgress,
    ::testing::Values(
        ProgressCase{"FifteenCharactersStayWhole", "C:\\Bilder\\Urlaubsbild.jpg", 12.4f,
                     "Datei: Urlaubsbild.jpg", 12},
        ProgressCase{"SeventeenAreCut", "C:\\Bilder\\Urlaubsbilder.jpg", 12.6f,
                     "Datei: Urlaubsbilde...", 13},
        ProgressCase{"SixteenAreCut", "C:\\ABCDEFGHIJKLMNOP", 0.0f, "Datei: ABCDEFGHIJKL...", 0},
        ProgressCase{"NoSeparator", "Notiz.txt", 100.0f, "Datei: Notiz.txt", 100},
        ProgressCase{"EmptyName", "", 100.0f, "Datei: ", 100},
        ProgressCase{"OnlyTheLastSeparatorCounts", "C:\\a.b\\c\\", 50.0f, "Datei: ", 50},
        ProgressCase{"HalfGoesToEvenDown", "x", 2.5f, "Datei: x", 2},
        ProgressCase{"HalfGoesToEvenUp", "x", 3.5f, "Datei: x", 4},
        ProgressCase{"HalfBelowTheTop", "x", 99.5f, "Datei: x", 100},
        ProgressCase{"HalfAtTheBottom", "x", 0.5f, "Datei: x", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace workflow_test
