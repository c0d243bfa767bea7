#!/usr/bin/env python3
"""The four choosers of the real window, driven by typing as a person with a keyboard
would: into each kind (open several, save, open one, folder) an absolute path, a path
relative to the folder shown, and the bare name of a listed file or folder are typed, and
Enter must give the program that path (read back from the field it fills). Enter in the
list keeps a multiple selection, double clicks open a folder and take a file, Escape
cancels, "~" is the home folder, and the folder chooser starts in the home folder. Into
each kind a name beyond cp1252 ("Łódź") is typed too, and taken. A pack at the end shows
that every file chosen, the multiple selection included, reached the program.

Arguments: the program's path, the folder for artefacts (screenshots).
There is no window manager: every window sits where the program asked for it.
"""
import os
import subprocess
import sys
import tempfile

import zipfile

from driving import (ARCHIVE_BROWSE, ARCHIVE_FIELD, DESTINATION_BROWSE, DESTINATION_FIELD,
                     MAIN, PACK_BUTTON, QUIT_BUTTON, SOURCE_BROWSE, SOURCE_FIELD,
                     UNPACK_BROWSE, UNPACK_FIELD, ZIP_BOX, Page, bind_keysyms, chooser_row,
                     chooser_type, click, key, origin, xdo)
from x_session import (begin, fail, gone, pointer_position, restore_pointer, screenshot, stop,
                       wait_for, window_named)

OPEN_SEVERAL = ("Bitte w\u00e4hlen Sie die Datei/n aus:", SOURCE_BROWSE, SOURCE_FIELD)
SAVE = ("Bitte w\u00e4hlen Sie aus, wo Sie die Datei speichern m\u00f6chten:",
        ARCHIVE_BROWSE, ARCHIVE_FIELD)
OPEN_ONE = ("Bitte w\u00e4hlen Sie das zu entpackende Archiv aus", UNPACK_BROWSE, UNPACK_FIELD)
FOLDER = ("Ausgabeort:", DESTINATION_BROWSE, DESTINATION_FIELD)


def main():
    program, artifacts = sys.argv[1], sys.argv[2]
    begin(artifacts, "choosers-failure.png")
    with tempfile.TemporaryDirectory() as root:
        home, work = os.path.join(root, "home"), os.path.join(root, "work")
        desktop = os.path.join(home, "Desktop")
        lodz = "\u0141\u00f3d\u017a"
        for folder in (os.path.join(desktop, "Bilder"), os.path.join(desktop, lodz), work):
            os.makedirs(folder)
        for path in [os.path.join(home, "Notiz.txt"), os.path.join(home, lodz + ".txt")] + [
                os.path.join(desktop, name)
                for name in ("Brief.txt", "Foto.jpg", "Karte.txt", "Liste.txt", "Zettel.txt")]:
            with open(path, "wb") as f:
                f.write(os.path.basename(path).encode() * 100)
        for name in ("urlaub.zip", lodz + ".zip"):
            subprocess.run(["zip", "-q", "-j", os.path.join(home, name),
                            os.path.join(home, "Notiz.txt")], check=True)

        # Each choice: the chooser, what is done in it, what its field must read then.
        # The file choosers open in the home folder (the folder part of the program's
        # default path); the folder chooser, given no folder, opens there too.
        def typed(text):
            return lambda chooser: (chooser_type(chooser, text), key("Return"))

        def several_in_the_list(chooser):
            chooser_type(chooser, "Desktop")
            key("Return")  # a typed folder is opened
            # "../", "Bilder/", "Łódź/", "Brief.txt", "Foto.jpg", "Karte.txt", "Liste.txt",
            # "Zettel.txt" (folders first)
            click(*chooser_row(chooser, 6))
            click(*chooser_row(chooser, 7), modifier="ctrl")
            key("Return")

        def double_clicks(chooser):
            # "../", "Desktop/", "urlaub.zip", "Łódź.zip" (the filter shows *.zip): the
            # folder opens, then "../", "Bilder/", "Łódź/", "Sicherung.zip": the file is taken.
            for row in (1, 3):
                x, y = chooser_row(chooser, row)
                xdo("mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "1")

        def replacing(text):
            # The file exists: the chooser asks first, and "Ja" (Enter) takes it.
            def act(chooser):
                typed(text)(chooser)
                question = window_named("Zelvanto", process, besides=main_window,
                                        what="the question before " + text + " is replaced")
                key("Return")
                wait_for("the question to close", gone(question))
            return act

        # SourceField shows every file chosen so far: one by its path, several by their
        # names, or their count and the first names when those do not fit. A file chosen
        # again is there already.
        pack_choices = [
            (OPEN_SEVERAL, "absolute", typed(desktop + "/Brief.txt"), desktop + "/Brief.txt"),
            (OPEN_SEVERAL, "relative", typed("Desktop/Foto.jpg"), "Brief.txt; Foto.jpg"),
            (OPEN_SEVERAL, "bare name", typed("Notiz.txt"), "Brief.txt; Foto.jpg; Notiz.txt"),
            (OPEN_SEVERAL, "again", typed("~/Desktop/Brief.txt"),
             "Brief.txt; Foto.jpg; Notiz.txt"),
            (OPEN_SEVERAL, "home", typed("~/Desktop/Karte.txt"),
             "4 Dateien: Brief.txt; Foto.jpg..."),
            (OPEN_SEVERAL, "Enter in the list", several_in_the_list,
             "6 Dateien: Brief.txt; Foto.jpg..."),
            (OPEN_SEVERAL, "a name beyond cp1252", typed(lodz + ".txt"),
             "7 Dateien: Brief.txt; Foto.jpg..."),
            (OPEN_SEVERAL, "Escape", lambda chooser: key("Escape"),
             "7 Dateien: Brief.txt; Foto.jpg..."),
            (SAVE, "absolute", typed(work + "/Neu"), work + "/Neu.zip"),
            (SAVE, "bare name", replacing("urlaub.zip"), home + "/urlaub.zip"),
            # "Łódź.zip" exists: the name without ".zip" is asked about as that file.
            (SAVE, "a name beyond cp1252", replacing(lodz), home + "/" + lodz + ".zip"),
            (SAVE, "relative", typed("Desktop/Sicherung"), desktop + "/Sicherung.zip"),
        ]
        unpack_choices = [
            (OPEN_ONE, "absolute", typed(desktop + "/../urlaub.zip"), home + "/urlaub.zip"),
            (OPEN_ONE, "relative", typed("./Desktop/Sicherung.zip"), desktop + "/Sicherung.zip"),
            (OPEN_ONE, "bare name", typed("urlaub.zip"), home + "/urlaub.zip"),
            (OPEN_ONE, "a name beyond cp1252", typed("Desktop/../" + lodz + ".zip"),
             home + "/" + lodz + ".zip"),
            (OPEN_ONE, "double clicks", double_clicks, desktop + "/Sicherung.zip"),
            (FOLDER, "absolute", typed(work), work + "/"),
            (FOLDER, "relative", typed("Desktop/Bilder"), desktop + "/Bilder/"),
            (FOLDER, "a name beyond cp1252", typed("Desktop/" + lodz), desktop + "/" + lodz + "/"),
            (FOLDER, "bare name", typed("Desktop"), desktop + "/"),
            (FOLDER, "the folder shown", lambda chooser: key("Return"), home + "/"),
            (FOLDER, "Escape", lambda chooser: key("Escape"), ""),
        ]

        env = {k: v for k, v in os.environ.items()
               if k.lower() not in ("appdata", "homedrive", "homepath")}
        env["HOME"] = home
        pointer = pointer_position()
        bind_keysyms(["Lstroke", "oacute", "zacute"])  # Łódź, without remapping while typing
        process = subprocess.Popen([program], cwd=work, env=env)
        try:
            main_window = window_named("Zelvanto", process)
            if origin(main_window) != MAIN:
                fail(f"main window at {origin(main_window)}")
            page = Page(main_window, artifacts)

            def choose(choices):
                for (title, browse, field), case, act, expected in choices:
                    what = f"{title} ({case})"
                    page.click(browse)
                    chooser = window_named(title, process, what=what)
                    act(chooser)
                    wait_for(what + ": the chooser to close", gone(chooser))
                    page.field_reads(field, expected, what)

            choose(pack_choices[:8])
            page.click(ZIP_BOX)
            choose(pack_choices[8:])
            page.click(PACK_BUTTON)
            archive = os.path.join(desktop, "Sicherung.zip")
            # Every chosen file in the order chosen, the two of the list in its order.
            expected = ["Brief.txt", "Foto.jpg", "Notiz.txt", "Karte.txt", "Liste.txt",
                        "Zettel.txt", lodz + ".txt"]

            def packed():
                if not os.path.exists(archive) or not zipfile.is_zipfile(archive):
                    return False
                with zipfile.ZipFile(archive) as z:
                    return z.namelist() == expected
            wait_for("the archive of every chosen file", packed, seconds=60)

            page.select_tab(1)
            choose(unpack_choices)
            screenshot(os.path.join(artifacts, "choosers-done.png"), main_window)
            page.click_window(QUIT_BUTTON)
            code = process.wait(timeout=60)
        finally:
            stop(process)
            restore_pointer(pointer)
        if code != 0:
            fail(f"exit code {code}")
    print("ok: typed absolute, relative and bare names, ~, Enter in the list and Escape in",
          "all four choosers gave the expected paths")


if __name__ == "__main__":
    main()
