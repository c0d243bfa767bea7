// The Win32 backend's window classes, default font, records and resources (fonts,
// pictures, the program icon).
#include "platform/win32/toolkit/backend.h"

#include "platform/event_queue.h"
#include "platform/text.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

namespace tk::win32 {

// Registers the program's window class and the page class the first time it is called, behind a
// function-local static, so every later call returns the same result and a failed registration is
// not tried again.
bool ClassesReady() {
    static const bool ready = [] {
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_PROGRESS_CLASS | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&controls);
        HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSEXW window{};
        window.cbSize = sizeof window;
        window.lpfnWndProc = WindowProc;
        window.hInstance = instance;
        window.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        // A system colour index plus one is the Win32 form for a class background brush that
        // follows the button-face colour.
        window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        // The program's icon is the resource icon 1 the program file carries.
        window.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
        window.lpszClassName = kWindowClass;
        if (!::RegisterClassExW(&window)) return false;
        // The page class starts as a copy, so it shares the window procedure, cursor and
        // background, and differs only in having no icon and in its name.
        WNDCLASSEXW page = window;
        page.hIcon = nullptr;
        page.lpszClassName = kPageClass;
        // True only when both classes registered; if the first fails, the page class is never
        // attempted.
        return ::RegisterClassExW(&page) != 0;
    }();
    return ready;
}

std::wstring Wide(const std::string& text) {
    std::wstring out;
    host::ToWide(text::ShownUtf8(text), out);
    return out;
}

std::string Narrow(const std::wstring& text) {
    return host::ShownFromWide(text);
}

HFONT GuiFont() {
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

State& S() {
    static State state;
    return state;
}

ControlRec* Find(int id) {
    auto it = S().controls.find(id);
    return it == S().controls.end() ? nullptr : &it->second;
}

// Two lookups, handle to id and then id to record; a miss in either gives null.
ControlRec* FindByHandle(HWND hwnd) {
    auto it = S().byHandle.find(hwnd);
    return it == S().byHandle.end() ? nullptr : Find(it->second);
}

// Linear scan over the open windows; -1 marks a handle that is not one of the program's top-level
// windows, which callers test with >= 0.
int WindowNumber(HWND hwnd) {
    for (const auto& [number, window] : S().windows)
        if (window.hwnd == hwnd) return number;
    return -1;
}

HBITMAP BitmapOf(ImageId image) {
    auto it = S().images.find(image);
    return it == S().images.end() ? nullptr : it->second;
}

void Report(int window, int control, int subtype) {
    events::Post(events::Event{ControlEvent, window, control, subtype});
}

} // namespace tk::win32

namespace tk {
using namespace win32;

// --- Resources ------------------------------------------------------------------------
FontId LoadFont(const std::string& typeface, int points, bool bold) {
    const std::wstring face = Wide(typeface);
    // The face name must fit LOGFONT's face buffer together with its end zero, hence the strict
    // comparison; 0 is the failure id.
    if (face.empty() || points <= 0 || face.size() >= LF_FACESIZE) return 0;
    // Points to pixels at the system's DPI; a negative height asks for the character
    // height rather than the cell height.
    HFONT font =
        ::CreateFontW(-::MulDiv(points, Dpi(), 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                      FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    // For example, 10 points at 144 DPI becomes MulDiv(10, 144, 72) = 20, a height of -20 pixels.
    if (!font) return 0;
    // Each successful load takes the next number, so an id freed by FreeFont is not handed out
    // again here.
    FontId id = S().nextFont++;
    S().fonts[id] = font;
    return id;
}

// An unknown or already freed id is ignored.
void FreeFont(FontId font) {
    auto it = S().fonts.find(font);
    if (it == S().fonts.end()) return;
    ::DeleteObject(it->second);
    S().fonts.erase(it);
}

ImageId CreateImage(int width, int height, const unsigned char* rgb) {
    // The rgb input is read as width * height tightly packed red, green, blue triples.
    if (width <= 0 || height <= 0 || !rgb) return 0;
    // The picture at the system's DPI, as the controls that show it.
    std::vector<unsigned char> scaled;
    // At 144 DPI a 433-pixel width becomes 650; `scaled` is declared outside this block because
    // `rgb` points into it until the copy below.
    if (Scaled(width) != width || Scaled(height) != height) {
        scaled = ScaledPicture(width, height, rgb, Scaled(width), Scaled(height));
        width = Scaled(width);
        height = Scaled(height);
        rgb = scaled.data();
    }
    // A top-down 24-bit DIB section: rows of blue, green, red, each padded to 4 bytes.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the first row in memory the top row.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return 0;
    // DIB rows are padded to whole 4-byte words: a width of 5 needs 15 bytes and gets a stride of
    // 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    auto* out = static_cast<unsigned char*>(bits);
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = rgb + size_t(y) * width * 3;
        unsigned char* to = out + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            // The source is red-green-blue and the DIB blue-green-red, so the first and third
            // bytes trade places.
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    ::GdiFlush();
    ImageId id = S().nextImage++;
    S().images[id] = bitmap;
    return id;
}

void FreeImage(ImageId image) {
    auto it = S().images.find(image);
    if (it == S().images.end()) return;
    ::DeleteObject(it->second);
    S().images.erase(it);
}

// The program file carries its icon as resource 1, which the window class names; the
// picture given here stands in only for a program file without it.
void SetProgramIcon(int width, int height, const unsigned char* rgba) {
    // The icon is made at most once; a second call, or a bad size or null pixels, does nothing.
    if (width <= 0 || height <= 0 || !rgba || S().icon) return;
    if (::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1))) return;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    // With these masks each pixel's bytes in memory run blue, green, red, alpha, the order the
    // loop below writes.
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP colour = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                        DIB_RGB_COLORS, &bits, nullptr, 0);
    if (screen) ::ReleaseDC(nullptr, screen);
    if (!colour || !bits) return;
    auto* out = static_cast<unsigned char*>(bits);
    // Rows of 32-bit pixels are already a multiple of 4 bytes, so no padding is skipped here.
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        out[4 * i] = rgba[4 * i + 2];
        out[4 * i + 1] = rgba[4 * i + 1];
        out[4 * i + 2] = rgba[4 * i];
        out[4 * i + 3] = rgba[4 * i + 3];
    }
    HBITMAP mask = ::CreateBitmap(width, height, 1, 1, nullptr);
    // TRUE marks an icon rather than a cursor, so the hotspot fields are not used.
    ICONINFO icon{TRUE, 0, 0, mask, colour};
    // CreateIconIndirect makes its own copies of the bitmaps, so both are deleted right after.
    S().icon = ::CreateIconIndirect(&icon);
    ::DeleteObject(mask);
    ::DeleteObject(colour);
}

} // namespace tk
