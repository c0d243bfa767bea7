#!/usr/bin/env python3
"""The Windows program laid out at the system's DPI, under Wine at 96 and at 144 DPI.

Arguments: the program (.exe), the folder for artefacts (the screenshots), the Wine
runner (scripts/windows/wine-run), its Wine prefix, and list_controls.exe.
At 96 DPI the program runs in the tests' shared Wine prefix, whose DPI is Wine's default
96; at 144 DPI in a prefix of its own beside it (<prefix>-144dpi, LogPixels 144), so that
no other test sees another DPI. Both runs show on an X server of this test's own, large
enough for the window at 150 % (1920 x 1200, as a display that wants 150 % is). Checked,
as Windows reports it (list_controls): the client area is 748 x 433 at 96 DPI and
1122 x 650 at 144; every control has the same class, visibility and order, and its place
and size in its parent are the 96 DPI ones times 1.5 (within a pixel; the tab pages
follow the tab control's header row, whose height comes from the font); no control
reaches further out of its parent than at 96 DPI. And as the screenshots show it: the
text of every label, check box and push button (what differs from the control's own
background inside it) takes no larger share of its control than at 96 DPI, and reaches
its control's edge only where it did at 96 DPI: nothing is clipped that was not, and
every font grew with the DPI, once. The window at 144 DPI is saved as
main-window-windows-144dpi.png, beside the 96 DPI one of test_main_window.py; the
controls' lists beside it.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import CREAM  # noqa: E402
from x_session import (begin, close_window, fail, geometry, poll, run,  # noqa: E402
                       screenshot, stop, window_named)

SIZES = {96: (748, 433), 144: (1122, 650)}
PAGE_CLASS = "ZelvantoPage"


def own_x_server():
    """Starts an Xvfb of 1920 x 1200 on a free display and makes it this process's (and
    its children's) display; returns the server's process."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1200x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number.isdigit():
        stop(server)
        fail("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + number
    return server


def prefix_at(dpi, prefix):
    """The Wine prefix for `dpi`: the shared one at 96, one of its own with LogPixels set
    (where Wine reads it: the user's desktop settings and the current configuration's
    fonts) otherwise."""
    if dpi == 96:
        return prefix
    own = "%s-%ddpi" % (prefix, dpi)
    if not os.path.exists(os.path.join(own, ".dpi-%d" % dpi)):
        for key in (r"HKCU\Control Panel\Desktop", r"HKCC\Software\Fonts"):
            run(WINE_RUN, own, "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                "/d", str(dpi), "/f")
        subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=own), check=False)
        open(os.path.join(own, ".dpi-%d" % dpi), "w").close()
    return own


def controls(prefix):
    """list_controls' lines: ("window", width, height) first, then per control (depth,
    class, visible, x, y, width, height, parent width, parent height, kind, text length)."""
    out = subprocess.run([WINE_RUN, prefix, LIST_CONTROLS, "Zelvanto"], capture_output=True,
                         text=True, timeout=120)
    if out.returncode != 0:
        return None
    lines = [line.split("\t") for line in out.stdout.splitlines() if line]
    return [lines[0]] + [(int(f[0]), f[1]) + tuple(int(v) for v in f[2:]) for f in lines[1:]]


def absolute(listing, index):
    """The place of control `index` (a listing line) in the window's client area."""
    depth, x, y = listing[index][0], listing[index][3], listing[index][4]
    for line in reversed(listing[1:index]):
        if line[0] == depth - 1 and (depth - 1 > 0):
            x, y, depth = x + line[3], y + line[4], depth - 1
    return x, y


def pixel(shot, x, y):
    value = run("convert", shot, "-format",
                f"%[fx:int(255*p{{{x},{y}}}.r)],%[fx:int(255*p{{{x},{y}}}.g)],"
                f"%[fx:int(255*p{{{x},{y}}}.b)]", "info:")
    return tuple(int(v) for v in value.split(","))


def ink(shot, listing, index, inset):
    """(left, top, right, bottom) of what differs from the background inside control
    `index` of `listing` in the screenshot `shot`, `inset` pixels in from its edges (a
    push button's frame); offsets from the control's own corner, None when it is blank."""
    x, y = absolute(listing, index)
    w, h = listing[index][5] - 2 * inset, listing[index][6] - 2 * inset
    found = run("convert", shot, "-crop", f"{w}x{h}+{x + inset}+{y + inset}", "+repage",
                "-fuzz", "12%", "-trim", "-format", "%w %h %X %Y", "info:").split()
    if len(found) != 4:
        return None
    tw, th, tx, ty = (int(v) for v in found)
    if tw >= w and th >= h:  # nothing trimmed: blank, or a picture
        return None
    return (tx + inset, ty + inset, tx + inset + tw, ty + inset + th)


def texts(shot, listing, dpi):
    """The ink of every visible label, check box and push button with a text."""
    found = {}
    for i, line in enumerate(listing):
        if i == 0 or not line[2] or not line[10]:
            continue
        if line[1] == "Static" or (line[1] == "Button" and line[9] in (0, 3)):
            inset = 3 * dpi // 96 if line[9] == 0 and line[1] == "Button" else 0
            found[i] = ink(shot, listing, i, inset)
    return found


def run_at(dpi, program, artifacts, prefix):
    """Starts the program at `dpi`, checks its client size, waits until it is painted,
    and returns its controls; saves the window as `shot` at 144 DPI."""
    shot = os.path.join(artifacts, "main-window-windows-144dpi.png" if dpi == 144 else
                        "win32-dpi-%d.png" % dpi)
    with tempfile.TemporaryDirectory() as folder:
        process = subprocess.Popen([WINE_RUN, prefix, program], cwd=folder)
        try:
            window = window_named("Zelvanto", process, seconds=300)
            size = geometry(window)[2:]
            if size != SIZES[dpi]:
                fail(f"at {dpi} DPI the client area is {size[0]}x{size[1]}, "
                     f"expected {SIZES[dpi][0]}x{SIZES[dpi][1]}")
            listing = poll(lambda: controls(prefix), 120, step=0.5)
            if not listing:
                fail(f"at {dpi} DPI list_controls found no window")
            with open(os.path.join(artifacts, "win32-dpi-%d-controls.txt" % dpi), "w") as f:
                f.writelines("\t".join(map(str, line)) + "\n" for line in listing)
            # Painted once the first text field on the shown page shows its background.
            field = next(i for i, line in enumerate(listing)
                         if i and line[1] == "Edit" and line[2] and line[0] == 3)
            fx, fy = absolute(listing, field)
            spot = (fx + listing[field][5] // 2, fy + listing[field][6] // 2)

            def painted():
                screenshot(shot, window)
                return pixel(shot, *spot) == CREAM
            if not poll(painted, 60, step=0.3):
                fail(f"at {dpi} DPI the text field at {spot} is not painted; see {shot}")
            written = texts(shot, listing, dpi)
            code = close_window(window, process.pid, process, seconds=60)
        finally:
            stop(process)
    if code != 0:
        fail(f"at {dpi} DPI: exit code {code}")
    return listing, written


def compare(low, high, factor):
    problems = []
    if len(low) != len(high):
        return [f"{len(low) - 1} controls at 96 DPI, {len(high) - 1} scaled"]
    for a, b in zip(low[1:], high[1:]):
        name = f"{a[1]} at {a[3]},{a[4]} (96 DPI)"
        if a[:3] != b[:3]:
            problems.append(f"{name}: depth, class or visibility {a[:3]} became {b[:3]}")
            continue
        if a[1] != PAGE_CLASS:
            for what, i in (("x", 3), ("y", 4), ("width", 5), ("height", 6)):
                if abs(b[i] - a[i] * factor) > 1:
                    problems.append(f"{name}: {what} {b[i]}, expected {a[i] * factor:g}")
        if not a[2]:
            continue
        # Outside its parent: by as much as at 96 DPI, scaled, at most.
        for what, place, size, parent in (("right", 3, 5, 7), ("bottom", 4, 6, 8)):
            over_a = max(0, a[place] + a[size] - a[parent], -a[place])
            over_b = max(0, b[place] + b[size] - b[parent], -b[place])
            if over_b > over_a * factor + 2:
                problems.append(f"{name}: reaches {over_b} px out of its parent ({what}), "
                                f"{over_a} at 96 DPI")
    return problems


def compare_texts(low, high, texts_low, texts_high, factor):
    problems = []
    for i, a in texts_low.items():
        b = texts_high.get(i)
        name = f"the text of {low[i][1]} at {low[i][3]},{low[i][4]} (96 DPI)"
        if (a is None) != (b is None):
            problems.append(f"{name}: {'no' if b is None else 'some'} text at 144 DPI")
            continue
        if a is None:
            continue
        for what, size, start, end in (("width", 5, 0, 2), ("height", 6, 1, 3)):
            share_a = (a[end] - a[start]) / low[i][size]
            share_b = (b[end] - b[start]) / high[i][size]
            if share_b > share_a * 1.15 + 2 / high[i][size]:
                problems.append(f"{name}: takes {share_b:.0%} of its {what}, "
                                f"{share_a:.0%} at 96 DPI")
            # Touching the far edge: clipped there, unless it touched it at 96 DPI.
            if b[end] >= high[i][size] and a[end] < low[i][size]:
                problems.append(f"{name}: reaches the control's far edge ({what})")
    return problems


def main():
    global WINE_RUN, LIST_CONTROLS
    program, artifacts, WINE_RUN, prefix, LIST_CONTROLS = sys.argv[1:6]
    begin(artifacts, "win32-dpi-failure.png")
    server = own_x_server()
    try:
        low, texts_low = run_at(96, program, artifacts, prefix_at(96, prefix))
        high, texts_high = run_at(144, program, artifacts, prefix_at(144, prefix))
    finally:
        stop(server)
    problems = compare(low, high, 1.5)
    if not problems:
        problems = compare_texts(low, high, texts_low, texts_high, 1.5)
    if problems:
        fail("at 144 DPI:\n  " + "\n  ".join(problems))
    print(f"ok: 748x433 at 96 DPI, 1122x650 at 144 DPI; {len(low) - 1} controls in place, "
          "none clipped; screenshot main-window-windows-144dpi.png")


if __name__ == "__main__":
    main()
