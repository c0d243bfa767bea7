// What a chooser hands to the program: the refusal of names without a program form, the
// existing-folder rule, the result room, and where a typed text leads.
#include "platform/chooser_rules.h"
#include "platform/toolkit_headless.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using chooser::Mode;
using chooser::Outcome;

struct JudgeCase {
    const char* name;
    std::vector<std::string> relative; // below the test folder; "/"-absolute as they are
    Mode mode;
    Outcome outcome;
    std::vector<std::string> programRelative; // accepted: below the folder's program path
    std::string shown;                        // refused: the name or folder in the message
};

TEST(ChooserRules, ChoicesAreAcceptedOrRefusedAsAWhole) {
    testing_support::TempDir tmp;
    std::filesystem::create_directories(tmp.host("Bilder"));
    std::filesystem::create_directories(tmp.host("Schnee\u2603"));
    const std::string missing = tmp.host("fehlt");
    const JudgeCase cases[] = {
        {"plain names",
         {"a.txt", "Bilder/M\u00e4rz \u20ac.jpg"},
         Mode::Files,
         Outcome::Accepted,
         {"a.txt", "Bilder\\M\xE4rz \x80.jpg"},
         ""},
        {"a file need not exist, its folder must",
         {"fehlt/x.txt"},
         Mode::Files,
         Outcome::MissingFolder,
         {},
         ""},
        {"no cp1252 form",
         {"a.txt", "Schneemann \u2603.txt"},
         Mode::Files,
         Outcome::Unnamable,
         {},
         "Schneemann ?.txt"},
        {"a backslash in the name", {"a\\b.txt"}, Mode::Files, Outcome::Unnamable, {}, "a\\b.txt"},
        {"the folder has no cp1252 form",
         {"Schnee\u2603/a.txt"},
         Mode::Files,
         Outcome::Unnamable,
         {},
         "Schnee?"},
        {"a folder choice need not exist",
         {"fehlt"},
         Mode::Folder,
         Outcome::Accepted,
         {"fehlt"},
         ""},
        {"a folder without cp1252 form",
         {"Schnee\u2603"},
         Mode::Folder,
         Outcome::Unnamable,
         {},
         "Schnee?"},
        {"nothing chosen", {}, Mode::Files, Outcome::Cancelled, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> hostPaths;
        for (const auto& r : c.relative)
            hostPaths.push_back(tmp.host(r));
        auto verdict = chooser::Judge(hostPaths, c.mode);
        EXPECT_EQ(verdict.outcome, c.outcome);
        std::vector<std::string> expected;
        for (const auto& r : c.programRelative)
            expected.push_back(tmp.program() + "\\" + r);
        EXPECT_EQ(verdict.paths, expected);
        // A missing folder is shown as the user picked it.
        EXPECT_EQ(verdict.shown, c.outcome == Outcome::MissingFolder ? missing : c.shown);
    }
}

TEST(ChooserRules, AChoiceBeyondTheResultRoomIsACancel) {
    // 512 paths of 999 characters, each with its end byte, fill the 512,000 exactly; one
    // character more does not fit.
    for (size_t extra : {0, 1}) {
        std::vector<std::string> paths(512, "/tmp/" + std::string(994, 'n'));
        paths.back() += std::string(extra, 'n');
        auto verdict = chooser::Judge(paths, Mode::Files);
        EXPECT_EQ(verdict.outcome, extra == 0 ? Outcome::Accepted : Outcome::Cancelled);
    }
}

TEST(ChooserRules, RefusalsNameWhatCannotBeUsed) {
    tk::ChooserTexts t;
    t.unnamableBefore = "Name \x84";
    t.unnamableAfter = "\x93 geht nicht.";
    t.missingFolderBefore = "Ordner \x84";
    t.missingFolderAfter = "\x93 fehlt.";
    EXPECT_EQ(chooser::RefusalMessage(t, {Outcome::Unnamable, {}, "a?.txt"}),
              "Name \x84"
              "a?.txt\x93 geht nicht.");
    EXPECT_EQ(chooser::RefusalMessage(t, {Outcome::MissingFolder, {}, "/home/x"}),
              "Ordner \x84/home/x\x93 fehlt.");
    EXPECT_EQ(chooser::RefusalMessage(t, {Outcome::Accepted, {"\\a"}, ""}), "");
}

TEST(ChooserRules, TypedTextsLeadFromTheShownFolder) {
    struct Case {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"/home/anna/Bilder/", "/home/anna/Bilder"},
        {"/home//anna/./Bilder/../Musik", "/home/anna/Musik"},
        {"urlaub.zip", "/srv/daten/urlaub.zip"},
        {"Bilder/M\u00e4rz.jpg", "/srv/daten/Bilder/M\u00e4rz.jpg"},
        {"../alt", "/srv/alt"},
        {"../../../..", "/"},
        {"~", "/home/anna"},
        {"~/Desktop/a.txt", "/home/anna/Desktop/a.txt"},
        {"~anna", "/srv/daten/~anna"}, // only the user's own home has a short form
        {".", "/srv/daten"},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooser::ResolveTyped("/srv/daten", c.typed, "/home/anna"), c.expected)
            << c.typed;
}

// The headless backend applies the same rule to answers given as host paths: the refused
// choice is told, and the chooser opened again takes the next answer.
TEST(ChooserRules, HeadlessChoosersRefuseAndAskAgain) {
    namespace hl = tk::headless;
    hl::Reset();
    testing_support::TempDir tmp;
    tk::ChooserTexts t;
    t.caption = "Zelvanto";
    t.unnamableBefore = "Error, der Name \x84";
    t.unnamableAfter = "\x93.";
    tk::SetChooserTexts(t);
    hl::AnswerChooserOnHost({tmp.host("a.txt"), tmp.host("\u2603.txt")});
    hl::AnswerChooserOnHost({tmp.host("a.txt"), tmp.host("b.txt")});
    EXPECT_EQ(tk::OpenFileRequester("T", "", "Alle|*.*", 0, true), tmp.program() + "\\a.txt");
    EXPECT_EQ(tk::NextSelectedFile(), tmp.program() + "\\b.txt");
    EXPECT_EQ(tk::NextSelectedFile(), "");
    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    EXPECT_EQ(hl::MessageBoxes()[0].caption, "Zelvanto");
    EXPECT_EQ(hl::MessageBoxes()[0].text, "Error, der Name \x84?.txt\x93.");
    EXPECT_EQ(hl::ChooserRequests().size(), 1u);
    // A refused choice with nothing queued after it is a cancel.
    hl::AnswerChooserOnHost({tmp.host("\u2603")});
    EXPECT_EQ(tk::PathRequester("Ausgabeort:", ""), "");
    EXPECT_EQ(hl::MessageBoxes().size(), 2u);
    hl::Reset();
}

} // namespace
