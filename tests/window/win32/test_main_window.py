#!/usr/bin/env python3
"""The Windows program in real windows under Wine (no window manager, as under Xvfb).

Arguments: the program (.exe), the folder for artefacts (the screenshots), the Wine
runner (scripts/windows/wine-run) and its Wine prefix.
Starts the program in a fresh current folder and checks, as a person sees it: the main
window's place and client size, the banner and the text fields' background drawn; the
"Entpacken" tab shows its page and "Packen" shows its own again; Tab and Shift+Tab move
the focus in creation order (from a field to the browse button beside it, whose Space
opens the open dialog); "Passwort" opens the password dialog at its place and size, and
"Abbruch" closes it; asking the main window to close the way a window manager does
(WM_DELETE_WINDOW) ends the program with exit code 0. Every wait is on state.
The window alone, once painted, is saved as main-window-windows.png (README.md shows a
copy from docs/, as it does the Linux window's main-window.png).
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import (ARCHIVE_FIELD, CREAM, DESTINATION_FIELD, PASSWORD_BUTTON,  # noqa: E402
                     SOURCE_FIELD, TABS, click, key, page_origin)
from x_session import (begin, close_window, fail, geometry, gone, poll, run,  # noqa: E402
                       screenshot, stop, wait_for, window_named)

# Without a window manager, Wine's X window is the client area alone; the outer corner
# lies the frame's width to the left and the frame plus caption above it. Wine's standard
# metrics for a fixed frame with a caption: a 3-pixel frame, a 19-pixel caption.
FRAME, CAPTION = 3, 19
PASSWORD_TITLE = "Passwort zum Archiv hinzuf\u00fcgen"
ABORT_BUTTON = (10 + 65, 180 + 20)  # "Abbruch", in the password dialog's client area
OPEN_TITLE = "Bitte w\u00e4hlen Sie die Datei/n aus:"


def pixel(shot, x, y):
    value = run("convert", shot, "-format",
                f"%[fx:int(255*p{{{x},{y}}}.r)],%[fx:int(255*p{{{x},{y}}}.g)],"
                f"%[fx:int(255*p{{{x},{y}}}.b)]", "info:")
    try:
        return tuple(int(v) for v in value.split(","))
    except ValueError:
        fail(f"no pixel at ({x}, {y}) of {shot}: {value!r}")


def client_of(window, outer_x, outer_y, width, height, what):
    placed = geometry(window)
    expected = (outer_x + FRAME, outer_y + FRAME + CAPTION, width, height)
    if placed != expected:
        fail(f"{what}: client area {placed} (x, y, width, height), expected {expected} "
             f"(outer corner {outer_x}, {outer_y})")
    return placed[:2]


def main():
    program, artifacts, wine_run, prefix = sys.argv[1:5]
    begin(artifacts, "win32-main-window-failure.png")
    shot = os.path.join(artifacts, "main-window-windows.png")
    with tempfile.TemporaryDirectory() as folder:
        process = subprocess.Popen([wine_run, prefix, program], cwd=folder)
        try:
            # Generous: the first start may make the Wine prefix.
            window = window_named("Zelvanto", process, seconds=300)
            mx, my = client_of(window, 108, 209, 748, 433, "main window")

            # The source field's background shows once the window is painted; from it
            # follows where the pages start (the header row's height depends on the font).
            px, py = page_origin(window, artifacts)
            screenshot(shot, window)
            red, green, blue = pixel(shot, 2, 2)
            if not (red > 200 and 100 < green < 180 and blue < 60):
                fail(f"banner corner is {red},{green},{blue}, not orange")

            # The tabs: the destination field lies on "Entpacken" where "Packen" shows the
            # inside of a frame.
            spot = (px + DESTINATION_FIELD[0], py + DESTINATION_FIELD[1])
            tab_shot = os.path.join(artifacts, "win32-tabs.png")

            def spot_is_cream():
                screenshot(tab_shot, window)
                return pixel(tab_shot, *spot) == CREAM
            header = py - TABS[1] - 4
            for index, cream, name in ((1, True, "Entpacken"), (0, False, "Packen")):
                click(mx + TABS[0] + 30 + 55 * index, my + TABS[1] + header // 2)
                if not poll(lambda: spot_is_cream() == cream, 60, step=0.3):
                    fail(f"the page of the tab {name!r} is not shown; see {tab_shot}")

            # The focus order: SourceField, SourceBrowseButton, ArchiveField. Each move
            # lands on the browse button, whose Space opens the open dialog; Escape
            # cancels it.
            for field, move in ((SOURCE_FIELD, "Tab"), (ARCHIVE_FIELD, "shift+Tab")):
                click(mx + px + field[0], my + py + field[1])
                key(move, "space")
                chooser = window_named(OPEN_TITLE, process, besides=window, seconds=60,
                                       what=f"the open dialog after {move}")
                key("Escape")
                wait_for("the open dialog to close", gone(chooser), seconds=60)

            # The password dialog: opened by "Passwort", closed by "Abbruch".
            click(mx + px + PASSWORD_BUTTON[0], my + py + PASSWORD_BUTTON[1])
            dialog = window_named(PASSWORD_TITLE, process, besides=window, seconds=60)
            dx, dy = client_of(dialog, 299, 194, 383, 226, "password dialog")
            screenshot(os.path.join(artifacts, "win32-password-dialog.png"), dialog)
            click(dx + ABORT_BUTTON[0], dy + ABORT_BUTTON[1])
            wait_for("the password dialog to close", gone(dialog), seconds=60)

            code = close_window(window, process.pid, process, seconds=60)
        finally:
            stop(process)
        if code != 0:
            fail(f"exit code {code}")
    print("ok: main window 748x433 at (108,209) with banner and fields drawn; tabs switch;",
          "Tab order follows creation;",
          "password dialog 383x226 at (299,194) opens and cancels; closed with exit code 0;",
          "screenshot", shot)


if __name__ == "__main__":
    main()
