// The Win32 backend's event pump: the window procedure turns the controls' notifications
// into reports on the shared queue while the system's message loop runs; the dialog
// manager (IsDialogMessage) moves the focus with Tab and Shift+Tab in creation order,
// across the tab pages.
#include "platform/win32/toolkit/backend.h"

#include "platform/event_queue.h"

#include <commctrl.h>
#include <shellapi.h>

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

bool TakesFocus(const ControlRec& c) {
    switch (c.kind) {
    case Kind::PushButton:
    case Kind::ImageButton:
    case Kind::TextField:
    case Kind::CheckBox:
    case Kind::TabControl:
        return ::IsWindowVisible(c.hwnd) && ::IsWindowEnabled(c.hwnd) &&
               ::IsWindowEnabled(::GetParent(c.hwnd));
    default:
        return false;
    }
}

// Tab and Shift+Tab move through the window's controls in creation order, across the tab
// pages, the tab control included. The dialog manager would pass over the tab control,
// which is the container of its pages.
bool MoveFocus(HWND root, int step) {
    const int number = WindowNumber(root);
    std::vector<HWND> ring;
    for (int id : S().order) {
        const ControlRec& c = S().controls.at(id);
        if (c.window == number && TakesFocus(c)) ring.push_back(c.hwnd);
    }
    if (ring.empty()) return false;
    HWND focus = ::GetFocus();
    int at = -1;
    for (size_t i = 0; i < ring.size() && at < 0; ++i)
        if (ring[i] == focus) at = int(i);
    const int n = int(ring.size());
    const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    HWND target = ring[size_t(next)];
    ::SetFocus(target);
    ControlRec* rec = FindByHandle(target);
    if (rec && rec->kind == Kind::TextField) ::SendMessageW(target, EM_SETSEL, 0, -1);
    return true;
}

// Ctrl+Tab and Ctrl+Page Down select the next tab, Ctrl+Shift+Tab and Ctrl+Page Up the one
// before, around the ends, as in every tabbed window.
bool SwitchPage(HWND root, int step) {
    const int number = WindowNumber(root);
    for (auto& [id, c] : S().controls) {
        if (c.window != number || c.kind != Kind::TabControl || c.pages.empty()) continue;
        const int n = int(c.pages.size());
        const int at = TabCtrl_GetCurSel(c.hwnd);
        TabCtrl_SetCurSel(c.hwnd, ((at + step) % n + n) % n);
        ShowSelectedPage(c);
        Report(c.window, id, SubtypeTabChange);
        return true;
    }
    return false;
}

bool Down(int key) {
    return (::GetKeyState(key) & 0x8000) != 0;
}

// The keys the program handles itself: Tab and Ctrl+Tab (and their pages' keys).
bool OwnKey(HWND root, const MSG& message) {
    if (message.message != WM_KEYDOWN || Down(VK_MENU)) return false;
    const bool ctrl = Down(VK_CONTROL), shift = Down(VK_SHIFT);
    switch (message.wParam) {
    case VK_TAB:
        return ctrl ? SwitchPage(root, shift ? -1 : 1) : MoveFocus(root, shift ? -1 : 1);
    case VK_NEXT:
    case VK_PRIOR:
        return ctrl && SwitchPage(root, message.wParam == VK_NEXT ? 1 : -1);
    default:
        return false;
    }
}

// One message: the program's own keys, the dialog manager's keys, then the usual
// translation and dispatch.
void Handle(MSG& message) {
    HWND root = ProgramRoot(message.hwnd);
    if (root && OwnKey(root, message)) return;
    if (root && ::IsDialogMessageW(root, &message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

} // namespace

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // Enter and Escape make the dialog manager send IDOK and IDCANCEL without a
        // control: they press a dialog's default and cancel buttons, and nothing else.
        if (lParam) {
            Notified(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        } else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            const int number = WindowNumber(hwnd);
            auto it = S().windows.find(number);
            if (it != S().windows.end()) {
                int button =
                    LOWORD(wParam) == IDOK ? it->second.pressedByEnter : it->second.pressedByEscape;
                if (Find(button)) Report(number, button, SubtypeClick);
            }
        }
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
    case WM_DROPFILES: {
        // Files dropped from the shell: one DropEvent with their full paths. A window
        // disabled by a modal dialog takes nothing.
        HDROP drop = reinterpret_cast<HDROP>(wParam);
        const int number = WindowNumber(hwnd);
        if (number >= 0 && S().windows[number].takesDrops && ::IsWindowEnabled(hwnd)) {
            std::vector<std::string> paths, unnamable;
            const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                std::wstring wide(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
                const UINT n = ::DragQueryFileW(drop, i, wide.data(), UINT(wide.size()));
                if (n == 0) continue;
                wide.resize(n);
                // A name with a lone surrogate (NTFS allows one) has no program form.
                std::string path;
                if (host::FromWide(wide, path))
                    paths.push_back(std::move(path));
                else
                    unnamable.push_back(Narrow(wide));
            }
            events::Post(events::Event{DropEvent, number, 0, SubtypeNone, std::move(paths),
                                       std::move(unnamable)});
        }
        ::DragFinish(drop);
        return 0;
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
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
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
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0)
            return events::Deliver(events::Event{CloseEvent, 0, 0, 0});
        Handle(message);
    }
    return events::Deliver(e);
}

void AcceptDrops(int window) {
    auto it = S().windows.find(window);
    if (it == S().windows.end()) return;
    it->second.takesDrops = true;
    ::DragAcceptFiles(it->second.hwnd, TRUE);
}

int PollEvent() {
    events::Event e;
    bool have = events::Next(e);
    MSG message;
    while (!have && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        Handle(message);
        have = events::Next(e);
    }
    return have ? events::Deliver(e) : 0;
}

} // namespace tk
