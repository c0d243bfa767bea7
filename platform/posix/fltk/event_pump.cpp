// The FLTK backend's event pump: the program's events come from the shared queue, filled
// by the widgets' reports while FLTK waits; keyboard navigation follows the program's
// creation order.
#include "platform/posix/fltk/backend.h"

#include "platform/event_queue.h"

#include <FL/Fl.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

namespace tk {
namespace fltk {
namespace {

bool TakesFocus(const ControlRec& c) {
    switch (c.kind) {
    case Kind::PushButton:
    case Kind::ImageButton:
    case Kind::TextField:
    case Kind::CheckBox:
    case Kind::TabControl: // takes it itself (ProgramTabs); arrows then switch the pages
        return c.widget->visible_r() && c.widget->active_r();
    default:
        return false;
    }
}

// Tab and Shift+Tab move through the window's controls in creation order, across tab
// pages, skipping what is hidden or disabled. FLTK's own navigation would keep the focus
// inside the innermost group (one tab page).
bool MoveFocus(Fl_Window* window, int step) {
    auto& s = S();
    const int number = WindowNumber(window);
    if (number < 0) return false;
    std::vector<Fl_Widget*> ring;
    for (int id : s.order) {
        auto it = s.controls.find(id);
        if (it != s.controls.end() && it->second.window == number && TakesFocus(it->second))
            ring.push_back(it->second.widget);
    }
    if (ring.empty()) return false;
    int at = -1;
    for (size_t i = 0; i < ring.size() && at < 0; ++i)
        if (ring[i] == Fl::focus()) at = int(i);
    for (size_t i = 0; i < ring.size() && at < 0; ++i) // inside a control, not on a page
        if (Fl::focus() && !ring[i]->as_group() && ring[i]->contains(Fl::focus())) at = int(i);
    int n = int(ring.size());
    int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    GiveFocus(ring[size_t(next)]);
    return true;
}

// Ctrl+Tab and Ctrl+Page Down select the next tab, Ctrl+Shift+Tab and Ctrl+Page Up the one
// before, around the ends, as every tabbed window does. The focus, when it was on the page
// that goes, moves to the tab control.
bool SwitchPage(Fl_Window* window, int step) {
    const int number = WindowNumber(window);
    for (auto& [id, c] : S().controls) {
        if (c.window != number || c.kind != Kind::TabControl || c.pages.empty()) continue;
        auto* tabs = static_cast<Fl_Tabs*>(c.widget);
        const int n = int(c.pages.size());
        int at = 0;
        while (at < n && c.pages[size_t(at)] != tabs->value())
            ++at;
        Fl_Group* next = c.pages[size_t(((at + step) % n + n) % n)];
        const bool focusLeaves = Fl::focus() && tabs->value()->contains(Fl::focus());
        tabs->value(next);
        if (focusLeaves) GiveFocus(tabs);
        tabs->do_callback();
        return true;
    }
    return false;
}

// The dialog keys: Enter presses the focused push button, else the window's default
// button; Escape presses its cancel button.
bool DialogKey(Fl_Window* window) {
    const int number = WindowNumber(window);
    auto it = S().dialogButtons.find(number);
    if (it == S().dialogButtons.end()) return false;
    int button = -1;
    switch (Fl::event_key()) {
    case FL_Enter:
    case FL_KP_Enter:
        button = it->second.pressedByEnter;
        for (const auto& [id, c] : S().controls)
            if (c.window == number && c.kind == Kind::PushButton && c.widget == Fl::focus())
                button = id;
        break;
    case FL_Escape:
        button = it->second.pressedByEscape;
        break;
    default:
        return false;
    }
    if (!Find(button)) return false;
    Report(number, button, SubtypeClick);
    return true;
}

} // namespace

void GiveFocus(Fl_Widget* widget) {
    // take_focus leaves the focus where it is when it is inside the widget.
    if (widget->as_group()) {
        if (widget->handle(FL_FOCUS)) Fl::focus(widget);
    } else {
        widget->take_focus();
    }
}

int WindowNumber(Fl_Window* window) {
    for (const auto& [n, w] : S().windows)
        if (w == window) return n;
    return -1;
}

// A drag over a window that takes drops is taken by the window itself, wherever it is over
// the window: no text field turns the dropped list into text. The window is made the
// widget below the mouse, so that the dropped data are pasted to it. While a modal window
// is open nothing is taken.
namespace {
bool TakeDrag(int event, Fl_Window* window) {
    if (event != FL_DND_ENTER && event != FL_DND_DRAG && event != FL_DND_LEAVE &&
        event != FL_DND_RELEASE)
        return false;
    const int number = WindowNumber(window);
    if (number < 0 || !S().dropWindows.count(number) || Fl::modal()) return false;
    if (event != FL_DND_LEAVE) Fl::belowmouse(window);
    return true;
}
} // namespace

int Dispatch(int event, Fl_Window* window) {
    if (ChooserKey(event, window)) return 1;
    if (TakeDrag(event, window)) return 1;
    if (event == FL_KEYBOARD && (Fl::event_state() & FL_CTRL) &&
        !(Fl::event_state() & (FL_ALT | FL_META))) {
        const bool back = Fl::event_key() == FL_Page_Up ||
                          (Fl::event_key() == FL_Tab && (Fl::event_state() & FL_SHIFT));
        const bool forward = Fl::event_key() == FL_Page_Down ||
                             (Fl::event_key() == FL_Tab && !(Fl::event_state() & FL_SHIFT));
        if ((back || forward) && SwitchPage(window, back ? -1 : 1)) return 1;
    }
    // A modal dialog takes the keys, wherever X delivered them (with no window manager
    // they go to the window under the pointer).
    if (event == FL_KEYBOARD && DialogKey(Fl::modal() ? Fl::modal() : window)) return 1;
    if (event == FL_KEYBOARD && Fl::event_key() == FL_Tab &&
        !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) &&
        MoveFocus(window, (Fl::event_state() & FL_SHIFT) ? -1 : 1))
        return 1;
    return Fl::handle_(event, window);
}

} // namespace fltk

using namespace fltk;

// --- Events ---------------------------------------------------------------------------
int WaitEvent() {
    events::Event e;
    while (!events::Next(e)) {
        // With no window left nothing can ever report; end the way a close request would.
        if (S().windows.empty()) return events::Deliver(events::Event{CloseEvent, 0, 0, 0});
        Fl::wait();
    }
    return events::Deliver(e);
}

void AcceptDrops(int window) {
    S().dropWindows.insert(window);
}

int PollEvent() {
    events::Event e;
    if (!events::Next(e)) {
        if (!S().windows.empty()) Fl::check();
        if (!events::Next(e)) return 0;
    }
    return events::Deliver(e);
}

} // namespace tk
