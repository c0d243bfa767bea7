// Lists the controls of a program's window as Windows has them, for the window tests:
// one line per child window, tab-separated: its depth (1 for the window's own children),
// class, whether it is visible, its place and size in its parent's client area (x, y,
// width, height), the parent's client size (width, height), its style's low 4 bits (a
// button's kind: 0 push button, 3 check box, 7 group box) and its text's length. The
// first line is the window's own client size: "window", width, height. (What the text
// looks like is for screenshots: a font of another process cannot be measured here.)
//
// Usage: list_controls TITLE    Exit code 0 when the window was found.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

namespace {

int Depth(HWND window, HWND top) {
    int depth = 0;
    for (HWND at = window; at && at != top; at = ::GetParent(at))
        ++depth;
    return depth;
}

BOOL CALLBACK Print(HWND child, LPARAM top) {
    char name[64] = {}, text[512] = {};
    ::GetClassNameA(child, name, sizeof name);
    const int length = ::GetWindowTextA(child, text, sizeof text);
    HWND parent = ::GetParent(child);
    RECT place{}, inside{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
    ::GetClientRect(parent, &inside);
    const long kind = ::GetWindowLongA(child, GWL_STYLE) & 0xF;
    std::printf("%d\t%s\t%d\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%d\n",
                Depth(child, reinterpret_cast<HWND>(top)), name, ::IsWindowVisible(child) ? 1 : 0,
                place.left, place.top, place.right - place.left, place.bottom - place.top,
                inside.right, inside.bottom, kind, length);
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: list_controls TITLE\n");
        return 2;
    }
    HWND window = ::FindWindowA(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "no window titled %s\n", argv[1]);
        return 1;
    }
    RECT client{};
    ::GetClientRect(window, &client);
    std::printf("window\t%ld\t%ld\n", client.right, client.bottom);
    ::EnumChildWindows(window, Print, reinterpret_cast<LPARAM>(window));
    return 0;
}
