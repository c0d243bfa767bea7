// The FLTK backend's event pump: the program's events come from the shared queue, filled
// by the widgets' reports while FLTK waits; keyboard navigation follows the program's
// creation order.
#include "platform/posix/fltk/backend.h"

#include "platform/event_queue.h"

#include <FL/Fl.H>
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
        return c.widget->visible_r() && c.widget->active_r();
    // An FLTK tab control hands the focus on to its page at once; in the ring it would
    // catch Shift+Tab and send the focus forward again.
    default:
        return false;
    }
}

// Tab and Shift+Tab move through the window's controls in creation order, across tab
// pages, skipping what is hidden or disabled. FLTK's own navigation would keep the focus
// inside the innermost group (one tab page).
bool MoveFocus(Fl_Window* window, int step) {
    auto& s = S();
    int number = -1;
    for (const auto& [n, w] : s.windows)
        if (w == window) number = n;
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
    for (size_t i = 0; i < ring.size() && at < 0; ++i)
        if (Fl::focus() && ring[i]->contains(Fl::focus())) at = int(i); // inside a control
    int n = int(ring.size());
    int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    ring[size_t(next)]->take_focus();
    return true;
}

} // namespace

int Dispatch(int event, Fl_Window* window) {
    if (ChooserKey(event, window)) return 1;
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

int PollEvent() {
    events::Event e;
    if (!events::Next(e)) {
        if (!S().windows.empty()) Fl::check();
        if (!events::Next(e)) return 0;
    }
    return events::Deliver(e);
}

} // namespace tk
