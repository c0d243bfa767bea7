#!/usr/bin/env python3
"""Names people give their files, unpacked in the real window: an archive that Info-ZIP's
zip made of the shared table of names (tests/data/everyday_names.txt: Polish, Turkish,
Greek, Cyrillic, Japanese, emoji, a decomposed accent, the euro sign, an umlaut folder, a
name at the length limit, a path beyond 260 characters) is chosen by typing its path, and
unpacked into a folder whose own name holds "Łódź", typed in the folder chooser. Every file
must come out under exactly its name with its bytes, and no message may appear.

Arguments: the program's path, the folder for artefacts (screenshots).
There is no window manager: every window sits where the program asked for it.
"""
import os
import subprocess
import sys
import tempfile

from driving import (DESTINATION_BROWSE, MAIN, QUIT_BUTTON, UNPACK_BROWSE, UNPACK_BUTTON, Page,
                     bind_keysyms, chooser_type, folder_holds, key, origin)
from x_session import (begin, fail, gone, pointer_position, poll, restore_pointer, screenshot,
                       stop, visible_windows, wait_for, window_named)


def table():
    """The names of the shared table, "/" between folders."""
    source = os.environ.get("ZELVANTO_SOURCE_DIR") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(source, "tests", "data", "everyday_names.txt"),
              encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def main():
    program, artifacts = sys.argv[1], sys.argv[2]
    begin(artifacts, "everyday-names-failure.png")
    with tempfile.TemporaryDirectory() as root:
        home, work, src = (os.path.join(root, n) for n in ("home", "work", "src"))
        target = os.path.join(work, "Entpackt nach \u0141\u00f3d\u017a")
        files = {}
        for name in table():
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            files[name] = ("Inhalt von " + name + "\n").encode()
            with open(path, "wb") as f:
                f.write(files[name])
        for folder in (home, work):
            os.makedirs(folder)
        archive = os.path.join(home, "Namen.zip")
        subprocess.run(["zip", "-q", "-r", archive, "."], cwd=src, check=True,
                       env=dict(os.environ, LC_ALL="C.UTF-8"))

        env = {k: v for k, v in os.environ.items()
               if k.lower() not in ("appdata", "homedrive", "homepath")}
        env["HOME"] = home
        pointer = pointer_position()
        bind_keysyms(["Lstroke", "oacute", "zacute"])
        process = subprocess.Popen([program], cwd=work, env=env)
        try:
            main_window = window_named("Zelvanto", process)
            if origin(main_window) != MAIN:
                fail(f"main window at {origin(main_window)}")
            page = Page(main_window, artifacts)
            page.select_tab(1)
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

            page.click(UNPACK_BUTTON)
            wait_for("every name of the table with its bytes", folder_holds(target, files),
                     seconds=60)
            found = sorted(os.path.relpath(os.path.join(top, n), target)
                           for top, _, names in os.walk(target) for n in names)
            if found != sorted(files):
                fail(f"unpacked {found}, expected {sorted(files)}")
            screenshot(os.path.join(artifacts, "everyday-names-done.png"), main_window)
            # A message would be a window of its own besides the main window.
            if poll(lambda: [w for w in visible_windows("Zelvanto") if w != main_window], 2.0):
                fail("a message appeared after the unpack")
            page.click_window(QUIT_BUTTON)
            code = process.wait(timeout=60)
        finally:
            stop(process)
            restore_pointer(pointer)
        if code != 0:
            fail(f"exit code {code}")
    print("ok: an archive of", len(files), "everyday names came out whole below", target)


if __name__ == "__main__":
    main()
