#!/usr/bin/env python3
"""The update under Wine: version 3 of the Windows program, started in its folder, finds
version 4 on the update server (nginx on 127.0.0.1), correctly signed, installs it beside
itself as Zelvanto4.exe (through its appdata folder, where a file left over at that name
is replaced), records "Version = 4", starts it in the same folder with "/update" and its
own path, and ends with exit code 0; the new copy deletes the old file after its wait,
finds nothing newer and shows its window. Every wait is on state.

usage: test_update_install.py <copy v3> <artifacts> <wine-run> <wine prefix> <copy v4> <port>
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from update_support import UpdateServer, signed_program  # noqa: E402
from wine import WineInstallation, wine_path  # noqa: E402
from x_session import (alive, begin, check, close_window, fail, poll,  # noqa: E402
                       screenshot, window_of)


def main():
    old_copy, artifacts, wine_run, prefix, new_copy, port = sys.argv[1:7]
    begin(artifacts, "win32-update-install-failure.png")
    install = WineInstallation(old_copy, wine_run, prefix)
    server = UpdateServer(install.folder, int(port))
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
        screenshot(os.path.join(artifacts, "win32-update-installed.png"), required=False)
        # Finding no newer version than its own, the new copy stays.
        check(not poll(lambda: not alive(new_pid), 1.0), "the new copy ended by itself")
        check(server.requests() ==
              ["GET /update/version.txt HTTP/1.1", "GET /programs/Zelvanto.exe HTTP/1.1",
               "GET /update/version.txt HTTP/1.1"],
              "requests: %s" % server.requests())
        check(sorted(os.listdir(install.folder)) ==
              ["Zelvanto4.exe", "appdata", "home", "nginx", "settings.prefs"],
              "the folder holds %s" % sorted(os.listdir(install.folder)))
        close_window(window, new_pid, seconds=60)
        print("ok: Zelvanto4.exe installed beside the old copy, Version = 4 recorded, started",
              "with /update and the old path, the old file deleted, the new window shown")
    finally:
        server.stop()
        install.remove()


if __name__ == "__main__":
    main()
