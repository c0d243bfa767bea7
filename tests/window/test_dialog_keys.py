#!/usr/bin/env python3
"""The dialogs and keys of the real window, as a person with a keyboard meets them.

Arguments: the program's path, the folder for artefacts (screenshots).
Ctrl+Tab shows the "Entpacken" page and Ctrl+Page Down the "Packen" page again (a button
of the page then opens its chooser). The password dialog is transient for the main window;
Escape and its close request (the window manager's close box) close it as "Abbruch" and
the program stays; the focus is in its upper field when it opens, so a password can be
typed at once, and Enter is "Fertig". The save chooser asks before it replaces a file:
"Nein" (Escape) returns to the chooser, "Ja" (Enter) takes the file; the name typed without
".zip" is asked about as the file it becomes. Packing a large file
with that password, the first pass over the file shows its progress and the window paints
itself again after it was covered; the archive then replaces the old file and unzip reads
it with the password.
There is no window manager: every window sits where the program asked for it.
"""
import os
import subprocess
import sys
import tempfile

from driving import (ARCHIVE_BROWSE, ARCHIVE_FIELD, DESTINATION_BROWSE, MAIN, PASSWORD_BUTTON,
                     QUIT_BUTTON, SOURCE_BROWSE, ZIP_BOX, Page, chooser_type, click, key,
                     origin, packs_in_checksum_pass, type_text)
from x_session import (alive, begin, fail, gone, pointer_position, poll, request_close,
                       restore_pointer, run, screenshot, stop, wait_for, window_named)

DIALOG = (299, 194)  # the password dialog's client area
PASSWORD_TITLE = "Passwort zum Archiv hinzuf\u00fcgen"
SAVE_TITLE = "Bitte w\u00e4hlen Sie aus, wo Sie die Datei speichern m\u00f6chten:"
OPEN_TITLE = "Bitte w\u00e4hlen Sie die Datei/n aus:"
BIG = 50 * 1024 * 1024  # the first pass takes 10 ms per 100 KiB: about five seconds


def main():
    program, artifacts = sys.argv[1], sys.argv[2]
    begin(artifacts, "keys-failure.png")
    with tempfile.TemporaryDirectory() as root:
        home, work = os.path.join(root, "home"), os.path.join(root, "work")
        desktop = os.path.join(home, "Desktop")
        for folder in (desktop, work):
            os.makedirs(folder)
        old = os.path.join(desktop, "Test1.zip")
        with open(old, "wb") as f:
            f.write(b"an archive of before")
        # Bytes that do not pack: the archive grows as soon as the copy begins.
        with open(os.path.join(desktop, "Gross.bin"), "wb") as f:
            f.write(os.urandom(BIG))

        env = {k: v for k, v in os.environ.items()
               if k.lower() not in ("appdata", "homedrive", "homepath")}
        env["HOME"] = home
        pointer = pointer_position()
        process = subprocess.Popen([program], cwd=work, env=env)
        try:
            main_window = window_named("Zelvanto", process)
            if origin(main_window) != MAIN:
                fail(f"main window at {origin(main_window)}")
            page = Page(main_window, artifacts)

            # --- Ctrl+Tab and Ctrl+Page Down switch the pages ---
            page.click_window((100, 100))  # the banner: the main window has the focus
            key("ctrl+Tab")
            page.click(DESTINATION_BROWSE)  # on "Packen" nothing lies there
            folders = window_named("Ausgabeort:", process, what="the folder chooser of the "
                                   "\"Entpacken\" page after Ctrl+Tab")
            key("Escape")
            wait_for("the folder chooser to close", gone(folders))
            key("ctrl+Next")
            page.click(SOURCE_BROWSE)
            chooser = window_named(OPEN_TITLE, process, what="the file chooser of the "
                                   "\"Packen\" page after Ctrl+Page Down")
            chooser_type(chooser, "Desktop/Gross.bin")
            key("Return")
            wait_for("the file chooser to close", gone(chooser))

            # --- The password dialog: Escape, its close request, then Enter ---
            def open_dialog():
                page.click(PASSWORD_BUTTON)
                return window_named(PASSWORD_TITLE, process)

            dialog = open_dialog()
            transient = run("xprop", "-id", str(dialog), "WM_TRANSIENT_FOR")
            if "0x%x" % main_window not in transient:
                fail(f"the password dialog is not transient for the main window: {transient}")
            key("Escape")
            wait_for("the password dialog to close on Escape", gone(dialog))
            dialog = open_dialog()
            request_close(dialog)
            wait_for("the password dialog to close on its close request", gone(dialog))
            if poll(lambda: process.poll() is not None, 1.0) or not alive(process.pid):
                fail("the program ended on the password dialog's close request")
            dialog = open_dialog()
            type_text("abc")  # the upper field has the focus
            click(DIALOG[0] + 30 + 100, DIALOG[1] + 120 + 15)  # ConfirmField
            type_text("abc")
            screenshot(os.path.join(artifacts, "keys-password-dialog.png"), dialog)
            key("Return")
            wait_for("the password dialog to close on Enter", gone(dialog))

            # --- The save chooser asks before it replaces a file ---
            page.click(ZIP_BOX)
            page.click(ARCHIVE_BROWSE)
            saver = window_named(SAVE_TITLE, process)
            chooser_type(saver, "Desktop/Test1.zip")
            key("Return")
            question = window_named("Zelvanto", process, besides=main_window,
                                    what="the question before the file is replaced")
            screenshot(os.path.join(artifacts, "keys-replace-question.png"), question)
            key("Escape")  # "Nein"
            wait_for("the question to close", gone(question))
            if poll(gone(saver), 1.0):
                fail("the save chooser closed after \"Nein\"")
            # The name without ".zip" is the same file once completed: asked again.
            chooser_type(saver, "Desktop/Test1")
            key("Return")
            question = window_named("Zelvanto", process, besides=main_window,
                                    what="the question for the name completed with .zip")
            key("Return")  # "Ja"
            wait_for("the save chooser to close after \"Ja\"", gone(saver))
            page.field_reads(ARCHIVE_FIELD, old, "the archive chosen to be replaced")
            with open(old, "rb") as f:
                if f.read() != b"an archive of before":
                    fail("the file was replaced before \"Packen\"")

            # --- A large file with a password: the first pass keeps the window alive ---
            packs_in_checksum_pass(page, main_window, desktop, {"Test1.zip", "Gross.bin"},
                                   artifacts, "keys", process.pid)
            wait_for("the archive to replace the old file", lambda: subprocess.run(
                ["unzip", "-qq", "-t", "-P", "abc", old], capture_output=True).returncode == 0,
                seconds=120)

            page.click_window(QUIT_BUTTON)
            code = process.wait(timeout=60)
        finally:
            stop(process)
            restore_pointer(pointer)
        if code != 0:
            fail(f"exit code {code}")
    print("ok: Ctrl+Tab, the password dialog's keys and close request, the replace question,",
          "and a window that paints itself during the first pass of an encrypted pack")


if __name__ == "__main__":
    main()
