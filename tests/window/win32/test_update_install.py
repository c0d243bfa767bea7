#!/usr/bin/env python3
"""The update under Wine: version 3 of the Windows program, started in its folder, finds
version 4 on the update server (nginx on 127.0.0.1), correctly signed, installs it beside
itself as Zelvanto4.exe (through its appdata folder, where a file left over at that name
is replaced), records "Version = 4", starts it in the same folder with "/update" and its
own path, and ends with exit code 0; the new copy deletes the old file after its wait,
finds nothing newer and shows its window. Every wait is on state.

It does so twice: in plain folders, and in folders named as people name them: the
installation folder holds Polish, Turkish, Greek, Japanese and an emoji (as a user profile
such as C:\\Users\\Łukasz would), the appdata folder Cyrillic and a decomposed accent.

usage: test_update_install.py <copy v3> <artifacts> <wine-run> <wine prefix> <copy v4> <port>
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from update_support import UpdateServer, signed_program  # noqa: E402
from wine import WineInstallation, wine_path  # noqa: E402
from x_session import (alive, begin, check, close_window, fail, poll,  # noqa: E402
                       screenshot, window_of)

# The named folders: the installation's and its appdata (no blanks: see WineInstallation).
NAMED = ("\u0141ukasz-\u0130stanbul-\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac-"
         "\u65e5\u672c\u8a9e-\U0001F600",
         "Anwendungsdaten-\u0424\u043e\u0442\u043e-Cafe\u0301")


def install_once(label, names, old_copy, artifacts, wine_run, prefix, new_copy, port):
    install = WineInstallation(old_copy, wine_run, prefix, *names)
    # nginx's configuration takes no blanks or other scripts in its paths: beside named
    # folders the server has a folder of its own.
    served = tempfile.mkdtemp(prefix="zelvanto-update-server-") if names[0] else install.folder
    server = UpdateServer(served, int(port))
    try:
        new_bytes = signed_program(new_copy, 4)
        server.offer(b"4\r\n", new_bytes)
        server.start()
        # Left by an attempt that was cut short: the checked download replaces it, and the
        # appdata folder is empty again afterwards (which also shows that the program
        # worked in this installation's appdata folder).
        leftover = os.path.join(install.appdata, "Zelvanto4.exe")
        with open(leftover, "wb") as f:
            f.write(b"left over")

        old = install.start()
        try:
            code = old.wait(300)  # generous: the first start may make the Wine prefix
        except Exception:
            fail("the old copy did not end after installing the update; folder %s, requests %s"
                 % (sorted(os.listdir(install.folder)), server.requests()))
        check(code == 0, "the old copy ended with exit code %d" % code)

        check(os.path.exists(install.path("Zelvanto4.exe")),
              "Zelvanto4.exe is not installed; folder %s, requests %s"
              % (sorted(os.listdir(install.folder)), server.requests()))
        check(install.read("Zelvanto4.exe") == new_bytes, "Zelvanto4.exe is not the download")
        check(install.read("settings.prefs") == b"Version = 4\r\n",
              "settings.prefs holds %r" % install.read("settings.prefs"))
        check(os.listdir(install.appdata) == [], "appdata holds %s" % os.listdir(install.appdata))

        new_pid = poll(lambda: install.program_pid("Zelvanto4.exe"), 30)
        check(new_pid, "the new copy is not running")
        argv = dict(install.processes())[new_pid]
        check(argv[1:] == ["/update", wine_path(install.program)],
              "the new copy runs with %r" % argv[1:])
        # Wine keeps a program's Linux working folder at its Windows current folder.
        check(os.readlink("/proc/%d/cwd" % new_pid) == install.folder,
              "the new copy runs in another folder")
        check(poll(lambda: not os.path.exists(install.program), 30),
              "the old Zelvanto.exe is still there")

        window = window_of(new_pid, 120)
        check(window, "the new copy shows no window")
        screenshot(os.path.join(artifacts, "win32-update-installed%s.png" % label),
                   required=False)
        # Finding no newer version than its own, the new copy stays.
        check(not poll(lambda: not alive(new_pid), 1.0), "the new copy ended by itself")
        check(server.requests() ==
              ["GET /update/version.txt HTTP/1.1", "GET /programs/Zelvanto.exe HTTP/1.1",
               "GET /update/version.txt HTTP/1.1"],
              "requests: %s" % server.requests())
        expected = ["Zelvanto4.exe", os.path.basename(install.appdata), "home",
                    "settings.prefs"] + ([] if names[0] else ["nginx"])
        check(sorted(os.listdir(install.folder)) == sorted(expected),
              "the folder holds %s" % sorted(os.listdir(install.folder)))
        close_window(window, new_pid, seconds=60)
    finally:
        server.stop()
        install.remove()
        if served != install.folder:
            shutil.rmtree(served, ignore_errors=True)


def main():
    arguments = sys.argv[1:7]
    begin(arguments[1], "win32-update-install-failure.png")
    for label, names in (("", (None, None)), ("-names", NAMED)):
        install_once(label, names, *arguments)
    print("ok: Zelvanto4.exe installed beside the old copy, in plain folders and in named",
          "ones, Version = 4 recorded, started with /update and the old path, the old file",
          "deleted, the new window shown")


if __name__ == "__main__":
    main()
