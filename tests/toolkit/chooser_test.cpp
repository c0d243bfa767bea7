// The FLTK choosers and their message boxes on a real X display, with the program's own
// texts: everything readable is German, every label fits its button, a refused name is
// told in a box captioned "Zelvanto" with an "OK" button. The widgets are read while the
// chooser runs, from a timer callback that waits for the chooser's window to appear.
// Skipped when there is no display (./dev test provides one).
#include "platform/toolkit.h"
#include "ui/ui_state.h"

// GoogleTest first: Xlib's macros (None, Bool) would otherwise break its templates.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

void Collect(Fl_Group* group, std::vector<Fl_Widget*>& out) {
    for (int i = 0; i < group->children(); ++i) {
        out.push_back(group->child(i));
        if (auto* g = group->child(i)->as_group()) Collect(g, out);
    }
}

Fl_Window* ShownWindow(const std::string& title) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->shown() && w->visible() && w->label() && title == w->label()) return w;
    return nullptr;
}

// What a window shows: its visible labels, menu entries included, and the buttons whose
// label does not fit.
struct Shown {
    std::set<std::string> texts;
    std::vector<std::string> cramped;
};

Shown Read(Fl_Window* window) {
    Shown shown;
    std::vector<Fl_Widget*> all;
    Collect(window, all);
    for (Fl_Widget* w : all) {
        if (!w->visible_r()) continue;
        if (w->label() && *w->label()) shown.texts.insert(w->label());
        if (auto* menu = dynamic_cast<Fl_Menu_*>(w))
            for (int i = 0; i < menu->size(); ++i)
                if (const char* text = menu->text(i)) shown.texts.insert(text);
        if (!dynamic_cast<Fl_Button*>(w) || !w->label() || !*w->label()) continue;
        // The room the label has: the button less its check box, arrow or frame.
        int room = w->w() - 4;
        if (dynamic_cast<Fl_Check_Button*>(w)) room = w->w() - w->labelsize() - 6;
        if (dynamic_cast<Fl_Return_Button*>(w)) room = w->w() - w->h();
        fl_font(w->labelfont(), w->labelsize());
        if (fl_width(w->label()) > room) shown.cramped.push_back(w->label());
    }
    return shown;
}

void Press(Fl_Window* window, int key) {
    Fl::e_keysym = key;
    Fl::e_state = 0;
    Fl::handle(FL_KEYBOARD, window);
}

// One chooser run: waits (from a timer) for the chooser titled `title`, reads it, types
// `typed` into its name field and presses Enter; a message box that comes is read and
// closed; then Escape ends the chooser.
struct ChooserRun {
    ChooserRun(std::string t, std::string text) : title(std::move(t)), typed(std::move(text)) {}
    std::string title, typed;
    Shown chooser, box;
    std::string boxCaption;
    int stage = 0, ticks = 0;
    bool timedOut = false;

    static void Tick(void* data) {
        auto* run = static_cast<ChooserRun*>(data);
        if (++run->ticks > 10000) { // 100 s at most: a hung chooser fails instead
            run->timedOut = true;
            if (Fl_Window* w = ShownWindow(run->title)) w->hide();
            return;
        }
        Fl::add_timeout(0.01, Tick, data);
        Fl_Window* chooser = ShownWindow(run->title);
        if (run->stage == 0 && chooser) {
            run->chooser = Read(chooser);
            run->stage = 1;
            if (run->typed.empty()) return;
            std::vector<Fl_Widget*> all;
            Collect(chooser, all);
            for (Fl_Widget* w : all)
                if (auto* field = dynamic_cast<Fl_File_Input*>(w)) field->value(run->typed.c_str());
            Press(chooser, FL_Enter); // returns when the message box is closed
        } else if (run->stage == 1) {
            for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
                if (w != chooser && w->shown() && w->modal() && w->label()) {
                    run->boxCaption = w->label();
                    run->box = Read(w);
                    w->hide();
                    return;
                }
            if (chooser) {
                Press(chooser, FL_Escape);
                run->stage = 2;
            }
        } else if (run->stage == 2) {
            // Escape again until the chooser has gone: a key that arrives while FLTK still
            // counts the closed box as the modal window is dropped.
            if (chooser)
                Press(chooser, FL_Escape);
            else
                Fl::remove_timeout(Tick, data);
        }
    }
};

class FltkChooser : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        ui::PrepareChoosers();
    }
    void TearDown() override { Fl::remove_timeout(ChooserRun::Tick); }
};

TEST_F(FltkChooser, FileChooserIsGermanAndTellsARefusedNameInABox) {
    ChooserRun run{"Bitte w\u00e4hlen Sie die Datei/n aus:", "/tmp/Schnee\\mann \u2603.txt"};
    Fl::add_timeout(0.0, ChooserRun::Tick, &run);
    std::string chosen = tk::OpenFileRequester("Bitte wählen Sie die Datei/n aus:", "",
                                               "Alle Dateien (*.*)|*.*", 0, true);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(chosen, ""); // refused, then cancelled
    for (const char* text : {"Typ:", "Favoriten", "Vorschau", "Versteckte Dateien anzeigen",
                             "Dateiname:", "OK", "Abbrechen", "Alle Dateien (*)",
                             "Eigenes Dateimuster:", "Zu den Favoriten hinzuf\u00fcgen",
                             "Favoriten verwalten", "Dateisysteme"})
        EXPECT_TRUE(run.chooser.texts.count(text)) << text;
    for (const char* english :
         {"Show:", "Favorites", "Preview", "Show hidden files", "Filename:", "Cancel",
          "All Files (*)", "Custom Filter", "Add to Favorites", "Manage Favorites", "File Systems"})
        EXPECT_FALSE(run.chooser.texts.count(english)) << english;
    EXPECT_TRUE(run.chooser.cramped.empty()) << run.chooser.cramped.front();

    EXPECT_EQ(run.boxCaption, "Zelvanto");
    EXPECT_TRUE(run.box.texts.count("OK"));
    EXPECT_FALSE(run.box.texts.count("Close"));
    // The message, whatever lines the box breaks it into.
    const std::string message =
        "Error, der Name \u201eSchnee\\mann \u2603.txt\u201c kann nicht verwendet werden, weil er "
        "Zeichen enth\u00e4lt, die dieses Programm nicht darstellen kann. Bitte benennen Sie die "
        "Datei um oder w\u00e4hlen Sie eine andere.";
    bool found = false;
    for (std::string text : run.box.texts) {
        for (char& c : text)
            if (c == '\n') c = ' ';
        found = found || text == message;
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(run.box.cramped.empty());
}

TEST_F(FltkChooser, FolderChooserNamesAFolderAndOffersNoFilter) {
    ChooserRun run{"Ausgabeort:", ""};
    Fl::add_timeout(0.0, ChooserRun::Tick, &run);
    EXPECT_EQ(tk::PathRequester("Ausgabeort:", ""), "");
    ASSERT_FALSE(run.timedOut);
    for (const char* text : {"Ordner:", "OK", "Abbrechen"})
        EXPECT_TRUE(run.chooser.texts.count(text)) << text;
    for (const char* hidden : {"Dateiname:", "Typ:", "Alle Dateien (*)", "All Files (*)"})
        EXPECT_FALSE(run.chooser.texts.count(hidden)) << hidden;
    EXPECT_TRUE(run.chooser.cramped.empty()) << run.chooser.cramped.front();
}

} // namespace
