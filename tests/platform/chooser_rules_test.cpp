// What a chooser hands to the program: the result room, the refusal message, and where a
// typed text leads. The judging of UTF-8 host names is the Linux chooser's (posix/).
#include "platform/chooser_rules.h"

#include <gtest/gtest.h>

namespace {

using chooser::Mode;
using chooser::Outcome;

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
    t.unnamableBefore = "Name „";
    t.unnamableAfter = "“ geht nicht.";
    t.missingFolderBefore = "Ordner „";
    t.missingFolderAfter = "“ fehlt.";
    EXPECT_EQ(chooser::RefusalMessage(t, {Outcome::Unnamable, {}, "a?.txt"}),
              "Name „a?.txt“ geht nicht.");
    EXPECT_EQ(chooser::RefusalMessage(t, {Outcome::MissingFolder, {}, "/home/x"}),
              "Ordner „/home/x“ fehlt.");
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

} // namespace
