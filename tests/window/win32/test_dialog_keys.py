#!/usr/bin/env python3
"""The dialogs and keys of the Windows program under Wine, as a person with a keyboard
meets them.

Arguments: the program (.exe), the folder for artefacts (screenshots), the Wine runner
(scripts/windows/wine-run) and its Wine prefix.
Ctrl+Tab shows the "Entpacken" page and Ctrl+Page Down the "Packen" page again (a button
of the page then opens its dialog). The password dialog stays in front when the main
window is clicked (its owner takes no input while it is open); Escape and its close
request close it as "Abbruch" and the program stays; the focus is in its upper field when
it opens, so a password can be typed at once, and Enter is "Fertig". The save dialog asks
before it replaces a file (the system's own question): "Nein" returns to the dialog, "Ja"
takes the file; a name typed without ".zip" is asked about as the file it becomes (the
program's question, after the dialog). Packing a large file with that password, the first pass over the file
shows its progress and the window paints itself again after it was covered; the archive
then replaces the old file and unzip reads it with the password.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import (ARCHIVE_BROWSE, ARCHIVE_FIELD, DESTINATION_BROWSE,  # noqa: E402
                     PASSWORD_BUTTON, QUIT_BUTTON, SOURCE_BROWSE, ZIP_BOX, Page, click, key,
                     packs_in_checksum_pass, type_text)
from wine import wine_path  # noqa: E402
from x_session import (begin, capture, differing_pixels, fail, geometry, gone,  # noqa: E402
                       poll, request_close, screenshot, stop, visible_windows, wait_for,
                       window_named)

PASSWORD_TITLE = "Passwort zum Archiv hinzuf\u00fcgen"
OPEN_TITLE = "Bitte w\u00e4hlen Sie die Datei/n aus:"
SAVE_TITLE = "Bitte w\u00e4hlen Sie aus, wo Sie die Datei speichern m\u00f6chten:"
FOLDER_TITLE = "Verzeichnis ausw\u00e4hlen"  # Wine's German folder browser
CONFIRM_FIELD = (30 + 100, 120 + 15)  # in the password dialog's client area
BIG = 50 * 1024 * 1024  # the first pass takes 10 ms per 100 KiB: about five seconds


def main():
    program, artifacts, wine_run, prefix = sys.argv[1:5]
    begin(artifacts, "win32-keys-failure.png")
    with tempfile.TemporaryDirectory() as root:
        files, work = os.path.join(root, "Dateien"), os.path.join(root, "work")
        for folder in (files, work):
            os.makedirs(folder)
        old = os.path.join(files, "Test1.zip")
        with open(old, "wb") as f:
            f.write(b"an archive of before")
        # Bytes that do not pack: the archive grows as soon as the copy begins.
        with open(os.path.join(files, "Gross.bin"), "wb") as f:
            f.write(os.urandom(BIG))

        process = subprocess.Popen([wine_run, prefix, program], cwd=work,
                                   stderr=subprocess.DEVNULL)
        try:
            main_window = window_named("Zelvanto", process, seconds=300)
            page = Page(main_window, artifacts)

            def new_window(known, what):
                """A visible window that is none of `known`."""
                def find():
                    if process.poll() is not None:
                        fail(f"the program ended early with exit code {process.returncode}")
                    fresh = [w for w in visible_windows() if w not in known]
                    return fresh[0] if fresh else None
                return wait_for(what, find, seconds=60)

            # --- Ctrl+Tab and Ctrl+Page Down switch the pages ---
            page.click_window((100, 100))  # the banner: the main window is active
            key("ctrl+Tab")
            page.click(DESTINATION_BROWSE)  # on "Packen" nothing lies there
            browser = window_named(FOLDER_TITLE, process, besides=main_window, seconds=60,
                                   what="the folder browser after Ctrl+Tab")
            key("Escape")
            wait_for("the folder browser to close", gone(browser), seconds=60)
            key("ctrl+Next")
            page.click(SOURCE_BROWSE)
            chooser = window_named(OPEN_TITLE, process, besides=main_window, seconds=60,
                                   what="the open dialog after Ctrl+Page Down")
            type_text(wine_path(os.path.join(files, "Gross.bin")))
            key("Return")
            wait_for("the open dialog to close", gone(chooser), seconds=60)

            # --- The password dialog: in front, Escape, its close request, then Enter ---
            def open_dialog():
                page.click(PASSWORD_BUTTON)
                return window_named(PASSWORD_TITLE, process, besides=main_window, seconds=60)

            def program_stays(what):
                if poll(lambda: process.poll() is not None, 2.0):
                    fail(f"the program ended on {what}")

            dialog = open_dialog()
            dx, dy, dw, dh = geometry(dialog)
            before = os.path.join(artifacts, "win32-keys-dialog-before.png")
            after = os.path.join(artifacts, "win32-keys-dialog-after.png")
            capture(before, dx, dy, dw, dh)
            page.click_window((100, 300))  # the main window, beside the dialog

            def covered():
                # More than the field's blinking caret (a line of 1 x 16 pixels) differs.
                capture(after, dx, dy, dw, dh)
                return differing_pixels(before, after) > 100
            if poll(covered, 2.0, step=0.3) or dialog not in visible_windows():
                fail("a click on the main window did not leave the password dialog in front")
            key("Escape")
            wait_for("the password dialog to close on Escape", gone(dialog), seconds=60)
            program_stays("Escape in the password dialog")
            dialog = open_dialog()
            request_close(dialog)
            wait_for("the password dialog to close on its close request", gone(dialog),
                     seconds=60)
            program_stays("the password dialog's close request")
            dialog = open_dialog()
            type_text("abc")  # the upper field has the focus
            cx, cy = geometry(dialog)[:2]
            click(cx + CONFIRM_FIELD[0], cy + CONFIRM_FIELD[1])
            type_text("abc")
            key("Return")
            wait_for("the password dialog to close on Enter", gone(dialog), seconds=60)

            # --- The save dialog asks before it replaces a file ---
            page.click(ZIP_BOX)
            page.click(ARCHIVE_BROWSE)
            saver = window_named(SAVE_TITLE, process, besides=main_window, seconds=60)
            type_text(wine_path(old))
            key("Return")
            question = new_window({main_window, saver}, "the question before the file is "
                                  "replaced")
            screenshot(os.path.join(artifacts, "win32-keys-replace-question.png"), question)
            key("Tab", "Return")  # "Nein"
            wait_for("the question to close", gone(question), seconds=60)
            if poll(gone(saver), 1.0):
                fail("the save dialog closed after \"Nein\"")
            # The name without ".zip" is the same file once completed: the program asks its
            # own question after the dialog ("Nein" the default), and "Nein" shows the
            # dialog again with the name as typed.
            key("End", "shift+Home")
            type_text(wine_path(old)[:-len(".zip")])
            key("Return")
            wait_for("the save dialog to close", gone(saver), seconds=60)
            question = new_window({main_window}, "the question for the name completed with .zip")
            screenshot(os.path.join(artifacts, "win32-keys-replace-completed.png"), question)
            key("Return")  # "Nein"
            wait_for("the question to close", gone(question), seconds=60)
            saver = window_named(SAVE_TITLE, process, besides=main_window, seconds=60)
            key("Return")
            wait_for("the save dialog to close", gone(saver), seconds=60)
            question = new_window({main_window}, "the question, asked again")
            key("Tab", "Return")  # "Ja"
            wait_for("the question to close after \"Ja\"", gone(question), seconds=60)
            page.field_reads(ARCHIVE_FIELD, wine_path(old), "the archive chosen to be replaced")
            with open(old, "rb") as f:
                if f.read() != b"an archive of before":
                    fail("the file was replaced before \"Packen\"")

            # --- A large file with a password: the first pass keeps the window alive ---
            packs_in_checksum_pass(page, main_window, files, {"Test1.zip", "Gross.bin"},
                                   artifacts, "win32-keys")
            wait_for("the archive to replace the old file", lambda: subprocess.run(
                ["unzip", "-qq", "-t", "-P", "abc", old], capture_output=True).returncode == 0,
                seconds=180)

            page.click_window(QUIT_BUTTON)
            code = process.wait(timeout=60)
        finally:
            stop(process)
        if code != 0:
            fail(f"exit code {code}")
    print("ok: Ctrl+Tab, the password dialog in front, its keys and close request, the",
          "replace question, and a window that paints itself during the first pass of an",
          "encrypted pack")


if __name__ == "__main__":
    main()
