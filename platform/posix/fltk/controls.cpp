// The FLTK backend's windows and controls. Widget coordinates are kept relative to their
// parent (window client area or tab page) on the program's side; FLTK wants them relative
// to the window, so the page's offset is added here. Unmasked text fields show paths in
// host form and read them back into program form.
#include "platform/posix/fltk/widgets.h"

#include "platform/event_queue.h"
#include "platform/text.h"

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/Fl_Tabs.H>
#include <FL/x.H>
#include <X11/Xlib.h>

namespace tk {
using namespace fltk;
namespace {

// Gives a control a callback identity that lives on the heap and is owned by S().identities, so
// the pointer handed to FLTK as callback data stays valid when the vector grows.
Identity* Remember(int window, int id) {
    auto& all = S().identities;
    all.push_back(std::make_unique<Identity>(Identity{window, id}));
    return all.back().get();
}

// The callback data is the Identity that Remember stored for the tab control, so the report
// carries that control's window and id.
void OnTabChange(Fl_Widget*, void* data) {
    auto* who = static_cast<Identity*>(data);
    Report(who->window, who->id, SubtypeTabChange);
}

void StyleText(Fl_Widget* w) {
    w->labelfont(kGuiFace);
    w->labelsize(GuiSize());
}

// Adds a freshly made widget to the current parent, at the parent's offset.
template <class W, class... Args>
W* Place(int id, Kind kind, int x, int y, int w, int h, Args&&... args) {
    // Coordinates arrive relative to the current parent and are shifted by its offset. For
    // example, a control at (10, 5) on a page whose top-left is (12, 33) in the window is built at
    // (22, 33 + 5 = 38).
    auto& s = S();
    // Clearing the current group keeps FLTK from adding the widget to whatever group happens to be
    // open, so it is added only to s.parent below.
    Fl_Group::current(nullptr);
    auto* widget = new W(x + s.offsetX, y + s.offsetY, w, h, std::forward<Args>(args)...);
    StyleText(widget);
    s.parent->add(widget);
    // CanCreate has already made sure the id is unused. The masked flag starts false and pages
    // start empty; CreateTextField and AddTab fill them in later.
    s.controls[id] = ControlRec{kind, s.currentWindow, widget, false, {}};
    // The keyboard Tab ring in the event pump walks this list, so creation order sets the focus
    // order.
    s.order.push_back(id);
    widget->redraw();
    return widget;
}

// This needs an open current window and an unused id. After the current window is closed, parent
// is null and every Create call fails until another window is opened.
bool CanCreate(int id) {
    auto& s = S();
    return s.parent && s.currentWindow >= 0 && !s.controls.count(id);
}

// Window-manager hints for the styles: which decorations and functions a window has.
void ApplyStyle(Fl_Window* window, unsigned style) {
    // These five fields are written below as five 32-bit items; kFunctions and kDecorations in
    // flags say which of the other fields the window manager should read.
    struct {
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    } hints{};
    constexpr unsigned long kFunctions = 1, kDecorations = 2;
    constexpr unsigned long kFuncMove = 4, kFuncMinimize = 8, kFuncClose = 32;
    constexpr unsigned long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32;
    // A worked case: StyleCaption with StyleSystemMenu gives functions 4|32 = 36 and decorations
    // 2|8|16 = 26. Moving and the border are always kept.
    hints.flags = kFunctions | kDecorations;
    hints.functions = kFuncMove;
    hints.decorations = kDecorBorder;
    if (style & StyleCaption) hints.decorations |= kDecorTitle;
    if (style & StyleSystemMenu) hints.functions |= kFuncClose, hints.decorations |= kDecorMenu;
    if (style & StyleMinimizeBox)
        hints.functions |= kFuncMinimize, hints.decorations |= kDecorMinimize;
    // fl_xid needs a window that has been shown, which is why OpenWindow calls this only after
    // show().
    Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, fl_xid(window), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), 5);
    XFlush(fl_display);
}

} // namespace

// --- Windows --------------------------------------------------------------------------
bool OpenWindow(int window, int x, int y, int width, int height, const std::string& title,
                unsigned style, int owner) {
    auto& s = S();
    // This fails for a window number already in use or when no display can be opened.
    if (s.windows.count(window) || !DisplayReady()) return false;
    auto ownerIt = s.windows.find(owner);
    // An owner number that is not open gives no owner, so the window is neither modal nor
    // transient.
    Fl_Window* ownerWindow = ownerIt == s.windows.end() ? nullptr : ownerIt->second;
    Fl_Group::current(nullptr);
    auto* w = new ProgramWindow(window, x, y, width, height);
    // The Fl_Window constructor makes the window the current group, and end() closes it again.
    // Controls are added explicitly through s.parent instead.
    w->end();
    w->copy_label(title.c_str());
    w->size_range(width, height, width, height); // neither resizable nor maximisable
    // Modal: FLTK gives no other window input while it is shown, and marks it modal for
    // the window manager.
    if (ownerWindow) w->set_modal();
    // The new window becomes the target of later Create calls, at offset zero, until another
    // window opens or a tab page takes over.
    s.windows[window] = w;
    s.currentWindow = window;
    s.parent = w;
    s.offsetX = s.offsetY = 0;
    w->show();
    // Kept above its owner: transient for it (FLTK would pick whichever window it
    // created first).
    if (ownerWindow && ownerWindow->shown()) {
        // fl_xid exists only once the window is shown, which is why this comes after show().
        XSetTransientForHint(fl_display, fl_xid(w), fl_xid(ownerWindow));
        XFlush(fl_display);
    }
    ApplyStyle(w, style);
    SetTitleProperties(w, title);
    return true;
}

void CloseWindow(int window) {
    auto& s = S();
    auto it = s.windows.find(window);
    if (it == s.windows.end()) return;
    Fl_Window* w = it->second;
    s.windows.erase(it);
    // The control ids are dropped from the order before the records themselves, because this
    // predicate looks each id up with controls.at, which would throw once the record was gone.
    std::erase_if(s.order, [&](int id) { return s.controls.at(id).window == window; });
    std::erase_if(s.controls, [&](const auto& entry) { return entry.second.window == window; });
    s.dialogButtons.erase(window);
    s.dropWindows.erase(window);
    // Clearing the current parent makes CanCreate refuse new controls until a window is opened
    // again.
    if (s.currentWindow == window) {
        s.currentWindow = -1;
        s.parent = nullptr;
    }
    w->hide();
    delete w;
}

void SetDialogButtons(int window, int defaultButton, int cancelButton) {
    // An unknown window is ignored. DialogKey uses these ids when Enter or Escape is pressed.
    if (S().windows.count(window))
        S().dialogButtons[window] = State::DialogButtons{defaultButton, cancelButton};
}

void FocusControl(int id) {
    // Groups such as the tab control are focused through FL_FOCUS, so the focus isn't passed on to
    // a child.
    if (auto* rec = Find(id)) GiveFocus(rec->widget);
}

bool IsWindowOpen(int window) {
    return S().windows.count(window) != 0;
}

// --- Controls -------------------------------------------------------------------------
bool CreateButton(int id, int x, int y, int w, int h, const std::string& text) {
    if (!CanCreate(id)) return false;
    auto* b = Place<Fl_Button>(id, Kind::PushButton, x, y, w, h);
    b->copy_label(text.c_str());
    b->callback(ReportClick, Remember(S().currentWindow, id));
    return true;
}

bool CreateImageButton(int id, int x, int y, int w, int h, ImageId image) {
    if (!CanCreate(id)) return false;
    auto* b = Place<PictureButton>(id, Kind::ImageButton, x, y, w, h);
    b->picture(ImageOf(image));
    b->callback(ReportClick, Remember(S().currentWindow, id));
    return true;
}

bool CreateTextField(int id, int x, int y, int w, int h, const std::string& text, bool masked) {
    if (!CanCreate(id)) return false;
    Identity who{S().currentWindow, id};
    // The Identity is handed to the Field constructor. Masked fields hold the text as given, while
    // plain fields show it in host path form.
    Fl_Input* field =
        masked
            ? static_cast<Fl_Input*>(
                  Place<Field<Fl_Secret_Input>>(id, Kind::TextField, x, y, w, h, who))
            : static_cast<Fl_Input*>(Place<Field<Fl_Input>>(id, Kind::TextField, x, y, w, h, who));
    field->textfont(kGuiFace);
    field->textsize(GuiSize());
    field->value((masked ? text : text::ToHostPath(text)).c_str());
    // This is set after Place, because Place writes the record with masked false.
    S().controls[id].masked = masked;
    return true;
}

bool CreateGroupBox(int id, int x, int y, int w, int h, const std::string& caption) {
    if (!CanCreate(id)) return false;
    Place<GroupFrame>(id, Kind::GroupBox, x, y, w, h)->caption(caption);
    return true;
}

bool CreateTextLabel(int id, int x, int y, int w, int h, const std::string& text) {
    if (!CanCreate(id)) return false;
    Place<TextLine>(id, Kind::TextLabel, x, y, w, h)->line(text);
    return true;
}

bool CreateCheckBox(int id, int x, int y, int w, int h, const std::string& text) {
    if (!CanCreate(id)) return false;
    auto* box = Place<Fl_Check_Button>(id, Kind::CheckBox, x, y, w, h);
    box->copy_label(text.c_str());
    box->when(FL_WHEN_RELEASE_ALWAYS); // every click reports, as it toggles
    box->callback(ReportClick, Remember(S().currentWindow, id));
    return true;
}

bool CreateProgressBar(int id, int x, int y, int w, int h, int minimum, int maximum) {
    if (!CanCreate(id)) return false;
    auto* bar = Place<Fl_Progress>(id, Kind::ProgressBar, x, y, w, h);
    bar->box(FL_DOWN_BOX);
    bar->color(FL_WHITE);
    bar->selection_color(fl_rgb_color(6, 176, 37));
    bar->minimum(float(minimum));
    bar->maximum(float(maximum));
    bar->value(float(minimum));
    return true;
}

bool CreateImageControl(int id, int x, int y, int w, int h, ImageId image) {
    if (!CanCreate(id)) return false;
    auto* view =
        Place<PictureView>(id, Kind::ImageControl, x, y, w, h, Identity{S().currentWindow, id});
    // With no such image, the view keeps the size it was asked for.
    if (Fl_RGB_Image* picture = ImageOf(image)) {
        view->image(picture);
        view->size(picture->w(), picture->h()); // the control takes the picture's size
    }
    return true;
}

bool CreateTabControl(int id, int x, int y, int w, int h) {
    if (!CanCreate(id)) return false;
    auto* tabs = Place<ProgramTabs>(id, Kind::TabControl, x, y, w, h);
    // end() closes the group that the ProgramTabs constructor opened, so that pages are added only
    // through AddTab.
    tabs->end();
    // The callback fires on each page change. SwitchPage also fires it when the page is changed by
    // keyboard.
    tabs->when(FL_WHEN_CHANGED);
    tabs->callback(OnTabChange, Remember(S().currentWindow, id));
    return true;
}

bool AddTab(int tabControl, const std::string& text) {
    auto* rec = Find(tabControl);
    if (!rec || rec->kind != Kind::TabControl) return false;
    auto* tabs = static_cast<Fl_Tabs*>(rec->widget);
    // The page: 2 pixels in from the left, below the header row, 4 pixels narrower than
    // the tab control and H + 6 pixels lower, where H is the header row's height.
    const int header = TabHeaderHeight();
    Fl_Group::current(nullptr);
    auto* page =
        new Fl_Group(tabs->x() + 2, tabs->y() + header + 4, tabs->w() - 4, tabs->h() - header - 6);
    page->end();
    page->copy_label(text.c_str());
    StyleText(page);
    tabs->add(page);
    if (rec->pages.empty())
        tabs->value(page); // the first tab stays selected
    else
        page->hide();
    rec->pages.push_back(page);
    auto& s = S();
    // Later Create calls go onto this page at its window position, until the next AddTab or
    // EndTabs.
    s.parent = page;
    s.offsetX = page->x();
    s.offsetY = page->y();
    return true;
}

void EndTabs() {
    // This returns placement to the current window's client area at offset zero. If that window is
    // closed, nothing changes.
    auto& s = S();
    auto it = s.windows.find(s.currentWindow);
    if (it == s.windows.end()) return;
    s.parent = it->second;
    s.offsetX = s.offsetY = 0;
}

void SetFont(int id, FontId font) {
    auto* rec = Find(id);
    auto it = S().fonts.find(font);
    if (!rec) return;
    // An unknown or freed font falls back to the default GUI face and size. An unknown control
    // makes the call do nothing.
    Fl_Font face = it == S().fonts.end() ? kGuiFace : it->second.face;
    int size = it == S().fonts.end() ? GuiSize() : it->second.size;
    rec->widget->labelfont(face);
    rec->widget->labelsize(size);
    // Text fields also draw their typed text in the chosen font, not just their label.
    if (rec->kind == Kind::TextField) {
        auto* field = static_cast<Fl_Input*>(rec->widget);
        field->textfont(face);
        field->textsize(size);
    }
    rec->widget->redraw();
}

void SetBackground(int id, std::uint32_t rgb) {
    auto* rec = Find(id);
    if (!rec) return;
    // The value is read as 0xRRGGBB: 0x112233 gives red 0x11, green 0x22 and blue 0x33, and any
    // top byte is ignored.
    rec->widget->color(fl_rgb_color(uchar(rgb >> 16), uchar(rgb >> 8), uchar(rgb)));
    rec->widget->redraw();
}

std::string GetText(int id) {
    auto* rec = Find(id);
    if (!rec) return {};
    switch (rec->kind) {
    case Kind::TextField: {
        const char* value = static_cast<Fl_Input*>(rec->widget)->value();
        // Masked text comes back as typed, with no path conversion.
        if (rec->masked) return TextOf(value);
        std::string path;
        if (text::ToProgramPath(value ? value : "", path)) return path;
        // No program form (a "\" inside a name, or bytes that are not UTF-8): the text as far
        // as it can be shown, which names no file of the host.
        path = text::ShownUtf8(TextOf(value));
        // The separators are turned to backslashes so the text reads in program form, even though
        // it names no host file.
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    case Kind::GroupBox:
        return TextOf(static_cast<GroupFrame*>(rec->widget)->caption().c_str());
    case Kind::TextLabel:
        return TextOf(static_cast<TextLine*>(rec->widget)->line().c_str());
    default:
        return TextOf(rec->widget->label());
    }
}

void SetText(int id, const std::string& text) {
    auto* rec = Find(id);
    if (!rec) return;
    switch (rec->kind) {
    case Kind::TextField:
        static_cast<Fl_Input*>(rec->widget)
            ->value((rec->masked ? text : text::ToHostPath(text)).c_str());
        // Only text fields post a replacement event; captions, labels and other controls change
        // silently.
        events::TextReplaced(rec->window, id);
        break;
    case Kind::GroupBox:
        static_cast<GroupFrame*>(rec->widget)->caption(text);
        break;
    case Kind::TextLabel:
        static_cast<TextLine*>(rec->widget)->line(text);
        break;
    default:
        rec->widget->copy_label(text.c_str());
        rec->widget->redraw();
    }
}

int SelectedTab(int tabControl) {
    auto* rec = Find(tabControl);
    if (!rec || rec->kind != Kind::TabControl) return -1;
    // This gives -1 when the control is not a tab control or the shown page is not one of its
    // recorded pages.
    auto* shown = static_cast<Fl_Tabs*>(rec->widget)->value();
    for (size_t i = 0; i < rec->pages.size(); ++i)
        if (rec->pages[i] == shown) return int(i);
    return -1;
}

void SelectTab(int tabControl, int index) {
    auto* rec = Find(tabControl);
    if (!rec || rec->kind != Kind::TabControl || index < 0 || size_t(index) >= rec->pages.size())
        return;
    // An index out of range is ignored. No tab-change report is posted here, unlike SwitchPage,
    // which calls the callback.
    static_cast<Fl_Tabs*>(rec->widget)->value(rec->pages[size_t(index)]);
}

int GetState(int id) {
    auto* rec = Find(id);
    // Unknown ids and non-check-box controls read as 0.
    if (!rec || rec->kind != Kind::CheckBox) return 0;
    return static_cast<Fl_Check_Button*>(rec->widget)->value() ? 1 : 0;
}

void SetProgress(int id, int position) {
    auto* rec = Find(id);
    if (rec && rec->kind == Kind::ProgressBar)
        static_cast<Fl_Progress*>(rec->widget)->value(float(position));
}

void SetProgressMaximum(int id, int maximum) {
    auto* rec = Find(id);
    if (rec && rec->kind == Kind::ProgressBar)
        static_cast<Fl_Progress*>(rec->widget)->maximum(float(maximum));
}

} // namespace tk
