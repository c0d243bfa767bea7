// The Win32 backend's windows and controls: the system's own control classes. Controls
// on a tab page are children of the page, so their coordinates are the page's as the
// program gives them, scaled to the system's DPI (scale.cpp). Texts are UTF-8 on the
// program's side and UTF-16 on the system's.
#include "platform/win32/toolkit/backend.h"

#include "platform/event_queue.h"

#include <commctrl.h>

#include <algorithm>

namespace tk {
namespace win32 {
namespace {

bool CanCreate(int id) {
    auto& s = S();
    return s.parent && s.currentWindow >= 0 && !s.controls.count(id);
}

// Creates a control of `windowClass` on the current parent, in the default GUI font,
// and records it; nullptr on failure.
HWND Place(int id, Kind kind, const wchar_t* windowClass, const std::string& text, DWORD style,
           DWORD exStyle, int x, int y, int w, int h) {
    if (!CanCreate(id)) return nullptr;
    auto& s = S();
    HWND hwnd =
        ::CreateWindowExW(exStyle, windowClass, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                          Scaled(x), Scaled(y), Scaled(w), Scaled(h), s.parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdBase + id)),
                          ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return nullptr;
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    s.controls[id] = ControlRec{kind, s.currentWindow, hwnd, false, nullptr, 0, {}};
    s.byHandle[hwnd] = id;
    s.order.push_back(id);
    return hwnd;
}

DWORD WindowStyle(unsigned style) {
    DWORD result = WS_OVERLAPPED;
    if (style & StyleCaption) result |= WS_CAPTION;
    if (style & StyleSystemMenu) result |= WS_SYSMENU;
    if (style & StyleMinimizeBox) result |= WS_MINIMIZEBOX;
    return result;
}

// The height of the tab control's header rows: rows times the height of one tab item.
int HeaderHeight(HWND tabs) {
    RECT item{};
    if (!TabCtrl_GetItemRect(tabs, 0, &item)) return 0;
    return TabCtrl_GetRowCount(tabs) * (item.bottom - item.top);
}

} // namespace

void PlacePages(ControlRec& tabs) {
    RECT client{};
    ::GetClientRect(tabs.hwnd, &client);
    const int header = HeaderHeight(tabs.hwnd);
    // 2 pixels in from the left, below the header rows, 4 pixels narrower than the tab
    // control's client area and H + 6 pixels lower, where H is the header rows' height.
    for (HWND page : tabs.pages)
        ::SetWindowPos(page, nullptr, Scaled(2), header + Scaled(4), client.right - Scaled(4),
                       client.bottom - header - Scaled(6), SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowSelectedPage(ControlRec& tabs) {
    const int selected = TabCtrl_GetCurSel(tabs.hwnd);
    for (size_t i = 0; i < tabs.pages.size(); ++i) {
        HWND page = tabs.pages[i];
        const bool shown = int(i) == selected;
        if (!shown) {
            // The focus does not stay on a control of a hidden page.
            HWND focus = ::GetFocus();
            if (focus && ::IsChild(page, focus)) ::SetFocus(tabs.hwnd);
        }
        ::EnableWindow(page, shown);
        ::ShowWindow(page, shown ? SW_SHOW : SW_HIDE);
    }
}

} // namespace win32

using namespace win32;

// --- Windows --------------------------------------------------------------------------
bool OpenWindow(int window, int x, int y, int width, int height, const std::string& title,
                unsigned style, int owner) {
    auto& s = S();
    if (s.windows.count(window) || !ClassesReady()) return false;
    auto ownerIt = s.windows.find(owner);
    HWND ownerWindow = ownerIt == s.windows.end() ? nullptr : ownerIt->second.hwnd;
    const DWORD windowStyle = WindowStyle(style);
    // The outer size that gives the asked client area (at the system's DPI) with this style.
    RECT outer{0, 0, Scaled(width), Scaled(height)};
    ::AdjustWindowRectEx(&outer, windowStyle, FALSE, WS_EX_CONTROLPARENT);
    HWND hwnd =
        ::CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, Wide(title).c_str(), windowStyle,
                          Scaled(x), Scaled(y), outer.right - outer.left, outer.bottom - outer.top,
                          ownerWindow, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    if (s.icon) {
        ::SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(s.icon));
        ::SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(s.icon));
    }
    s.windows[window] = WindowRec{hwnd, nullptr, ownerWindow};
    s.currentWindow = window;
    s.parent = hwnd;
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    ::UpdateWindow(hwnd);
    // An owned window stays above its owner; the disabled owner takes no input until the
    // dialog closes, as with the system's own dialogs.
    if (ownerWindow) ::EnableWindow(ownerWindow, FALSE);
    return true;
}

void CloseWindow(int window) {
    auto& s = S();
    auto it = s.windows.find(window);
    if (it == s.windows.end()) return;
    HWND hwnd = it->second.hwnd;
    HWND owner = it->second.owner;
    s.windows.erase(it);
    std::erase_if(s.order, [&](int id) { return s.controls.at(id).window == window; });
    for (auto c = s.controls.begin(); c != s.controls.end();) {
        if (c->second.window != window) {
            ++c;
            continue;
        }
        s.byHandle.erase(c->second.hwnd);
        if (c->second.brush) ::DeleteObject(c->second.brush);
        c = s.controls.erase(c);
    }
    if (s.currentWindow == window) {
        s.currentWindow = -1;
        s.parent = nullptr;
    }
    // The owner is enabled before the dialog goes, so that the activation returns to it.
    if (owner && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
    ::DestroyWindow(hwnd);
}

void SetDialogButtons(int window, int defaultButton, int cancelButton) {
    auto it = S().windows.find(window);
    if (it == S().windows.end()) return;
    it->second.pressedByEnter = defaultButton;
    it->second.pressedByEscape = cancelButton;
}

void FocusControl(int id) {
    ControlRec* rec = Find(id);
    if (!rec) return;
    // Also where the focus returns when the window is activated again.
    S().windows[rec->window].lastFocus = rec->hwnd;
    ::SetFocus(rec->hwnd);
}

bool IsWindowOpen(int window) {
    return S().windows.count(window) != 0;
}

// --- Controls -------------------------------------------------------------------------
bool CreateButton(int id, int x, int y, int w, int h, const std::string& text) {
    return Place(id, Kind::PushButton, L"Button", text, BS_PUSHBUTTON | WS_TABSTOP, 0, x, y, w, h);
}

bool CreateImageButton(int id, int x, int y, int w, int h, ImageId image) {
    HWND hwnd = Place(id, Kind::ImageButton, L"Button", "", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP,
                      0, x, y, w, h);
    if (!hwnd) return false;
    if (HBITMAP bitmap = BitmapOf(image))
        ::SendMessageW(hwnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    return true;
}

bool CreateTextField(int id, int x, int y, int w, int h, const std::string& text, bool masked) {
    DWORD style = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | (masked ? ES_PASSWORD : 0);
    if (!Place(id, Kind::TextField, L"Edit", text, style, WS_EX_CLIENTEDGE, x, y, w, h))
        return false;
    S().controls[id].masked = masked;
    return true;
}

bool CreateGroupBox(int id, int x, int y, int w, int h, const std::string& caption) {
    return Place(id, Kind::GroupBox, L"Button", caption, BS_GROUPBOX, 0, x, y, w, h);
}

bool CreateTextLabel(int id, int x, int y, int w, int h, const std::string& text) {
    return Place(id, Kind::TextLabel, L"Static", text, SS_LEFT, 0, x, y, w, h);
}

bool CreateCheckBox(int id, int x, int y, int w, int h, const std::string& text) {
    return Place(id, Kind::CheckBox, L"Button", text, BS_AUTOCHECKBOX | WS_TABSTOP, 0, x, y, w, h);
}

bool CreateProgressBar(int id, int x, int y, int w, int h, int minimum, int maximum) {
    HWND hwnd = Place(id, Kind::ProgressBar, PROGRESS_CLASSW, "", 0, 0, x, y, w, h);
    if (!hwnd) return false;
    ::SendMessageW(hwnd, PBM_SETRANGE32, WPARAM(minimum), LPARAM(maximum));
    ::SendMessageW(hwnd, PBM_SETPOS, WPARAM(minimum), 0);
    return true;
}

bool CreateImageControl(int id, int x, int y, int w, int h, ImageId image) {
    HWND hwnd = Place(id, Kind::ImageControl, L"Static", "", SS_BITMAP | SS_NOTIFY, 0, x, y, w, h);
    if (!hwnd) return false;
    // The static control takes the bitmap's size when the bitmap is set.
    if (HBITMAP bitmap = BitmapOf(image))
        ::SendMessageW(hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    return true;
}

bool CreateTabControl(int id, int x, int y, int w, int h) {
    return Place(id, Kind::TabControl, WC_TABCONTROLW, "", WS_TABSTOP | WS_CLIPSIBLINGS,
                 WS_EX_TRANSPARENT | WS_EX_CONTROLPARENT, x, y, w, h);
}

bool AddTab(int tabControl, const std::string& text) {
    auto* rec = Find(tabControl);
    if (!rec || rec->kind != Kind::TabControl) return false;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    std::wstring label = Wide(text);
    item.pszText = label.data();
    const int index = int(rec->pages.size());
    if (::SendMessageW(rec->hwnd, TCM_INSERTITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)) <
        0)
        return false;
    // The page: an invisible container of the controls created next; only the selected
    // tab's page is shown, and the selection stays on the first tab.
    HWND page =
        ::CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0,
                          0, rec->hwnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!page) {
        ::SendMessageW(rec->hwnd, TCM_DELETEITEM, WPARAM(index), 0);
        return false;
    }
    rec->pages.push_back(page);
    if (index == 0) TabCtrl_SetCurSel(rec->hwnd, 0);
    PlacePages(*rec);
    ShowSelectedPage(*rec);
    S().parent = page;
    return true;
}

void EndTabs() {
    auto& s = S();
    auto it = s.windows.find(s.currentWindow);
    if (it != s.windows.end()) s.parent = it->second.hwnd;
}

void SetFont(int id, FontId font) {
    auto* rec = Find(id);
    if (!rec) return;
    auto it = S().fonts.find(font);
    HFONT handle = it == S().fonts.end() ? GuiFont() : it->second;
    ::SendMessageW(rec->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    if (rec->kind == Kind::TabControl) PlacePages(*rec); // the header rows follow the font
}

void SetBackground(int id, std::uint32_t rgb) {
    auto* rec = Find(id);
    if (!rec) return;
    if (rec->brush) ::DeleteObject(rec->brush);
    rec->color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    rec->brush = ::CreateSolidBrush(rec->color);
    ::InvalidateRect(rec->hwnd, nullptr, TRUE);
}

std::string GetText(int id) {
    auto* rec = Find(id);
    if (!rec) return {};
    int length = ::GetWindowTextLengthW(rec->hwnd);
    if (length <= 0) return {};
    std::wstring text(size_t(length) + 1, L'\0');
    text.resize(size_t(std::max(0, ::GetWindowTextW(rec->hwnd, text.data(), length + 1))));
    return Narrow(text);
}

void SetText(int id, const std::string& text) {
    auto* rec = Find(id);
    if (!rec) return;
    // The edit control's own change notification is not reported: a replaced text is
    // reported once, as the pending report.
    S().quiet = true;
    ::SetWindowTextW(rec->hwnd, Wide(text).c_str());
    S().quiet = false;
    if (rec->kind == Kind::TextField) events::TextReplaced(rec->window, id);
}

int SelectedTab(int tabControl) {
    auto* rec = Find(tabControl);
    if (!rec || rec->kind != Kind::TabControl) return -1;
    return TabCtrl_GetCurSel(rec->hwnd);
}

void SelectTab(int tabControl, int index) {
    auto* rec = Find(tabControl);
    if (!rec || rec->kind != Kind::TabControl || index < 0 || size_t(index) >= rec->pages.size())
        return;
    TabCtrl_SetCurSel(rec->hwnd, index);
    ShowSelectedPage(*rec);
}

int GetState(int id) {
    auto* rec = Find(id);
    if (!rec || rec->kind != Kind::CheckBox) return 0;
    return ::SendMessageW(rec->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void SetProgress(int id, int position) {
    auto* rec = Find(id);
    if (rec && rec->kind == Kind::ProgressBar)
        ::SendMessageW(rec->hwnd, PBM_SETPOS, WPARAM(position), 0);
}

void SetProgressMaximum(int id, int maximum) {
    auto* rec = Find(id);
    if (!rec || rec->kind != Kind::ProgressBar) return;
    // The minimum stays.
    const int minimum = int(::SendMessageW(rec->hwnd, PBM_GETRANGE, TRUE, 0));
    ::SendMessageW(rec->hwnd, PBM_SETRANGE32, WPARAM(minimum), LPARAM(maximum));
}

} // namespace tk
