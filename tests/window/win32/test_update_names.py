#!/usr/bin/env python3
"""The update under Wine in folders named as people name them: the installation folder
holds Polish, Turkish, Greek, Japanese and an emoji (as a user profile such as
C:\\Users\\Łukasz would), the appdata folder Cyrillic and a decomposed accent. Version 3
downloads version 4 through that appdata folder, installs it beside itself, records
"Version = 4" and starts it with "/update" and its own path; the new copy deletes the old
file and shows its window. Every wait is on state.

usage: test_update_names.py <copy v3> <artifacts> <wine-run> <wine prefix> <copy v4> <port>
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from update_support import UpdateServer, signed_program  # noqa: E402
from wine import WineInstallation, wine_path  # noqa: E402
from x_session import (begin, check, close_window, fail, poll, screenshot,  # noqa: E402
                       window_of)

FOLDER = "\u0141ukasz-\u0130stanbul-\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac-" \
    "\u65e5\u672c\u8a9e-\U0001F600"
APPDATA = "Anwendungsdaten-\u0424\u043e\u0442\u043e-Cafe\u0301"


def main():
    old_copy, artifacts, wine_run, prefix, new_copy, port = sys.argv[1:7]
    begin(artifacts, "win32-update-names-failure.png")
    install = WineInstallation(old_copy, wine_run, prefix, FOLDER, APPDATA)
    # nginx's configuration takes no blanks in its paths: the server has a folder of its own.
    served = tempfile.mkdtemp(prefix="zelvanto-update-server-")
    server = UpdateServer(served, int(port))
    try:
        new_bytes = signed_program(new_copy, 4)
        server.offer(b"4\r\n", new_bytes)
        server.start()
        old = install.start()
        try:
            code = old.wait(300)  # generous: the first start may make the Wine prefix
        except Exception:
            fail("the old copy did not end after installing the update; folder %s, requests %s"
                 % (sorted(os.listdir(install.folder)), server.requests()))
        check(code == 0, "the old copy ended with exit code %d" % code)
        check(os.path.exists(install.path("Zelvanto4.exe")),
              "Zelvanto4.exe is not installed; folder %s, appdata %s, requests %s"
              % (sorted(os.listdir(install.folder)), os.listdir(install.appdata),
                 server.requests()))
        check(install.read("Zelvanto4.exe") == new_bytes, "Zelvanto4.exe is not the download")
        check(install.read("settings.prefs") == b"Version = 4\r\n",
              "settings.prefs holds %r" % install.read("settings.prefs"))
        check(os.listdir(install.appdata) == [], "appdata holds %s" % os.listdir(install.appdata))

        new_pid = poll(lambda: install.program_pid("Zelvanto4.exe"), 30)
        check(new_pid, "the new copy is not running")
        argv = dict(install.processes())[new_pid]
        check(argv[1:] == ["/update", wine_path(install.program)],
              "the new copy runs with %r" % argv[1:])
        check(poll(lambda: not os.path.exists(install.program), 30),
              "the old Zelvanto.exe is still there")
        window = window_of(new_pid, 120)
        check(window, "the new copy shows no window")
        screenshot(os.path.join(artifacts, "win32-update-names.png"), required=False)
        close_window(window, new_pid, seconds=60)
        print("ok: installed from and into folders named in five scripts, the old copy removed",
              "by the new one through the /update hand-over")
    finally:
        server.stop()
        install.remove()
        shutil.rmtree(served, ignore_errors=True)


if __name__ == "__main__":
    main()
