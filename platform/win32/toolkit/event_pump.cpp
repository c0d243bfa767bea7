// The Win32 backend's event pump: the window procedure turns the controls' notifications
// into reports on the shared queue while the system's message loop runs; the dialog
// manager (IsDialogMessage) moves the focus with Tab and Shift+Tab in creation order,
// across the tab pages.
#include "platform/win32/toolkit/backend.h"

#include "platform/event_queue.h"

#include <commctrl.h>

namespace tk {
namespace win32 {
namespace {

// A notification of a control (WM_COMMAND): what it reports, if anything.
void Notified(HWND control, unsigned code) {
    ControlRec* rec = FindByHandle(control);
    if (!rec) return;
    const int id = S().byHandle[control];
    switch (rec->kind) {
    case Kind::PushButton:
    case Kind::ImageButton:
    case Kind::CheckBox:
        if (code == BN_CLICKED) Report(rec->window, id, SubtypeClick);
        break;
    case Kind::ImageControl:
        if (code == STN_CLICKED) Report(rec->window, id, SubtypeClick);
        break;
    case Kind::TextField:
        if (code == EN_CHANGE && !S().quiet) Report(rec->window, id, SubtypeChange);
        if (code == EN_SETFOCUS) Report(rec->window, id, SubtypeFocus);
        if (code == EN_KILLFOCUS) Report(rec->window, id, SubtypeLostFocus);
        break;
    default: // group boxes, labels, progress bars and tab controls report nothing here
        break;
    }
}

// Windows of the program's own: the top-level window an event's message belongs to.
HWND ProgramRoot(HWND hwnd) {
    if (!hwnd) return nullptr;
    HWND root = ::GetAncestor(hwnd, GA_ROOT);
    return WindowNumber(root) >= 0 ? root : nullptr;
}

// One message: the dialog manager's keys first, then the usual translation and dispatch.
void Handle(MSG& message) {
    HWND root = ProgramRoot(message.hwnd);
    if (root && ::IsDialogMessageA(root, &message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
}

} // namespace

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // Enter and Escape make the dialog manager send IDOK and IDCANCEL without a
        // control; those are no control's reports.
        if (lParam) Notified(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        ControlRec* rec = header ? FindByHandle(header->hwndFrom) : nullptr;
        if (rec && rec->kind == Kind::TabControl && header->code == UINT(TCN_SELCHANGE)) {
            ShowSelectedPage(*rec);
            Report(rec->window, S().byHandle[header->hwndFrom], SubtypeTabChange);
        }
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        ControlRec* rec = FindByHandle(reinterpret_cast<HWND>(lParam));
        if (!rec || !rec->brush) break;
        ::SetBkColor(reinterpret_cast<HDC>(wParam), rec->color);
        return reinterpret_cast<LRESULT>(rec->brush);
    }
    case WM_CLOSE: {
        // A close request (close box, system menu, Alt+F4) only makes an event; the
        // window stays.
        const int number = WindowNumber(hwnd);
        if (number >= 0) events::Post(events::Event{CloseEvent, number, 0, SubtypeNone});
        return 0;
    }
    case WM_ACTIVATE: {
        // The focus leaves with the window and comes back to where it was, or to the
        // first control that takes it.
        // A window without controls yet, or a minimised one, keeps the system's handling.
        const int number = WindowNumber(hwnd);
        if (number < 0 || HIWORD(wParam)) break;
        WindowRec& window = S().windows[number];
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = ::GetFocus();
            if (focus && ::IsChild(hwnd, focus)) window.lastFocus = focus;
            return 0;
        }
        HWND target = window.lastFocus;
        if (!target || !::IsWindow(target) || !::IsWindowVisible(target) ||
            !::IsWindowEnabled(target))
            target = ::GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (!target) break;
        ::SetFocus(target);
        return 0;
    }
    default:
        break;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace win32

using namespace win32;

// --- Events ---------------------------------------------------------------------------
int WaitEvent() {
    events::Event e;
    while (!events::Next(e)) {
        // With no window left nothing can ever report; end the way a close request would.
        if (S().windows.empty()) return events::Deliver(events::Event{CloseEvent, 0, 0, 0});
        MSG message;
        if (::GetMessageA(&message, nullptr, 0, 0) <= 0)
            return events::Deliver(events::Event{CloseEvent, 0, 0, 0});
        Handle(message);
    }
    return events::Deliver(e);
}

int PollEvent() {
    events::Event e;
    bool have = events::Next(e);
    MSG message;
    while (!have && ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        Handle(message);
        have = events::Next(e);
    }
    return have ? events::Deliver(e) : 0;
}

} // namespace tk
