#pragma once
// What the parts of the Win32 backend share: the window classes, the default GUI font,
// the record of windows and controls, and the reports. Internal to the backend
// (platform/win32/toolkit/); the layers above see only platform/toolkit.h.
//
// Every text is UTF-8 on the program's side; the backend speaks to the system through the
// "W" calls only, converting at the call.
#include "platform/toolkit.h"
#include "platform/win32/windows_api.h"

// The common controls' message macros (TabCtrl_...) send through the "W" form, as every
// other message here.
#define SNDMSG ::SendMessageW

#include <map>
#include <string>
#include <vector>

namespace tk::win32 {

// Registers the window classes and the common controls once; false when that fails.
bool ClassesReady();

// The class of the program's windows and the class of the tab pages.
constexpr wchar_t kWindowClass[] = L"ZelvantoWindow";
constexpr wchar_t kPageClass[] = L"ZelvantoPage";

// A text of the program as the system shows it. Shown only, so a byte that is not UTF-8
// becomes U+FFFD rather than failing; paths go through host::ToWide, which refuses.
std::wstring Wide(const std::string& text);
// A text the system holds (a control's text, a name from a dialog) in program form; a lone
// surrogate becomes U+FFFD. Paths go through host::FromWide, which refuses.
std::string Narrow(const std::wstring& text);

// A control's child-window identifier: its number moved clear of IDOK and IDCANCEL, which
// the dialog manager sends on Enter and Escape.
constexpr int kIdBase = 1000;

// The window procedure of both classes (event pump): turns the controls' notifications
// into reports, gives the text fields their background, and turns a close request into
// an event.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The system's DPI (scale.cpp), and `pixels` at 96 DPI in pixels at that DPI: the program
// gives every position and size for 96 DPI, and the backend scales each where it makes a
// window or control.
int Dpi();
int Scaled(int pixels);
// The system's default GUI font (made at the system's DPI by the system).
HFONT GuiFont();
// The 24-bit picture `rgb` of width x height at scaledWidth x scaledHeight, each pixel the
// mean of the source area it covers.
std::vector<unsigned char> ScaledPicture(int width, int height, const unsigned char* rgb,
                                         int scaledWidth, int scaledHeight);

struct ControlRec {
    Kind kind;
    int window;
    HWND hwnd;
    bool masked = false;
    HBRUSH brush = nullptr; // the background, when one was set
    COLORREF color = 0;
    std::vector<HWND> pages; // tab control
};

struct WindowRec {
    HWND hwnd = nullptr;
    HWND lastFocus = nullptr; // restored when the window is activated again
    HWND owner = nullptr;     // a dialog's owner, disabled while the dialog is open
    int pressedByEnter = -1, pressedByEscape = -1; // a dialog's default and cancel buttons
    bool takesDrops = false;                       // AcceptDrops: WM_DROPFILES is reported
};

struct State {
    std::map<int, WindowRec> windows;
    std::map<int, ControlRec> controls;
    std::map<HWND, int> byHandle; // control window -> control number
    std::vector<int> order;       // control numbers in creation order (the focus order)
    std::map<FontId, HFONT> fonts;
    std::map<ImageId, HBITMAP> images;
    FontId nextFont = 1;
    ImageId nextImage = 1;
    HICON icon = nullptr;
    int currentWindow = -1;
    HWND parent = nullptr;              // where the next control goes
    bool quiet = false;                 // a text replaced by the program: no report of its own
    std::vector<std::string> selection; // the rest of a multiple file selection
    ChooserTexts chooserTexts;          // as the program gave them
};

State& S();

ControlRec* Find(int id);
ControlRec* FindByHandle(HWND hwnd);
// The program's number of a top-level window; -1 for any other window.
int WindowNumber(HWND hwnd);
HBITMAP BitmapOf(ImageId image);
void Report(int window, int control, int subtype);

// Shows the page of the tab control's selected tab and hides (and disables) the others.
void ShowSelectedPage(ControlRec& tabs);
// Places every page of the tab control inside it, below its header rows.
void PlacePages(ControlRec& tabs);

// Disables the program's windows while a modal chooser runs; enables them again after.
class ModalScope {
  public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    HWND owner() const { return owner_; }

  private:
    HWND owner_ = nullptr;
    std::vector<HWND> disabled_;
};

} // namespace tk::win32
