// What a Linux chooser hands to the program: the refusal of UTF-8 names without a program
// form and the existing-folder rule, in the judge itself and in the headless backend.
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
    std::filesystem::create_directories(tmp.host("Schnee\xFF"));
    const std::string missing = tmp.host("fehlt");
    const JudgeCase cases[] = {
        {"names in every script",
         {"a.txt", "Bilder/M\u00e4rz \u20ac.jpg",
          "Schnee\u2603/\u0141\u00f3d\u017a \U0001F600.txt"},
         Mode::Files,
         Outcome::Accepted,
         {"a.txt", "Bilder\\M\u00e4rz \u20ac.jpg",
          "Schnee\u2603\\\u0141\u00f3d\u017a \U0001F600.txt"},
         ""},
        {"a file need not exist, its folder must",
         {"fehlt/x.txt"},
         Mode::Files,
         Outcome::MissingFolder,
         {},
         ""},
        {"a name that is not UTF-8",
         {"a.txt", "Schneemann \xFF.txt"},
         Mode::Files,
         Outcome::Unnamable,
         {},
         "Schneemann \uFFFD.txt"},
        {"a backslash in the name", {"a\\b.txt"}, Mode::Files, Outcome::Unnamable, {}, "a\\b.txt"},
        {"a folder that is not UTF-8",
         {"Schnee\xFF/a.txt"},
         Mode::Files,
         Outcome::Unnamable,
         {},
         "Schnee\uFFFD"},
        {"a folder choice need not exist",
         {"fehlt"},
         Mode::Folder,
         Outcome::Accepted,
         {"fehlt"},
         ""},
        {"a folder in any script",
         {"Schnee\u2603"},
         Mode::Folder,
         Outcome::Accepted,
         {"Schnee\u2603"},
         ""},
        {"a folder that is not UTF-8",
         {"Schnee\xFF"},
         Mode::Folder,
         Outcome::Unnamable,
         {},
         "Schnee\uFFFD"},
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
            expected.push_back(tmp.program(r));
        EXPECT_EQ(verdict.paths, expected);
        // A missing folder is shown as the user picked it.
        EXPECT_EQ(verdict.shown, c.outcome == Outcome::MissingFolder ? missing : c.shown);
    }
}

// The headless backend applies the same rule to answers given as host paths: the refused
// choice is told, and the chooser opened again takes the next answer.
TEST(ChooserRules, HeadlessChoosersRefuseAndAskAgain) {
    namespace hl = tk::headless;
    hl::Reset();
    testing_support::TempDir tmp;
    tk::ChooserTexts t;
    t.caption = "Zelvanto";
    t.unnamableBefore = "Error, der Name „";
    t.unnamableAfter = "“.";
    tk::SetChooserTexts(t);
    hl::AnswerChooserOnHost({tmp.host("a.txt"), tmp.host("\xFF.txt")});
    hl::AnswerChooserOnHost({tmp.host("a.txt"), tmp.host("b.txt")});
    EXPECT_EQ(tk::OpenFileRequester("T", "", "Alle|*.*", 0, true), tmp.program("a.txt"));
    EXPECT_EQ(tk::NextSelectedFile(), tmp.program("b.txt"));
    EXPECT_EQ(tk::NextSelectedFile(), "");
    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    EXPECT_EQ(hl::MessageBoxes()[0].caption, "Zelvanto");
    EXPECT_EQ(hl::MessageBoxes()[0].text, "Error, der Name „\uFFFD.txt“.");
    EXPECT_EQ(hl::ChooserRequests().size(), 1u);
    // A refused choice with nothing queued after it is a cancel.
    hl::AnswerChooserOnHost({tmp.host("\xFF")});
    EXPECT_EQ(tk::PathRequester("Ausgabeort:", ""), "");
    EXPECT_EQ(hl::MessageBoxes().size(), 2u);
    hl::Reset();
}

} // namespace
