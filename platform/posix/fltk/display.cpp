// The FLTK backend's display, default font, records and resources (fonts, pictures, the
// program icon).
#include "platform/posix/fltk/backend.h"

#include "platform/event_queue.h"
#include "platform/text.h"
#include "platform/uri_list.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstring>

namespace tk::fltk {

// The window class every window carries (WM_CLASS "zelvanto", "Zelvanto"): the desktop
// matches it with StartupWMClass in zelvanto.desktop for the icon and the grouping.
constexpr char kWindowClass[] = "zelvanto";

bool DisplayReady() {
    static const bool ready = [] {
        if (!fl_display) {
            Display* display = XOpenDisplay(nullptr);
            if (!display) return false;
            fl_open_display(display);
        }
        Fl::background(240, 240, 240); // the button-face colour of the program's windows
        Fl::visible_focus(1);
        Fl::event_dispatch(Dispatch);
        Fl_Window::default_xclass(kWindowClass);
        fl_close = "OK"; // the button of every message box, FLTK's own alerts included
        return true;
    }();
    return ready;
}

namespace {
// The screen's logical resolution in dots per inch (96 when the screen gives no sensible
// value, as virtual screens sometimes do).
double ScreenDpi() {
    float h = 0, v = 0;
    if (DisplayReady()) Fl::screen_dpi(h, v, 0);
    return (v >= 50 && v <= 400) ? v : 96.0;
}
} // namespace

int PointsToPixels(int points) {
    return int(std::lround(points * ScreenDpi() / 72.0));
}

int GuiSize() {
    static const int size = PointsToPixels(8);
    return size;
}

int TabHeaderHeight() {
    return GuiSize() + 8;
}

std::string TextOf(const char* utf8) {
    return utf8 ? utf8 : "";
}

void SetTitleProperties(Fl_Window* window, const std::string& utf8Title) {
    if (!window || !window->shown()) return;
    // Xutf8TextListToTextProperty gives STRING (Latin-1) when the title fits in it and
    // compound text otherwise.
    char* list[] = {const_cast<char*>(utf8Title.c_str())};
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(fl_display, list, 1, XStdICCTextStyle, &property) < 0) return;
    XSetWMName(fl_display, fl_xid(window), &property);
    XSetWMIconName(fl_display, fl_xid(window), &property);
    XFree(property.value);
    XFlush(fl_display);
}

State& S() {
    static State state;
    return state;
}

ControlRec* Find(int id) {
    auto it = S().controls.find(id);
    return it == S().controls.end() ? nullptr : &it->second;
}

Fl_RGB_Image* ImageOf(ImageId image) {
    auto it = S().images.find(image);
    return it == S().images.end() ? nullptr : it->second.get();
}

void Report(int window, int control, int subtype) {
    events::Post(events::Event{ControlEvent, window, control, subtype});
}

void ReportDrop(int window, const char* uriList, int length) {
    std::vector<std::string> paths, unnamable;
    for (const auto& hostPath :
         uri_list::LocalPaths(std::string_view(uriList ? uriList : "", size_t(length)))) {
        std::string path;
        if (text::ToProgramPath(hostPath, path))
            paths.push_back(path);
        else
            unnamable.push_back(text::ShownUtf8(hostPath));
    }
    events::Post(
        events::Event{DropEvent, window, 0, SubtypeNone, std::move(paths), std::move(unnamable)});
}

} // namespace tk::fltk

namespace tk {
using namespace fltk;

// --- Resources ------------------------------------------------------------------------
FontId LoadFont(const std::string& typeface, int points, bool bold) {
    if (typeface.empty() || points <= 0 || !DisplayReady()) return 0;
    auto& s = S();
    // FLTK's Xft names start with an attribute letter (' ' plain, 'B' bold); fontconfig
    // resolves the family, mapping Arial to a metric-compatible face where it is missing.
    std::string name = std::string(bold ? "B" : " ") + typeface;
    auto stored = std::make_unique<char[]>(name.size() + 1);
    std::memcpy(stored.get(), name.c_str(), name.size() + 1);
    Fl_Font face = Fl_Font(FL_FREE_FONT + s.fontSlots++);
    Fl::set_font(face, stored.get());
    s.fontNames.push_back(std::move(stored));
    FontId id = s.nextFont++;
    s.fonts[id] = FontRec{face, PointsToPixels(points)};
    return id;
}

void FreeFont(FontId font) {
    S().fonts.erase(font);
}

ImageId CreateImage(int width, int height, const unsigned char* rgb) {
    if (width <= 0 || height <= 0 || !rgb) return 0;
    auto* pixels = new uchar[size_t(width) * height * 3];
    std::memcpy(pixels, rgb, size_t(width) * height * 3);
    auto image = std::make_unique<Fl_RGB_Image>(pixels, width, height, 3);
    image->alloc_array = 1;
    ImageId id = S().nextImage++;
    S().images[id] = std::move(image);
    return id;
}

void FreeImage(ImageId image) {
    S().images.erase(image);
}

void SetProgramIcon(int width, int height, const unsigned char* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return;
    auto* pixels = new uchar[size_t(width) * height * 4];
    std::memcpy(pixels, rgba, size_t(width) * height * 4);
    S().icon = std::make_unique<Fl_RGB_Image>(pixels, width, height, 4);
    S().icon->alloc_array = 1;
    Fl_Window::default_icon(S().icon.get());
}

} // namespace tk
