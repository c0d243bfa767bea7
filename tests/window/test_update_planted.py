"""Files planted before a start, each meant to make the update run or install something
that was never checked: a stale versioned file in appdata, a quote or an overlong text
as the version, a link at the install target, a FIFO as "update.txt". In every case a
window appears (the old copy's, or the checked new copy's), no planted file is started,
and no file changes but those the update names.

usage: test_update_planted.py <program> <artifacts> <copy v3> <copy v4> <port>"""

import os
import sys

from update_support import APPDATA_NAME, Installation, UpdateServer, signed_program
from x_session import check, close_window, fail, poll, window_of

OVERLONG = b"4" + b"x" * 300
# The server's own folder, and the home where the window toolkit keeps its preferences.
SKIP = {"nginx", "home"}


def marker_script(install, name):
    """A shell script that leaves a file named after `name` when it is ever run."""
    return ("#!/bin/sh\ntouch '%s'\n" % install.path("started-" + name)).encode()


def snapshot(folder, skip):
    """{relative path: bytes, link target or kind} of everything below `folder`."""
    found = {}
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if os.path.relpath(os.path.join(root, d), folder) not in skip]
        for name in dirs + files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            if os.path.islink(path):
                found[rel] = ("link", os.readlink(path))
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    found[rel] = ("file", f.read())
            elif not os.path.isdir(path):
                found[rel] = ("other", None)
    return found


def plant_stale(install, version):
    install.write(os.path.join(APPDATA_NAME, "Zelvanto4.exe"),
                  marker_script(install, "stale"))
    os.chmod(install.path(os.path.join(APPDATA_NAME, "Zelvanto4.exe")), 0o755)


def plant_quote(install, version):
    # The name a command line split at the quote would start.
    install.write("Zelvanto4", marker_script(install, "quote"))
    os.chmod(install.path("Zelvanto4"), 0o755)


def plant_link(install, version):
    install.write("elsewhere", marker_script(install, "link"))
    os.symlink(install.path("elsewhere"), install.path("Zelvanto4.exe"))


def plant_fifo(install, version):
    os.mkfifo(install.path("update.txt"))


# (case, version text served or None, plant, whether the checked copy is installed)
CASES = [
    ("stale versioned file", b"4\r\n", plant_stale, True),
    ("quote in the version", b'4"x\r\n', plant_quote, False),
    ("overlong version", OVERLONG + b"\r\n", None, False),
    ("link at the install target", b"4\r\n", plant_link, True),
    ("fifo update.txt", None, plant_fifo, False),
]


def named_by_update(version):
    names = {"settings.prefs", "update.txt", "Zelvanto.exe",
             os.path.join(APPDATA_NAME, "Zelvanto.exe")}
    if version is not None:
        text = version.split(b"\r")[0].decode("latin-1")
        names |= {"Zelvanto%s.exe" % text,
                  os.path.join(APPDATA_NAME, "Zelvanto%s.exe" % text)}
    return names


def run(case, version, plant, installs, program, old_copy, port):
    install = Installation(old_copy, everyday_names=True)
    server = UpdateServer(install.root, port)
    try:
        server.offer(version, program)
        if plant:
            plant(install, version)
        before = snapshot(install.folder, SKIP)
        server.start()
        old = install.start()
        if installs:
            installed = install.path("Zelvanto4.exe")
            check(old.wait(120) == 0, "%s: the old copy did not end cleanly" % case)
            running = poll(lambda: [p for p in install.processes() if p[1][0] == installed], 10)
            check(running, "%s: the installed copy is not running" % case)
            pid, owner = running[0][0], None
        else:
            pid, owner = old.pid, old
        window = window_of(pid, 60)
        if not window:
            fail("%s: no window (exit code %s); folder %s; requests %s" %
                 (case, old.poll(), sorted(os.listdir(install.folder)), server.requests()))
        after = snapshot(install.folder, SKIP)
        started = [n for n in os.listdir(install.folder) if n.startswith("started-")]
        check(not started, "%s: a planted file was started: %s" % (case, started))
        allowed = named_by_update(version)
        changed = sorted(k for k in set(before) | set(after)
                         if before.get(k) != after.get(k) and k not in allowed)
        check(not changed, "%s: files changed that the update does not name: %s" % (case, changed))
        if installs:
            check(os.path.isfile(installed) and not os.path.islink(installed),
                  "%s: the link at the target is still there" % case)
            check(install.read("Zelvanto4.exe") == program, "%s: installed bytes differ" % case)
        else:
            check(after.get("settings.prefs") == ("file", b"Version = 3\r\n"),
                  "%s: settings.prefs holds %r" % (case, after.get("settings.prefs")))
            check(not os.path.exists(install.path("Zelvanto4.exe")),
                  "%s: Zelvanto4.exe was installed" % case)
        check(close_window(window, pid, owner) in (0, None), "%s: bad exit code" % case)
    finally:
        server.stop()
        install.remove()


def main():
    _, _, artifacts, old_copy, new_copy, port = sys.argv
    program = signed_program(new_copy, 4)
    for case in CASES:
        run(*case, program, old_copy, int(port))
    print("ok")


if __name__ == "__main__":
    main()
