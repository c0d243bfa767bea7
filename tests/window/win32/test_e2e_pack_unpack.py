#!/usr/bin/env python3
"""Pack and unpack with the Windows program under Wine, driven with xdotool as a person
would, through the system's own file dialogs.

Arguments: the program (.exe), the folder for artefacts (screenshots), the Wine runner
(scripts/windows/wine-run) and its Wine prefix.
On the "Packen" tab the open dialog is shown the folder of the files, and two files are
chosen in one multiple selection (every other name a person has: test_names.py). "ZIP" is ticked, the archive is named in the
save dialog, and the password dialog gets two different passwords first: "Fertig" shows
the mismatch message (its text as Wine's message box trace records it) and the dialog
stays open with both fields emptied; with both typed again it takes the password.
"Packen" is pressed: unzip must read the archive with that password. On the "Entpacken"
tab the archive is chosen in the open dialog, the destination is chosen in the folder
browser (by keyboard, as its tree has no name field) and must then read back from its
field (ending in a backslash), "Entpacken" asks for the password, and the files that come
out must have the bytes of the originals. "Beenden" ends the program with exit code 0.
Every wait is on state (the pauses while typing in the folder tree are its search's
time-out).
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import (ARCHIVE_BROWSE, DESTINATION_BROWSE, DESTINATION_FIELD,  # noqa: E402
                     PACK_BUTTON, PASSWORD_BUTTON, QUIT_BUTTON, SOURCE_BROWSE, UNPACK_BROWSE,
                     UNPACK_BUTTON, ZIP_BOX, Page, click, folder_holds, key, type_text,
                     write_originals)
from wine import wine_path  # noqa: E402
from x_session import (begin, fail, geometry, gone, poll, run, screenshot,  # noqa: E402
                       stop, visible_windows, wait_for, window_named)

PASSWORD = "Tor-7 gruen"
PASSWORD_TITLE = "Passwort zum Archiv hinzuf\u00fcgen"
OPEN_TITLE = "Bitte w\u00e4hlen Sie die Datei/n aus:"
SAVE_TITLE = "Bitte w\u00e4hlen Sie aus, wo Sie die Datei speichern m\u00f6chten:"
UNPACK_TITLE = "Bitte w\u00e4hlen Sie das zu entpackende Archiv aus"
FOLDER_TITLE = "Verzeichnis ausw\u00e4hlen"  # Wine's German folder browser
# The folder browser's tree finds an item by the letters typed in quick succession; a
# pause longer than its time-out (Wine's is under one second) starts a new search.
TYPE_AHEAD_PAUSE = 1.5
MISMATCH_CAPTION = "Zelvanto"
MISMATCH_TEXT = "Error, die angegebenen Passw\u00f6rter stimmen nicht \u00fcberein!"
# In the password dialog's client area: the two fields and "Fertig".
PASSWORD_FIELD, CONFIRM_FIELD, DONE_BUTTON = (30 + 100, 30 + 15), (30 + 100, 120 + 15), (
    240 + 65, 180 + 20)


def browse_to(folder):
    """Selects `folder` in the folder browser's tree by keyboard, as a person without a
    mouse does: Home is the desktop, whose first level holds Wine's "/" for the Linux
    root; from there each part of the path is opened (Right) and its first sub-folder
    entered (Right again), and the part's name is typed to select it."""
    key("Home")
    type_text("/")
    for part in os.path.realpath(folder).strip("/").split("/"):
        time.sleep(TYPE_AHEAD_PAUSE)
        key("Right", "Right")
        type_text(part)


def message_texts(trace):
    """The texts of the message boxes shown so far, as Wine's message box trace (the
    program's stderr with WINEDEBUG=trace+msgbox) records them: L"..." with characters
    beyond ASCII as a backslash and four hex digits."""
    with open(trace, encoding="utf-8", errors="replace") as f:
        lines = [line for line in f if ":trace:msgbox:" in line]
    texts = []
    for line in lines:
        quoted = re.search(r'L"(.*)"', line)
        if quoted:
            texts.append(re.sub(r"\\([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)),
                                quoted.group(1)))
    return texts


def main():
    program, artifacts, wine_run, prefix = sys.argv[1:5]
    begin(artifacts, "win32-e2e-failure.png")
    with tempfile.TemporaryDirectory() as root:
        files, work = os.path.join(root, "Dateien"), os.path.join(root, "work")
        target = os.path.join(root, "Ziel")
        for folder in (files, work, target):
            os.makedirs(folder)
        originals = write_originals(files)

        # Wine records the text of each message box it shows in this trace.
        trace = os.path.join(root, "wine-trace.txt")
        with open(trace, "wb") as log:
            process = subprocess.Popen([wine_run, prefix, program], cwd=work, stderr=log,
                                       env=dict(os.environ, WINEDEBUG="-all,trace+msgbox"))
        try:
            main_window = window_named("Zelvanto", process, seconds=300)
            page = Page(main_window, artifacts)
            page_click = page.click

            def dialog_field(window, x, y):
                dx, dy = geometry(window)[:2]
                click(dx + x, dy + y)

            # --- Packen: two files in one multiple selection ---
            page_click(SOURCE_BROWSE)
            chooser = window_named(OPEN_TITLE, process, besides=main_window, seconds=60)
            type_text(wine_path(files))  # the name field has the focus; a folder opens
            key("Return")
            screenshot(os.path.join(artifacts, "win32-e2e-open-dialog.png"), chooser)
            type_text('"Brief.txt" "Foto.jpg"')
            key("Return")
            wait_for("the open dialog to close", gone(chooser), seconds=60)

            page_click(ZIP_BOX)
            page_click(ARCHIVE_BROWSE)
            saver = window_named(SAVE_TITLE, process, besides=main_window, seconds=60)
            type_text(wine_path(os.path.join(files, "Sicherung")))  # ".zip" is added
            key("Return")
            wait_for("the save dialog to close", gone(saver), seconds=60)

            def fill_password_dialog(dialog, confirmation):
                dialog_field(dialog, *PASSWORD_FIELD)
                type_text(PASSWORD)
                dialog_field(dialog, *CONFIRM_FIELD)
                type_text(confirmation)
                dialog_field(dialog, *DONE_BUTTON)

            def enter_password(first_confirmation=PASSWORD):
                """Fills the password dialog and presses "Fertig"; a first confirmation
                that differs must bring the mismatch message and leave the dialog open
                (with both fields emptied), and both are then typed again."""
                dialog = window_named(PASSWORD_TITLE, process, besides=main_window, seconds=60)
                fill_password_dialog(dialog, first_confirmation)
                if first_confirmation != PASSWORD:
                    message = window_named(MISMATCH_CAPTION, process,
                                           besides=(main_window, dialog), seconds=60,
                                           what="the mismatch message")
                    screenshot(os.path.join(artifacts, "win32-e2e-mismatch.png"), message)
                    if not poll(lambda: MISMATCH_TEXT in message_texts(trace), 60, step=0.5):
                        fail(f"the message boxes read {message_texts(trace)!r}, expected "
                             f"{MISMATCH_TEXT!r}")
                    key("Return")
                    wait_for("the mismatch message to close", gone(message), seconds=60)
                    if dialog not in visible_windows(PASSWORD_TITLE):
                        fail("the password dialog closed after a mismatch")
                    fill_password_dialog(dialog, PASSWORD)
                wait_for("the password dialog to close", gone(dialog), seconds=60)

            page_click(PASSWORD_BUTTON)
            enter_password(first_confirmation="Tor-7 gelb")

            page_click(PACK_BUTTON)
            archive = os.path.join(files, "Sicherung.zip")
            wait_for("an archive unzip reads with the password", lambda: os.path.exists(
                archive) and subprocess.run(["unzip", "-qq", "-t", "-P", PASSWORD, archive],
                                            capture_output=True).returncode == 0, seconds=120)
            listing = sorted(run("unzip", "-Z1", archive).split())
            if listing != ["Brief.txt", "Foto.jpg"]:
                fail(f"archive holds {listing}")
            screenshot(os.path.join(artifacts, "win32-e2e-packed.png"), main_window)

            # --- Entpacken ---
            page.select_tab(1)
            page_click(UNPACK_BROWSE)
            opener = window_named(UNPACK_TITLE, process, besides=main_window, seconds=60)
            type_text(wine_path(archive))
            key("Return")
            wait_for("the archive dialog to close", gone(opener), seconds=60)
            page_click(DESTINATION_BROWSE)
            browser = window_named(FOLDER_TITLE, process, besides=main_window, seconds=60)
            browse_to(target)
            screenshot(os.path.join(artifacts, "win32-e2e-folder-browser.png"), browser)
            key("Return")  # "OK"
            wait_for("the folder browser to close", gone(browser), seconds=60)
            # The chosen folder is shown with a backslash at its end.
            page.field_reads(DESTINATION_FIELD, wine_path(target) + "\\", "the chosen destination")

            page_click(UNPACK_BUTTON)
            enter_password()

            wait_for("the unpacked files with the original bytes",
                     folder_holds(target, originals), seconds=120)
            screenshot(os.path.join(artifacts, "win32-e2e-unpacked.png"), main_window)

            page.click_window(QUIT_BUTTON)
            code = process.wait(timeout=60)
        finally:
            stop(process)
        if code != 0:
            fail(f"exit code {code}")
    print("ok: two files packed with a password through the system's dialogs and unpacked",
          "with the same bytes")


if __name__ == "__main__":
    main()
