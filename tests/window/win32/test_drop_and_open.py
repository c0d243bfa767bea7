#!/usr/bin/env python3
"""Files from outside the window, in the Windows program under Wine: dropped as the shell
drops them (WM_DROPFILES, posted by drop_files.exe), and named on the command line.

Arguments: the program (.exe), the folder for artefacts, the Wine runner
(scripts/windows/wine-run), its Wine prefix, and drop_files.exe.
- Dropped on "Packen": a file and a folder join the selection, SourceField shows them
  ("Brief.txt; Fotos\\"), and "Packen" packs the folder with everything below it, the
  empty folder as a folder entry.
- Dropped on "Entpacken": two files are refused with a message; one archive fills the
  archive field and the destination beside it.
- Started with an archive: "Entpacken" is shown with both fields filled.
"""
import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from driving import (ARCHIVE_FIELD, DESTINATION_FIELD, PACK_BUTTON, SOURCE_FIELD,  # noqa: E402
                     UNPACK_FIELD, ZIP_BOX, Page, key, type_text)
from wine import wine_path  # noqa: E402
from x_session import (begin, close_window, fail, gone, screenshot, stop,  # noqa: E402
                       wait_for, window_named)


def main():
    program, artifacts, wine_run, prefix, drop_files = sys.argv[1:6]
    begin(artifacts, "win32-drop-failure.png")

    def dropped(paths):
        result = subprocess.run([wine_run, prefix, drop_files, "Zelvanto", "250", "250",
                                 *[wine_path(p) for p in paths]],
                                capture_output=True, text=True, timeout=300)
        if result.returncode != 0:
            fail(f"drop_files {paths}: {result.returncode} {result.stderr}")

    def start(home, *parameters):
        return subprocess.Popen([wine_run, prefix, program, *parameters], cwd=home,
                                stderr=subprocess.DEVNULL)

    def close(window, process):
        code = close_window(window, process.pid, process, seconds=60)
        if code != 0:
            fail(f"exit code {code}")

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
        archive = os.path.join(home, "Sicherung.zip")
        with zipfile.ZipFile(archive, "w") as z:
            z.writestr("a.txt", "a")
        packed = os.path.join(home, "Fotos.zip")
        destination = wine_path(os.path.join(home, "Sicherung")) + "\\"

        process = start(home)
        try:
            main_window = window_named("Zelvanto", process, seconds=300)
            page = Page(main_window, artifacts)
            dropped([letter, fotos])
            page.field_reads(SOURCE_FIELD, "Brief.txt; Fotos\\", "SourceField after the drop")
            screenshot(os.path.join(artifacts, "win32-drop-packen.png"), main_window)
            page.click(ZIP_BOX)
            page.click(ARCHIVE_FIELD)
            key("ctrl+a")
            type_text(wine_path(packed))
            page.click(PACK_BUTTON)
            wait_for("the packed archive",
                     lambda: os.path.exists(packed) and zipfile.is_zipfile(packed), seconds=120)
            names = sorted(zipfile.ZipFile(packed).namelist())
            expected = ["Brief.txt", "Fotos/2023/Strand.jpg", "Fotos/2024/Strand.jpg",
                        "Fotos/Leer/"]
            if names != expected:
                fail(f"the archive holds {names}, expected {expected}")

            page.select_tab(1)
            dropped([letter, archive])
            message = window_named("Zelvanto", process, besides=main_window, seconds=60,
                                   what="the refusal of two files")
            screenshot(os.path.join(artifacts, "win32-drop-refused.png"), message)
            key("Return")
            wait_for("the refusal to close", gone(message), seconds=60)
            dropped([archive])
            page.field_reads(UNPACK_FIELD, wine_path(archive), "UnpackArchiveField after the drop")
            page.field_reads(DESTINATION_FIELD, destination, "DestinationField after the drop")
            close(main_window, process)
        finally:
            stop(process)

        process = start(home, wine_path(archive))
        try:
            main_window = window_named("Zelvanto", process, seconds=300)
            page = Page(main_window, artifacts)
            page.field_reads(UNPACK_FIELD, wine_path(archive),
                             "UnpackArchiveField when started with it")
            page.field_reads(DESTINATION_FIELD, destination,
                             "DestinationField when started with an archive")
            close(main_window, process)
        finally:
            stop(process)
    print("ok: drops through WM_DROPFILES on both pages and an archive named at start")


if __name__ == "__main__":
    main()
