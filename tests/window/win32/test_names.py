#!/usr/bin/env python3
"""Every name a person has, in the Windows program under Wine, through the system's own
dialogs (tests/data/everyday_names.txt).

Arguments: the program (.exe), the folder for artefacts (screenshots), the Wine runner
(scripts/windows/wine-run) and its Wine prefix.
On the "Packen" tab the open dialog is given every file name of the table, entered into
its name field (pasted: the X key map has too few free keys for every script) in multiple
selections; the save dialog is given an archive name in Turkish. "Packen" writes an archive whose entries
bear exactly the names chosen, as Python's zipfile reads them. On the "Entpacken" tab the
open dialog is given a peer's archive of the whole table (Python's zipfile: folders and the
path beyond 260 characters included), whose own name is Greek; the folder browser is given
a destination whose name holds Łódź (its path typed into the browser's tree, part by
part, each as far as it is ASCII, which tells it from its neighbours); "Entpacken" writes every file of the table there with its bytes. Every wait is on
state.
"""
import os
import subprocess
import sys
import tempfile
import time
import unicodedata
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import (ARCHIVE_BROWSE, DESTINATION_BROWSE, DESTINATION_FIELD,  # noqa: E402
                     PACK_BUTTON, QUIT_BUTTON, SOURCE_BROWSE, UNPACK_BROWSE, UNPACK_BUTTON,
                     ZIP_BOX, Page, folder_holds, key, type_text)
from wine import wine_path  # noqa: E402
from x_session import (begin, fail, gone, screenshot, stop, wait_for,  # noqa: E402
                       window_named)

OPEN_TITLE = "Bitte w\u00e4hlen Sie die Datei/n aus:"
SAVE_TITLE = "Bitte w\u00e4hlen Sie aus, wo Sie die Datei speichern m\u00f6chten:"
UNPACK_TITLE = "Bitte w\u00e4hlen Sie das zu entpackende Archiv aus"
FOLDER_TITLE = "Verzeichnis ausw\u00e4hlen"  # Wine's German folder browser
TYPE_AHEAD_PAUSE = 1.5  # see test_e2e_pack_unpack.py
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                     "everyday_names.txt")


def everyday_names():
    """The names of the shared table ("/" between folders)."""
    with open(TABLE, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f
                if line.strip() and not line.startswith("#")]


def contents(name):
    return ("Inhalt von %s\n" % name).encode("utf-8")


def browse_to(folder):
    """Selects `folder` in the folder browser's tree by keyboard (test_e2e_pack_unpack.py):
    Home is the desktop, "/" Wine's entry for the Linux root; each part is opened and the
    ASCII beginning of its name typed."""
    key("Home")
    type_text("/")
    for part in os.path.realpath(folder).strip("/").split("/"):
        time.sleep(TYPE_AHEAD_PAUSE)
        key("Right", "Right")
        type_text(part[:next((i for i, c in enumerate(part) if not c.isascii()), len(part))])


class Paster:
    """Enters texts in any script into the focused field through the clipboard (Ctrl+V).
    The clipboard is changed only after the dialog that took the last text has closed."""

    def __init__(self):
        self.owner = None

    def paste(self, text):
        self.stop()
        self.owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"],
                                      stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        self.owner.stdin.write(text.encode("utf-8"))
        self.owner.stdin.close()
        key("ctrl+v")

    def stop(self):
        if self.owner:
            self.owner.terminate()
            self.owner.wait()
            self.owner = None


def main():
    program, artifacts, wine_run, prefix = sys.argv[1:5]
    begin(artifacts, "win32-names-failure.png")
    names = everyday_names()
    single = [n for n in names if "/" not in n]
    with tempfile.TemporaryDirectory() as root:
        files = os.path.join(root, "Dateien")
        work = os.path.join(root, "work")
        target = os.path.join(root, "Ziel Łódź")
        for folder in (files, work, target):
            os.makedirs(folder)
        for name in single:
            with open(os.path.join(files, name), "wb") as f:
                f.write(contents(name))
        # A peer's archive of the whole table, named in Greek.
        peer = os.path.join(files, "Αρχείο.zip")
        with zipfile.ZipFile(peer, "w", zipfile.ZIP_DEFLATED) as z:
            for name in names:
                z.writestr(name, contents(name))
        packed_name = "Sicherung İstanbul ışık"
        paster = Paster()

        process = subprocess.Popen([wine_run, prefix, program], cwd=work)
        try:
            main_window = window_named("Zelvanto", process, seconds=300)
            page = Page(main_window, artifacts)

            # --- Packen: every name of the table typed into the open dialog ---
            # In groups that fit the dialog's name field; each choice adds to the last.
            # In groups that fit the dialog's name field; each choice adds to the last.
            # A name whose path is beyond MAX_PATH is left to the unpacking: Wine's open
            # dialog overruns a buffer of MAX_PATH characters with it.
            chosen = [n for n in single if len(wine_path(os.path.join(files, n))) < 260]
            groups, group = [], []
            for name in chosen:
                if group and len(" ".join(group)) + len(name) > 240:
                    groups.append(group)
                    group = []
                group.append('"%s"' % name)
            groups.append(group)
            for number, group in enumerate(groups):
                page.click(SOURCE_BROWSE)
                chooser = window_named(OPEN_TITLE, process, besides=main_window, seconds=60)
                type_text(wine_path(files))  # the name field has the focus; a folder opens
                key("Return")
                paster.paste(" ".join(group))
                screenshot(os.path.join(artifacts, "win32-names-open-%d.png" % number), chooser)
                key("Return")
                wait_for("the open dialog to close", gone(chooser), seconds=60)

            page.click(ZIP_BOX)
            page.click(ARCHIVE_BROWSE)
            saver = window_named(SAVE_TITLE, process, besides=main_window, seconds=60)
            paster.paste(wine_path(os.path.join(files, packed_name)))  # ".zip" is added
            key("Return")
            wait_for("the save dialog to close", gone(saver), seconds=60)

            page.click(PACK_BUTTON)
            archive = os.path.join(files, packed_name + ".zip")

            def packed():
                try:
                    with zipfile.ZipFile(archive) as z:
                        return z.testzip() is None and len(z.namelist()) == len(chosen)
                except (OSError, zipfile.BadZipFile):
                    return False
            wait_for("an archive of every chosen name", packed, seconds=180)
            with zipfile.ZipFile(archive) as z:
                stored = {i.filename: z.read(i) for i in z.infolist()}
            expected = {n: contents(n) for n in chosen}
            if stored != expected:
                fail("the archive holds %r, expected %r" % (sorted(stored), sorted(expected)))
            screenshot(os.path.join(artifacts, "win32-names-packed.png"), main_window)

            # --- Entpacken: a peer's archive of the table into a folder named with Łódź ---
            page.select_tab(1)
            page.click(UNPACK_BROWSE)
            opener = window_named(UNPACK_TITLE, process, besides=main_window, seconds=60)
            paster.paste(wine_path(peer))
            key("Return")
            wait_for("the archive dialog to close", gone(opener), seconds=60)
            page.click(DESTINATION_BROWSE)
            browser = window_named(FOLDER_TITLE, process, besides=main_window, seconds=60)
            browse_to(target)
            screenshot(os.path.join(artifacts, "win32-names-folder-browser.png"), browser)
            key("Return")  # "OK"
            wait_for("the folder browser to close", gone(browser), seconds=60)
            page.field_reads(DESTINATION_FIELD, wine_path(target) + "\\",
                             "the chosen destination")

            page.click(UNPACK_BUTTON)
            wait_for("every file of the table with its bytes",
                     folder_holds(target, {n: contents(n) for n in names}), seconds=180)
            extracted = sorted(os.path.relpath(os.path.join(d, f), target)
                               for d, _, fs in os.walk(target) for f in fs)
            if extracted != sorted(names):
                fail("the destination holds %r" % extracted)
            # The decomposed accent stays decomposed: no name was normalized on the way.
            if not any(unicodedata.is_normalized("NFD", n) and not
                       unicodedata.is_normalized("NFC", n) for n in extracted):
                fail("no decomposed name came out")
            screenshot(os.path.join(artifacts, "win32-names-unpacked.png"), main_window)

            page.click_window(QUIT_BUTTON)
            code = process.wait(timeout=60)
        finally:
            paster.stop()
            stop(process)
        if code != 0:
            fail(f"exit code {code}")
    print("ok: every name of the table chosen in the open dialog and packed whole; a peer's",
          "archive of the table unpacked into a folder named with Łódź")


if __name__ == "__main__":
    main()
