#!/usr/bin/env python3
"""Files from outside the window, in the real window: dropped through the X drag-and-drop
protocol by a drag source the test runs (xdnd_source.py), and named on the command line.

Arguments: the program's path, the folder for artefacts (screenshots).
- Dropped on "Packen": a name the program cannot hold (a "\" inside a Linux name) is
  refused with a message; a file, a folder and a name beyond cp1252 join the selection,
  SourceField shows them ("Brief.txt; Fotos/; Schneemann ☃.txt"); "Packen" then packs the
  folder with everything below it, the empty folder as a folder entry.
- Dropped on "Entpacken": two files are refused with a message; one archive fills the
  archive field and the destination beside it.
- Started with an archive: "Entpacken" is shown with both fields filled. Started with a
  folder: SourceField shows it.
There is no window manager: every window sits where the program put it.
"""
import os
import subprocess
import sys
import tempfile
import zipfile

from driving import (ARCHIVE_FIELD, DESTINATION_FIELD, PACK_BUTTON, SOURCE_FIELD, UNPACK_FIELD,
                     ZIP_BOX, Page, key, type_text)
from x_session import (begin, close_window, fail, gone, poll, screenshot, stop, wait_for,
                       window_named)
from xdnd_source import DropRefused, drop

NEUTRAL = (250, 250)  # a place on either page with no control under it


def start(program, home, *files):
    env = dict(os.environ, HOME=home)
    return subprocess.Popen([program, *files], cwd=home, env=env)


def dropped(page, paths):
    try:
        if not drop(paths, *page.at(NEUTRAL)):
            fail(f"the window declined the drop of {paths}")
    except DropRefused as e:
        fail(f"the drop of {paths}: {e}")


def close(window, process):
    code = close_window(window, process.pid, process, seconds=30)
    if code != 0:
        fail(f"exit code {code}")


def main():
    program, artifacts = sys.argv[1], sys.argv[2]
    begin(artifacts, "drop-failure.png")
    with tempfile.TemporaryDirectory() as home:
        fotos = os.path.join(home, "Fotos")
        for folder in ("2024", "2023", "Leer"):
            os.makedirs(os.path.join(fotos, folder))
        for year in ("2024", "2023"):
            with open(os.path.join(fotos, year, "Strand.jpg"), "w") as f:
                f.write("Strand " + year)
        letter = os.path.join(home, "Brief.txt")
        with open(letter, "w") as f:
            f.write("Brief")
        snowman = os.path.join(home, "Schneemann \u2603.txt")
        with open(snowman, "w") as f:
            f.write("no cp1252 form, a name like any other")
        backslash = os.path.join(home, "Schnee\\mann.txt")
        with open(backslash, "w") as f:
            f.write("a backslash in a Linux name")
        archive = os.path.join(home, "Sicherung.zip")
        with zipfile.ZipFile(archive, "w") as z:
            z.writestr("a.txt", "a")
        packed = os.path.join(home, "Fotos.zip")

        # Drops on both pages.
        process = start(program, home)
        try:
            main_window = window_named("Zelvanto", process)
            page = Page(main_window, artifacts)
            # A name the program cannot hold is told, not silently left out.
            dropped(page, [backslash])
            message = window_named("Zelvanto", process, besides=main_window,
                                   what="the refusal of a name without a program form")
            key("Return")
            wait_for("the refusal to close", gone(message))
            dropped(page, [letter, fotos, snowman])
            page.field_reads(SOURCE_FIELD, "Brief.txt; Fotos/; Schneemann \u2603.txt",
                             "SourceField after the drop")
            screenshot(os.path.join(artifacts, "drop-packen.png"), main_window)
            page.click(ZIP_BOX)
            page.click(ARCHIVE_FIELD)
            key("ctrl+a")
            type_text(packed)
            page.click(PACK_BUTTON)
            wait_for("the packed archive",
                     lambda: os.path.exists(packed) and zipfile.is_zipfile(packed), seconds=60)
            names = sorted(zipfile.ZipFile(packed).namelist())
            expected = ["Brief.txt", "Fotos/2023/Strand.jpg", "Fotos/2024/Strand.jpg",
                        "Fotos/Leer/", "Schneemann \u2603.txt"]
            if names != expected:
                fail(f"the archive holds {names}, expected {expected}")

            page.select_tab(1)
            dropped(page, [letter, archive])
            message = window_named("Zelvanto", process, besides=main_window,
                                   what="the refusal of two files")
            screenshot(os.path.join(artifacts, "drop-refused.png"), message)
            key("Return")
            wait_for("the refusal to close", gone(message))
            dropped(page, [archive])
            page.field_reads(UNPACK_FIELD, archive, "UnpackArchiveField after the drop")
            page.field_reads(DESTINATION_FIELD, os.path.join(home, "Sicherung") + "/",
                             "DestinationField after the drop")
            screenshot(os.path.join(artifacts, "drop-entpacken.png"), main_window)
            close(main_window, process)
        finally:
            stop(process)

        # Named at start: an archive, then a folder.
        process = start(program, home, archive)
        try:
            main_window = window_named("Zelvanto", process)
            page = Page(main_window, artifacts)
            page.field_reads(UNPACK_FIELD, archive, "UnpackArchiveField when started with it")
            page.field_reads(DESTINATION_FIELD, os.path.join(home, "Sicherung") + "/",
                             "DestinationField when started with an archive")
            close(main_window, process)
        finally:
            stop(process)
        process = start(program, home, "Fotos")
        try:
            main_window = window_named("Zelvanto", process)
            page = Page(main_window, artifacts)
            page.field_reads(SOURCE_FIELD, fotos + "/", "SourceField when started with a folder")
            close(main_window, process)
        finally:
            stop(process)
    print("ok: drops on both pages and files named at start")


if __name__ == "__main__":
    main()
