// The unpack workflow driven as a user would: the archive and folder choices or typed
// paths, "Entpacken" with the real engine, the password question, what stays
// after an unpack, and the reports of entries that were not written.
#include "support/zip_bytes.h"
#include "ui/texts.h"
#include "ui/unpack.h"
#include "workflow_fixture.h"

namespace workflow_test {
namespace {

using ChooserType = hl::ChooserRequest::Type;

std::string PlainArchive(const std::string& name = "a.txt", const std::string& data = "eins") {
    return zip_bytes::Build({{.name = name, .data = data}});
}

class UnpackWorkflow : public WorkflowTest {};

// How the archive's path gets into its field, and what "Entpacken" makes of it.
enum class Entry { Chosen, Typed };
enum class Outcome { Extracts, NotAZip, Missing };

struct PathCase {
    const char* name;
    Entry archiveBy;
    const char* archive; // relative path; empty: the chooser is cancelled or nothing typed
    bool archiveExists;  // a valid archive is written there first
    Entry folderBy;
    const char* folder; // relative path of the destination, as chosen or typed
    Outcome outcome;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class ArchivePaths : public WorkflowTest, public ::testing::WithParamInterface<PathCase> {};

// "Entpacken" takes what the two fields show, chosen or typed (a typed path counts at a
// fresh start too); an archive path that does not end in ".zip", or names no file, is
// told instead of doing nothing.
TEST_P(ArchivePaths, EntpackenTakesWhatTheFieldsShow) {
    const auto& c = GetParam();
    std::string archive = *c.archive ? Program(c.archive) : std::string();
    if (c.archiveExists) {
        std::string relative = c.archive;
        if (auto slash = relative.rfind('/'); slash != std::string::npos)
            MakeFolder(relative.substr(0, slash));
        archive = Put(relative, PlainArchive());
    }
    MakeFolder("ziel");
    if (c.archiveBy == Entry::Chosen) {
        hl::AnswerChooser(archive.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{archive});
        hl::Click(ui::UnpackBrowseButton);
    } else {
        hl::Type(ui::UnpackArchiveField, archive);
    }
    if (c.folderBy == Entry::Chosen) {
        hl::AnswerChooser({Program(c.folder)});
        hl::Click(ui::DestinationBrowseButton);
    } else {
        hl::Type(ui::DestinationField, Program(c.folder));
    }
    hl::Click(ui::UnpackButton);
    ui::RunMainLoop();

    const bool extracts = c.outcome == Outcome::Extracts;
    EXPECT_EQ(Exists(Host("ziel/a.txt")), extracts);
    EXPECT_EQ(hl::Beeps(), extracts ? 1 : 0);
    if (extracts) {
        EXPECT_TRUE(Messages().empty());
    } else {
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0].caption, "Zelvanto");
        EXPECT_EQ(Messages()[0].text, c.outcome == Outcome::NotAZip
                                          ? "Error, die angegebene Datei ist kein ZIP-Archiv: "
                                            "Ihr Name endet nicht auf „.zip“."
                                          : "Error, das angegebene Archiv existiert nicht.");
    }
    // Fields are emptied only by an unpack that ran.
    EXPECT_EQ(Text(ui::UnpackArchiveField), extracts ? "" : archive);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ArchivePaths,
    ::testing::Values(PathCase{"Chosen", Entry::Chosen, "Sicherung.zip", true, Entry::Chosen,
                               "ziel", Outcome::Extracts},
                      PathCase{"TypedAtAFreshStart", Entry::Typed, "Sicherung.zip", true,
                               Entry::Typed, "ziel", Outcome::Extracts},
                      PathCase{"TypedFolderWithItsBackslash", Entry::Typed, "Sicherung.zip", true,
                               Entry::Typed, "ziel\\", Outcome::Extracts},
                      PathCase{"UpperCaseZip", Entry::Chosen, "Sicherung.ZIP", true, Entry::Chosen,
                               "ziel", Outcome::NotAZip},
                      PathCase{"DotInAFolderOnly", Entry::Chosen, "Daten.alt/Sicherung", true,
                               Entry::Chosen, "ziel", Outcome::NotAZip},
                      PathCase{"ZipNotAtTheEnd", Entry::Typed, "Sicherung.zip.bak", true,
                               Entry::Typed, "ziel", Outcome::NotAZip},
                      PathCase{"ChooserCancelled", Entry::Chosen, "", false, Entry::Chosen, "ziel",
                               Outcome::NotAZip},
                      PathCase{"TypedNonZip", Entry::Typed, "Notizen.txt", true, Entry::Typed,
                               "ziel", Outcome::NotAZip},
                      PathCase{"TypedToNothing", Entry::Typed, "fehlt.zip", false, Entry::Typed,
                               "ziel", Outcome::Missing},
                      PathCase{"TypedToAFolder", Entry::Typed, "ziel.zip", false, Entry::Typed,
                               "ziel.zip", Outcome::Missing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnpackWorkflow, TheChoosersAskWithTheirTexts) {
    MakeFolder("ziel");
    ScriptUnpack(Put("s.zip", PlainArchive()), Program("ziel"));
    ui::RunMainLoop();
    const auto& request = hl::ChooserRequests().at(0);
    EXPECT_EQ(request.type, ChooserType::Open);
    EXPECT_FALSE(request.multiple);
    EXPECT_EQ(request.title, "Bitte wählen Sie das zu entpackende Archiv aus");
    EXPECT_EQ(request.filter, "Zip (*.zip)|*.zip");
    EXPECT_EQ(request.defaultPath, tmp.program("Desktop"));
    const auto& folder = hl::ChooserRequests().at(1);
    EXPECT_EQ(folder.type, ChooserType::Folder);
    EXPECT_EQ(folder.title, "Ausgabeort:");
    EXPECT_EQ(folder.defaultPath, "");
}

TEST_F(UnpackWorkflow, AFolderChoiceEndsInABackslashAndACancelEmptiesIt) {
    MakeFolder("ziel");
    hl::AnswerChooser({Program("ziel")});
    hl::Click(ui::DestinationBrowseButton);
    ui::RunMainLoop();
    EXPECT_EQ(ui::Ui().destinationFolder, Program("ziel") + "\\");
    EXPECT_EQ(Text(ui::DestinationField), Program("ziel") + "\\");

    hl::AnswerChooser({Program("ziel") + "\\"});
    hl::Click(ui::DestinationBrowseButton);
    hl::AnswerChooser({}); // cancel
    hl::Click(ui::DestinationBrowseButton);
    ui::RunMainLoop();
    EXPECT_EQ(ui::Ui().destinationFolder, "");
    EXPECT_EQ(Text(ui::DestinationField), "");
}

TEST_F(UnpackWorkflow, APathTypedAfterAChoiceIsTheArchiveUnpacked) {
    MakeFolder("ziel");
    std::string other = Put("anderes.zip", PlainArchive("b.txt", "zwei"));
    hl::AnswerChooser({Put("s.zip", PlainArchive())});
    hl::Click(ui::UnpackBrowseButton);
    hl::AnswerChooser({Program("ziel")});
    hl::Click(ui::DestinationBrowseButton);
    // The typed path replaces the chosen one.
    hl::Type(ui::UnpackArchiveField, other);
    hl::Click(ui::UnpackButton);
    ui::RunMainLoop();
    EXPECT_EQ(ReadFile(Host("ziel/b.txt")), "zwei");
    EXPECT_FALSE(Exists(Host("ziel/a.txt")));
}

TEST_F(UnpackWorkflow, AnUnpackEmptiesBothFieldsAndTheNextOneAsksForAFolder) {
    MakeFolder("ziel");
    ScriptUnpack(Put("s.zip", PlainArchive("a.txt", "eins")), Program("ziel"));
    ui::RunMainLoop();
    EXPECT_EQ(ReadFile(Host("ziel/a.txt")), "eins");
    EXPECT_EQ(Text(ui::DestinationField), "");
    EXPECT_EQ(Text(ui::UnpackArchiveField), "");
    EXPECT_EQ(ui::Ui().unpackArchivePath, "");
    EXPECT_EQ(Position(ui::UnpackProgressBar), 0);

    // A new archive without a folder: the empty field is not taken for the drive's root,
    // nor for the folder used last, which the window no longer shows.
    hl::AnswerChooser({Put("t.zip", PlainArchive("b.txt", "zwei"))});
    hl::Click(ui::UnpackBrowseButton);
    hl::Click(ui::UnpackButton);
    ui::RunMainLoop();
    EXPECT_FALSE(Exists(Host("ziel/b.txt")));
    EXPECT_EQ(hl::Beeps(), 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Error, bitte wählen Sie einen Ausgabepfad fü"
                                  "r die entpackten Dateien.");
    EXPECT_EQ(Text(ui::UnpackArchiveField), Program("t.zip"));
}

TEST_F(UnpackWorkflow, ASecondUnpackRightAfterOneExtractsNothing) {
    MakeFolder("ziel");
    ScriptUnpack(Put("s.zip", PlainArchive()), Program("ziel"));
    ui::RunMainLoop();
    std::filesystem::remove(Host("ziel/a.txt"));
    hl::Click(ui::UnpackButton);
    ui::RunMainLoop();
    EXPECT_FALSE(Exists(Host("ziel/a.txt")));
    EXPECT_EQ(hl::Beeps(), 1);
    // The archive field is empty now: there is no archive, and the user is told.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text.rfind("Error, die angegebene Datei ist kein ZIP-Archiv", 0), 0u);
}

TEST_F(UnpackWorkflow, AnEncryptedFirstEntryAsksForThePassword) {
    MakeFolder("ziel");
    ScriptUnpack(Put("s.zip", zip_bytes::Build(
                                  {{.name = "geheim.txt", .data = "Inhalt", .password = "Geheim"},
                                   {.name = "offen.txt", .data = "frei"}})),
                 Program("ziel"));
    ScriptPassword("Geheim", "Geheim");
    ui::RunMainLoop();
    ASSERT_NE(hl::Window(ui::PasswordDialog), nullptr);
    EXPECT_EQ(hl::Window(ui::PasswordDialog)->timesOpened, 1);
    EXPECT_EQ(ReadFile(Host("ziel/geheim.txt")), "Inhalt");
    EXPECT_EQ(ReadFile(Host("ziel/offen.txt")), "frei");
    EXPECT_EQ(Archive().passwordSet, 0); // withdrawn when the unpack ended
    EXPECT_EQ(hl::Beeps(), 1);
    EXPECT_TRUE(Messages().empty());
}

// Archives of other tools often begin with an unencrypted folder entry: an encrypted entry
// anywhere asks, once.
TEST_F(UnpackWorkflow, AnEncryptedLaterEntryAsksForThePasswordOnce) {
    MakeFolder("ziel");
    ScriptUnpack(
        Put("s.zip", zip_bytes::Build({{.name = "Ordner/", .external = 0x10},
                                       {.name = "Ordner/a.txt", .data = "A", .password = "Geheim"},
                                       {.name = "offen.txt", .data = "frei"},
                                       {.name = "b.txt", .data = "B", .password = "Geheim"}})),
        Program("ziel"));
    ScriptPassword("Geheim", "Geheim");
    ui::RunMainLoop();
    ASSERT_NE(hl::Window(ui::PasswordDialog), nullptr);
    EXPECT_EQ(hl::Window(ui::PasswordDialog)->timesOpened, 1);
    EXPECT_EQ(ReadFile(Host("ziel/Ordner/a.txt")), "A");
    EXPECT_EQ(ReadFile(Host("ziel/offen.txt")), "frei");
    EXPECT_EQ(ReadFile(Host("ziel/b.txt")), "B");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(UnpackWorkflow, AWrongPasswordIsReportedAndExistingFilesStayUntouched) {
    MakeFolder("ziel");
    WriteFile(Host("ziel/geheim.txt"), "alter Inhalt");
    ScriptUnpack(
        Put("s.zip",
            zip_bytes::Build({{.name = "geheim.txt", .data = "Inhalt", .password = "Geheim"}})),
        Program("ziel"));
    ScriptPassword("geheim", "geheim");
    ui::RunMainLoop();
    EXPECT_EQ(ReadFile(Host("ziel/geheim.txt")), "alter Inhalt");
    EXPECT_EQ(hl::Beeps(), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Zelvanto");
    EXPECT_EQ(Messages()[0].text, "Error, 1 Eintrag wurde nicht entpackt.\n\nGrund:\n"
                                  "Falsches oder fehlendes Passwort: 1");
    // The unpack ran: both fields are emptied as after any unpack.
    EXPECT_EQ(Text(ui::UnpackArchiveField), "");
}

struct ReportCase {
    const char* name;
    std::vector<zip_bytes::Entry> entries;
    const char* message;
};
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class NotWritten : public WorkflowTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(NotWritten, EntriesNotWrittenAreCountedByReasonInsteadOfTheBeep) {
    MakeFolder("ziel");
    ScriptUnpack(Put("s.zip", zip_bytes::Build(GetParam().entries)), Program("ziel"));
    ui::RunMainLoop();
    EXPECT_EQ(hl::Beeps(), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Zelvanto");
    EXPECT_EQ(Messages()[0].text, GetParam().message);
    EXPECT_EQ(ReadFile(Host("ziel/gut.txt")), "gut");
    EXPECT_FALSE(Exists(Host("x.txt"))); // nothing beside the folder
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, NotWritten,
    ::testing::Values(ReportCase{"DamagedData",
                                 {{.name = "gut.txt", .data = "gut"},
                                  {.name = "kaputt.txt", .data = "Daten", .crc = 0x12345678}},
                                 "Error, 1 Eintrag wurde nicht entpackt.\n\nGrund:\nBeschädigte "
                                 "Daten: 1"},
                      ReportCase{
                          "OutsideTheFolder",
                          {{.name = "gut.txt", .data = "gut"}, {.name = "../x.txt", .data = "x"}},
                          "Error, 1 Eintrag wurde nicht entpackt.\n\nGrund:\nName unzulässig "
                          "(außerhalb des Zielordners, zu lang oder nicht darstellbar): 1"},
                      ReportCase{"SeveralReasons",
                                 {{.name = "gut.txt", .data = "gut"},
                                  {.name = "../x.txt", .data = "x"},
                                  {.name = "a.txt", .data = "a", .crc = 1},
                                  {.name = "b.txt", .data = "b", .crc = 2}},
                                 "Error, 3 Einträge wurden nicht entpackt.\n\nGründe:\nBeschädigte "
                                 "Daten: 2\nName unzulässig (außerhalb des Zielordners, zu "
                                 "lang oder nicht darstellbar): 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnpackWorkflow, AnArchiveThatCannotBeOpenedIsReportedWithoutAPasswordQuestion) {
    MakeFolder("ziel");
    // An earlier encrypted archive leaves its first entry's record behind in the engine's
    // caller; it must not make an unreadable archive ask for a password.
    ScriptUnpack(
        Put("alt.zip", zip_bytes::Build({{.name = "g.txt", .data = "g", .password = "p"}})),
        Program("ziel"));
    ScriptPassword("p", "p");
    std::string broken = Put("kaputt.zip", "PK\x03\x04 kein Archiv");
    ScriptUnpack(broken, Program("ziel"));
    ui::RunMainLoop();
    EXPECT_EQ(hl::Window(ui::PasswordDialog)->timesOpened, 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Zelvanto");
    EXPECT_EQ(Messages()[0].text, "Error, das Archiv kann nicht geöffnet werden. Es fehlt "
                                  "oder ist kein gültiges ZIP-Archiv.");
    // Nothing ran: the choices stay for another try.
    EXPECT_EQ(Text(ui::UnpackArchiveField), broken);
    EXPECT_EQ(hl::Beeps(), 1);
}

// "Packen" with no file chosen writes an archive with no entries; unpacking it is an
// unpack like any other: no message, the beep, nothing written.
TEST_F(UnpackWorkflow, AnArchiveWithoutEntriesUnpacksToNothingWithoutAMessage) {
    ScriptUnpack(Put("leer.zip", zip_bytes::Build({})), Program("ziel"));
    ui::RunMainLoop();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(hl::Beeps(), 1);
    EXPECT_FALSE(Exists(Host("ziel")));
    EXPECT_EQ(Text(ui::UnpackArchiveField), "");
}

TEST_F(UnpackWorkflow, ExtractProgressShowsTheRoundedShareOfEntries) {
    const struct {
        float percent;
        int position;
    } cases[] = {{0.0f, 0}, {12.5f, 12}, {37.5f, 38}, {66.6667f, 67}, {100.0f, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(ui::OnExtractProgress("ignored.txt", c.percent), 0);
        EXPECT_EQ(Position(ui::UnpackProgressBar), c.position) << c.percent;
    }
    EXPECT_EQ(Text(ui::CurrentFileLabel), "Aktuelle Datei: "); // the name is not shown
}

TEST_F(UnpackWorkflow, AfterAPackTheFileProgressAlsoFollowsAnUnpack) {
    MakeFolder("ziel");
    hl::AnswerChooser({Put("Urlaubsbilder.jpg", std::string(300000, 'x'))});
    hl::Click(ui::SourceBrowseButton);
    ScriptFormatAndOutput(Program("out.zip"));
    hl::Click(ui::PackButton);
    ui::RunMainLoop();
    EXPECT_EQ(Position(ui::FileProgressBar), 0); // reset by the pack
    ScriptUnpack(Program("out.zip"), Program("ziel"));
    ui::RunMainLoop();
    EXPECT_EQ(ReadFile(Host("ziel/Urlaubsbilder.jpg")), std::string(300000, 'x'));
    EXPECT_EQ(hl::Beeps(), 2);
    // The pack's callback, still registered, saw the entry written; nothing resets it.
    EXPECT_EQ(Position(ui::FileProgressBar), 100);
    EXPECT_EQ(Text(ui::CurrentFileLabel), "Datei: ");
}

} // namespace
} // namespace workflow_test
