#!/usr/bin/env python3
"""Pack and unpack in the real window, driven with xdotool as a person would.

Arguments: the program's path, the folder for artefacts (screenshots).
On the "Packen" tab two files are chosen in one multiple selection of the file chooser,
"ZIP" is ticked, the archive is named in the save chooser, a password is set in the
password dialog and "Packen" is pressed. On the "Entpacken" tab the archive is chosen, a
new folder named "Łódź Ziel" is chosen in the folder chooser by typing its path,
"Entpacken" asks for the password, and the
files that come out must have the bytes of the originals and their modification times (to
the minute, as extraction sets them).
On the way, a name the program cannot hold (a "\" inside a Linux name) is refused with a
message and the chooser stays, the main window takes no click while a chooser is open, and
no chooser changes the
program's current folder. Screenshots of both tabs, the chooser, the refusal and the
password dialog are kept.
There is no window manager: every window sits where the program asked for it.
"""
import os
import subprocess
import sys
import tempfile
import time

from driving import (ARCHIVE_BROWSE, DESTINATION_BROWSE, MAIN, PACK_BUTTON, PASSWORD_BUTTON,
                     QUIT_BUTTON, SOURCE_BROWSE, UNPACK_BROWSE, UNPACK_BUTTON, ZIP_BOX, Page,
                     bind_keysyms, chooser_row, chooser_type, click, folder_holds, key, origin,
                     type_text, write_originals)
from x_session import (begin, fail, gone, pointer_position, poll, restore_pointer, run,
                       screenshot, stop, wait_for, window_named)

DIALOG = (299, 194)        # the password dialog's client area
PASSWORD = "Gr\u00fcn-7 Tor"  # a non-ASCII password, typed like any other
STAMP = time.mktime((2021, 3, 4, 5, 6, 8, 0, 0, -1))
# Extraction gives each file its entry's time, to the second (the entries carry it in UTC).
UNPACKED_STAMP = STAMP


def enter_password():
    """Types PASSWORD into both fields of the password dialog and presses "Fertig"."""
    click(DIALOG[0] + 30 + 100, DIALOG[1] + 30 + 15)  # PasswordField
    type_text(PASSWORD)
    click(DIALOG[0] + 30 + 100, DIALOG[1] + 120 + 15)  # ConfirmField
    type_text(PASSWORD)


def press_done():
    click(DIALOG[0] + 240 + 65, DIALOG[1] + 180 + 20)  # DoneButton


def main():
    program, artifacts = sys.argv[1], sys.argv[2]
    begin(artifacts, "e2e-failure.png")
    with tempfile.TemporaryDirectory() as root:
        home, work = os.path.join(root, "home"), os.path.join(root, "work")
        desktop = os.path.join(home, "Desktop")
        target = os.path.join(work, "\u0141\u00f3d\u017a Ziel")
        for folder in (desktop, work):
            os.makedirs(folder)
        originals = write_originals(desktop, STAMP)
        with open(os.path.join(desktop, "Schnee\\mann \u2603.txt"), "wb") as f:
            f.write(b"a backslash in a Linux name")
        os.makedirs(target)  # the new, empty folder to unpack into, typed in the chooser

        env = {k: v for k, v in os.environ.items()
               if k.lower() not in ("appdata", "homedrive", "homepath")}
        env["HOME"] = home
        pointer = pointer_position()
        # The password's "ü" and the folder's Polish letters have keys of their own.
        bind_keysyms(["udiaeresis", "Lstroke", "oacute", "zacute"])
        process = subprocess.Popen([program], cwd=work, env=env)
        try:
            main_window = window_named("Zelvanto", process)
            if origin(main_window) != MAIN:
                fail(f"main window at {origin(main_window)}")
            page = Page(main_window, artifacts)

            # --- Packen: two files in one multiple selection ---
            page.click(SOURCE_BROWSE)
            title = "Bitte w\u00e4hlen Sie die Datei/n aus:"
            chooser = window_named(title, process)
            screenshot(os.path.join(artifacts, "e2e-file-chooser.png"), chooser)
            # The chooser is modal: "Beenden" in the main window does nothing meanwhile, and
            # nothing later either (a queued click would end the program after the chooser).
            page.click_window(QUIT_BUTTON)
            if poll(lambda: process.poll() is not None or gone(chooser)(), 1.0):
                fail("the main window took a click while the chooser was open")
            # The chooser opens in the home folder; the typed folder name opens the Desktop:
            # "../", "Brief.txt", "Foto.jpg", then the name the program cannot use. It is
            # refused with a message, and the chooser stays.
            chooser_type(chooser, "Desktop")
            key("Return")
            click(*chooser_row(chooser, 3))
            key("Return")
            message = window_named("Zelvanto", process, besides=main_window, what="the refusal")
            screenshot(os.path.join(artifacts, "e2e-refusal.png"), message)
            key("Return")
            wait_for("the refusal to close", gone(message))
            chooser = window_named(title, process)
            click(*chooser_row(chooser, 1))
            click(*chooser_row(chooser, 2), modifier="ctrl")
            key("Return")
            wait_for("the file chooser to close", gone(chooser))

            page.click(ZIP_BOX)
            page.click(ARCHIVE_BROWSE)
            saver = window_named(
                "Bitte w\u00e4hlen Sie aus, wo Sie die Datei speichern m\u00f6chten:", process)
            chooser_type(saver, "Desktop/Sicherung")  # ".zip" is added by the program
            key("Return")
            wait_for("the save chooser to close", gone(saver))

            page.click(PASSWORD_BUTTON)
            dialog = window_named("Passwort zum Archiv hinzuf\u00fcgen", process)
            if origin(dialog) != DIALOG:
                fail(f"password dialog at {origin(dialog)}")
            # Its title reads right in the old title property too: Latin-1, not UTF-8 bytes.
            name = run("xprop", "-id", str(dialog), "WM_NAME")
            if "STRING" not in name or not ("hinzuf\u00fcgen" in name or "hinzuf\\374gen" in name):
                fail("the password dialog's WM_NAME: " + name)
            enter_password()
            screenshot(os.path.join(artifacts, "e2e-password-dialog.png"), dialog)
            press_done()
            wait_for("the password dialog to close", gone(dialog))

            page.click(PACK_BUTTON)
            archive = os.path.join(desktop, "Sicherung.zip")
            wait_for("the archive", lambda: os.path.exists(archive) and subprocess.run(
                ["unzip", "-qq", "-t", "-P", PASSWORD.encode("cp1252"), archive],
                capture_output=True).returncode == 0, seconds=60)
            listing = sorted(run("unzip", "-Z1", archive).split())  # in the chooser's order
            if listing != ["Brief.txt", "Foto.jpg"]:
                fail(f"archive holds {listing}")
            screenshot(os.path.join(artifacts, "e2e-tab-packen.png"), main_window)

            # --- Entpacken ---
            page.select_tab(1)
            page.click(UNPACK_BROWSE)
            opener = window_named("Bitte w\u00e4hlen Sie das zu entpackende Archiv aus", process)
            chooser_type(opener, "Desktop/Sicherung.zip")
            key("Return")
            wait_for("the archive chooser to close", gone(opener))

            page.click(DESTINATION_BROWSE)
            folders = window_named("Ausgabeort:", process)
            chooser_type(folders, target)
            key("Return")
            wait_for("the folder chooser to close", gone(folders))
            screenshot(os.path.join(artifacts, "e2e-tab-entpacken.png"), main_window)

            # No chooser changed the program's current folder.
            if os.readlink(f"/proc/{process.pid}/cwd") != work:
                fail("a chooser changed the current folder")

            page.click(UNPACK_BUTTON)
            dialog = window_named("Passwort zum Archiv hinzuf\u00fcgen", process)
            enter_password()
            press_done()
            wait_for("the password dialog to close", gone(dialog))

            wait_for("the unpacked files with the original bytes",
                     folder_holds(target, originals), seconds=60)
            for name in originals:
                got = os.stat(os.path.join(target, name)).st_mtime
                if got != UNPACKED_STAMP:
                    fail(f"{name}: modification time {got}, expected {UNPACKED_STAMP}")
            screenshot(os.path.join(artifacts, "e2e-tab-entpacken-done.png"), main_window)

            page.click_window(QUIT_BUTTON)
            code = process.wait(timeout=60)
        finally:
            stop(process)
            restore_pointer(pointer)
        if code != 0:
            fail(f"exit code {code}")
    print("ok: packed two files with a password and unpacked them into a new folder with the",
          "same bytes and times; screenshots in", artifacts)


if __name__ == "__main__":
    main()
