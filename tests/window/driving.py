"""Driving the program's windows as a person does, with xdotool: clicks, typing, keys, the
places of the main window's controls, and reading a text field back through the
clipboard. Every wait is on state (a window appears or goes, a field reads a value).

Not named test_*, so the build does not run it as a test of its own."""

import ctypes
import os
import random
import re
import subprocess

from x_session import (Cover, capture, differing_pixels, fail, geometry, gone, poll, run,
                       screenshot, wait_for, window_named)

MAIN = (108, 209)        # the main window's client area on the screen
TABS = (230, 10)         # the tab control inside the main window
CREAM = (255, 254, 233)  # the background of every text field

# Places on the tab pages (page coordinates) of what the tests press or read.
SOURCE_FIELD, SOURCE_BROWSE = (18 + 100, 38 + 15), (368 + 15, 38 + 15)
ZIP_BOX = (18 + 8, 118 + 10)
FILE_BAR = (18, 258, 370, 30)  # FileProgressBar: x, y, width, height
ARCHIVE_FIELD, ARCHIVE_BROWSE = (18 + 100, 178 + 15), (368 + 15, 178 + 15)
PASSWORD_BUTTON, PACK_BUTTON = (418 + 40, 148 + 20), (418 + 40, 318 + 15)
UNPACK_FIELD, UNPACK_BROWSE = (18 + 100, 48 + 15), (368 + 15, 48 + 15)
DESTINATION_FIELD, DESTINATION_BROWSE = (18 + 100, 128 + 15), (368 + 15, 128 + 15)
UNPACK_BUTTON = (368 + 65, 308 + 20)
QUIT_BUTTON = (630 + 55, 392 + 20)  # on the window itself

EMPTY = "\x01(empty)"  # what the clipboard holds when a field copied nothing

# In every chooser: the name field, and the lines of the list ("../" is line 0).
CHOOSER_FIELD = (300, 322)


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=30)


def click(x, y, modifier=None):
    if modifier:
        xdo("mousemove", str(x), str(y), "keydown", modifier, "click", "1", "keyup", modifier)
    else:
        xdo("mousemove", str(x), str(y), "click", "1")


def key(*names):
    xdo("key", "--delay", "60", *names)


def type_text(text):
    """Types `text`; every character it needs must be on the keyboard map (see
    bind_keysyms), so that no key is remapped while the program reads it."""
    xdo("type", "--delay", "60", text)


def origin(window):
    """The screen position of a window's client area."""
    return geometry(window)[:2]


def page_origin(main_window, artifacts, seconds=60):
    """Where the tab pages start inside the client area, found from SourceField's cream
    background at page position (18, 38): the header height depends on the font. A window
    that is mapped may not be painted yet (a slow build, a busy machine), so the search
    goes on until the field shows."""
    path = os.path.join(artifacts, "page-origin.png")

    def find():
        screenshot(path, main_window)
        text = run("convert", path, "-crop", "500x200+230+0", "+repage", "txt:-")
        for line in text.splitlines():
            m = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
            if m and tuple(int(v) // 257 if int(v) > 255 else int(v)
                           for v in m.groups()[2:]) == CREAM:
                return 230 + int(m.group(1)) - 18 - 2, int(m.group(2)) - 38 - 2
        return None
    found = poll(find, seconds, step=0.2)
    if not found:
        fail("SourceField's cream background was not found")
    return found


class Page:
    """Screen places of the controls on the tab pages and on the main window."""

    def __init__(self, main_window, artifacts):
        self.mx, self.my = origin(main_window)
        self.px, self.py = page_origin(main_window, artifacts)

    def at(self, place):
        return self.mx + self.px + place[0], self.my + self.py + place[1]

    def click(self, place, modifier=None):
        click(*self.at(place), modifier=modifier)

    def click_window(self, place):
        """Clicks a control that lies on the main window itself (not on a page)."""
        click(self.mx + place[0], self.my + place[1])

    def select_tab(self, index):
        header = self.py - TABS[1] - 4
        click(self.mx + TABS[0] + 30 + 55 * index, self.my + TABS[1] + header // 2)

    def field_reads(self, place, expected, what, seconds=60):
        """Waits until the text field at `place` reads `expected` (host form, as shown),
        copying it to the clipboard (Ctrl+A, Ctrl+C) and reading that back."""
        last = [None]

        def reads():
            # A marker first: copying an empty field leaves the clipboard as it was.
            subprocess.run(["xclip", "-selection", "clipboard", "-i", "-loops", "1"],
                           input=EMPTY.encode(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
            self.click(place)
            key("ctrl+a", "ctrl+c")
            text = run("xclip", "-o", "-selection", "clipboard")
            last[0] = "" if text == EMPTY else text
            return last[0] == expected
        if not poll(reads, seconds, step=0.5):
            fail(f"{what}: the field reads {last[0]!r}, expected {expected!r}")


def chooser_type(chooser, text):
    """Replaces the chooser's name field by `text` (its click gives the field the focus)."""
    cx, cy = origin(chooser)
    click(cx + CHOOSER_FIELD[0], cy + CHOOSER_FIELD[1])
    key("ctrl+a")
    if text:
        type_text(text)
    else:
        key("BackSpace")


def choose_unpack(page, process, archive, target):
    """Fills "Entpacken" through its two choosers, typing the archive's and the
    destination's names. The page shows "Entpacken"."""
    page.click(UNPACK_BROWSE)
    opener = window_named("Bitte w\u00e4hlen Sie das zu entpackende Archiv aus", process)
    chooser_type(opener, archive)
    key("Return")
    wait_for("the archive chooser to close", gone(opener))
    page.click(DESTINATION_BROWSE)
    folders = window_named("Ausgabeort:", process)
    chooser_type(folders, target)
    key("Return")
    wait_for("the folder chooser to close", gone(folders))


def chooser_row(chooser, index):
    """The screen place of a line of the chooser's file list."""
    cx, cy = origin(chooser)
    return cx + 60, cy + 55 + 19 * index


def bind_keysyms(names):
    """Puts each keysym (e.g. "udiaeresis") on a free key code of the keyboard map, unless
    it is there already. xdotool otherwise remaps a key for each such character while it
    types, and a program that reads the key after the map changed back reads another
    character: a slow build then sees other text than was typed."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        fail("cannot open the X display")
    low, high = ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    count = high.value - low.value + 1
    per = ctypes.c_int()
    table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
    rows = [[table[i * per.value + j] for j in range(per.value)] for i in range(count)]
    x11.XFree(table)
    present = {sym for row in rows for sym in row}
    free = [low.value + i for i, row in enumerate(rows) if not any(row)]
    for name in names:
        sym = x11.XStringToKeysym(name.encode())
        if sym in present:
            continue
        if not free:
            fail("no free key code for " + name)
        code = free.pop()
        syms = (ctypes.c_ulong * 2)(sym, sym)
        x11.XChangeKeyboardMapping(display, code, 2, syms, 1)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


def write_originals(folder, stamp=None):
    """Writes the end-to-end tests' two files into `folder` (a letter that packs well and
    a picture's worth of random bytes that does not), last written at `stamp` when given;
    returns them (name: bytes)."""
    rng = random.Random(5)
    originals = {
        "Brief.txt": ("Sehr geehrte Damen und Herren,\n" * 20000).encode(),
        "Foto.jpg": bytes(rng.getrandbits(8) for _ in range(150000)),
    }
    for name, data in originals.items():
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        if stamp is not None:
            os.utime(path, (stamp, stamp))
    return originals


def folder_holds(folder, files):
    """A predicate: every file of `files` (name: bytes) stands in `folder` with its bytes."""
    def holds():
        for name, data in files.items():
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                return False
            with open(path, "rb") as f:
                if f.read() != data:
                    return False
        return True
    return holds


def written_beside(folder, known, pid=None):
    """The most bytes of any file being written in `folder`: the files there but `known`,
    and (Linux) the unnamed files that process `pid` holds open in it."""
    sizes = [os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder)
             if name not in known]
    if pid is not None:
        fds = f"/proc/{pid}/fd"
        for fd in os.listdir(fds):
            try:
                target = os.readlink(os.path.join(fds, fd))
                if (target.startswith(folder + "/") and
                        os.path.basename(target) not in known):  # not the file being read
                    sizes.append(os.stat(os.path.join(fds, fd)).st_size)
            except OSError:
                pass
    return max(sizes, default=0)


def packs_in_checksum_pass(page, main_window, folder, known, artifacts, prefix, pid=None):
    """Presses "Packen" for one large file with a password set and checks the first pass
    over the file (the checksum the cipher needs): while it runs, nothing of the archive
    is written yet (see written_beside), the file bar shows its progress, and the window,
    covered by another and uncovered again, paints itself anew (its banner reads as
    before). Returns once that is seen."""
    mx, my = page.mx, page.my
    bar = (*page.at(FILE_BAR[:2]), FILE_BAR[2], FILE_BAR[3])
    path = lambda name: os.path.join(artifacts, f"{prefix}-{name}.png")  # noqa: E731
    capture(path("banner-before"), mx, my, 217, 433)
    capture(path("bar-before"), *bar)

    def in_checksum_pass():
        return written_beside(folder, known, pid) < 1024

    page.click(PACK_BUTTON)

    def bar_moved():
        capture(path("bar-during"), *bar)
        return differing_pixels(path("bar-before"), path("bar-during")) > 0
    if not poll(bar_moved, 30, step=0.2):
        fail("the file bar did not move during the pack")
    if not in_checksum_pass():
        fail("the archive was written to before the file bar moved: no progress was seen in "
             "the checksum pass (or the pass is too short for this test)")
    cover = Cover(mx, my, 748, 433)
    screenshot(path("covered"))
    cover.remove()

    def banner_painted():
        capture(path("banner-after"), mx, my, 217, 433)
        return differing_pixels(path("banner-before"), path("banner-after")) == 0
    if not poll(banner_painted, 30, step=0.2):
        fail("the window was not painted again after it was uncovered during the pack")
    if not in_checksum_pass():
        fail("the checksum pass ended before the window was painted again")
    screenshot(path("repainted"), main_window)
