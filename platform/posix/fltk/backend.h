#pragma once
// What the parts of the FLTK backend share: the display, the default GUI font, the
// record of windows and controls. Internal to the backend (platform/posix/fltk/); the
// layers above see only platform/toolkit.h.
//
// Texts are UTF-8 on both sides of the seam and pass through as they are; only the
// unmasked fields turn paths between program form ("\") and host form ("/").
#include "platform/toolkit.h"

#include <FL/Enumerations.H>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Fl_Group;
class Fl_RGB_Image;
class Fl_Widget;
class Fl_Window;

namespace tk::fltk {

// Opens the display once and sets what every window shares (colours, focus, the event
// hook, the window class, the message boxes' button and caption); false without a display.
bool DisplayReady();

// The default GUI font: a sans-serif face at 8 points.
constexpr Fl_Font kGuiFace = FL_HELVETICA;
int GuiSize();
int PointsToPixels(int points);
// Height of a row of tab headers in the default GUI font.
int TabHeaderHeight();

// FLTK's text as a string; the empty text for none.
std::string TextOf(const char* utf8);

// Gives a shown top-level window its title in both title properties: _NET_WM_NAME as
// UTF-8 and WM_NAME in a form readers of that property decode right (Latin-1 STRING, or
// compound text for characters beyond it). FLTK itself puts UTF-8 bytes into WM_NAME.
void SetTitleProperties(Fl_Window* window, const std::string& utf8Title);

struct FontRec {
    Fl_Font face;
    int size;
};

struct ControlRec {
    Kind kind;
    int window;
    Fl_Widget* widget;
    bool masked = false;
    std::vector<Fl_Group*> pages; // tab control
};

// Something that knows which control it is.
struct Identity {
    int window = 0;
    int id = 0;
};
struct ChooserSession; // choosers.cpp: the open chooser

struct State {
    std::map<int, Fl_Window*> windows;
    std::map<int, ControlRec> controls;
    std::map<FontId, FontRec> fonts;
    std::map<ImageId, std::unique_ptr<Fl_RGB_Image>> images;
    std::vector<std::unique_ptr<char[]>> fontNames; // FLTK keeps the pointers
    FontId nextFont = 1;
    ImageId nextImage = 1;
    int fontSlots = 0;
    std::unique_ptr<Fl_RGB_Image> icon;
    int currentWindow = -1;
    Fl_Group* parent = nullptr;         // where the next control goes
    int offsetX = 0, offsetY = 0;       // of that parent within the window
    std::vector<std::string> selection; // the rest of a multiple file selection
    std::vector<int> order;             // control ids in creation order (focus order)
    ChooserTexts chooserTexts;          // as the program gave them
    struct DialogButtons {
        int pressedByEnter = -1, pressedByEscape = -1;
    };
    std::map<int, DialogButtons> dialogButtons; // by window number
    std::set<int> dropWindows;                  // window numbers that take drops
    // Who each reporting widget is; FLTK keeps pointers to them as callback data.
    std::vector<std::unique_ptr<Identity>> identities;
    ChooserSession* openChooser = nullptr; // choosers are modal: one at a time
    // FLTK's chooser and message-box labels are static pointers into these.
    std::array<std::string, 17> chooserLabels;
    std::string chooserCaption;
};

State& S();

ControlRec* Find(int id);
Fl_RGB_Image* ImageOf(ImageId image);
void Report(int window, int control, int subtype);
// A drop's text/uri-list, delivered to a window that takes drops: one DropEvent with the
// local files it names that have a program form.
void ReportDrop(int window, const char* uriList, int length);

// Gives the widget the keyboard focus. A group that keeps the focus itself (the tab
// control) gets it too, also from a control inside it.
void GiveFocus(Fl_Widget* widget);

// The program's number of a window; -1 for any other window (a chooser, a message box).
int WindowNumber(Fl_Window* window);

// The event hook (event pump): Tab order across tab pages, Ctrl+Tab between them, the
// dialog keys, the keys of an open chooser, and drags over a window that takes drops.
int Dispatch(int event, Fl_Window* window);
// The chooser's own keys (Enter, Escape) while one is open; true when it took the event.
bool ChooserKey(int event, Fl_Window* window);

} // namespace tk::fltk
