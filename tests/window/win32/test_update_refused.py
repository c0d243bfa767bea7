#!/usr/bin/env python3
"""The refused updates under Wine: version 4 is offered, but what the server sends must
not be installed (a cut download, a page that is no program, unsigned, signed with
another key or for another version, a cut trailer, a changed program byte, a signed
trailer after a page). Each time nothing is installed or recorded, the appdata folder
stays empty, and the running version 3 shows its window and ends with exit code 0 when
it is closed. Every wait is on state.

usage: test_update_refused.py <copy v3> <artifacts> <wine-run> <wine prefix> <copy v4> <port>
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from update_support import (UpdateServer, check_nothing_installed,  # noqa: E402
                            refused_offers)
from wine import WineInstallation  # noqa: E402
from x_session import (begin, check, close_window, fail, poll,  # noqa: E402
                       screenshot, window_of)


def run(case, served, old_copy, wine_run, prefix, port):
    install = WineInstallation(old_copy, wine_run, prefix)
    server = UpdateServer(install.folder, port)
    try:
        server.offer(b"4\r\n", served)
        server.start()
        old = install.start()
        # Generous: the first start may make the Wine prefix.
        pid = poll(lambda: old.poll() is None and install.program_pid("Zelvanto.exe"), 300)
        window = pid and window_of(pid, 120)
        if not window:
            fail("%s: the running copy shows no window (exit code %s); folder %s; requests %s"
                 % (case, old.poll(), sorted(os.listdir(install.folder)), server.requests()))
        check_nothing_installed(case, install, server)
        close_window(window, pid, seconds=60)
        code = old.wait(60)
        check(code == 0, "%s: exit code %s" % (case, code))
    finally:
        server.stop()
        install.remove()


def main():
    old_copy, artifacts, wine_run, prefix, new_copy, port = sys.argv[1:7]
    begin(artifacts, "win32-update-refused-failure.png")
    with tempfile.TemporaryDirectory() as folder:
        cases = refused_offers(new_copy, folder)
    for case, served in cases:
        run(case, served, old_copy, wine_run, prefix, int(port))
    screenshot(os.path.join(artifacts, "win32-update-refused.png"), required=False)
    print("ok: refused and nothing installed:", ", ".join(case for case, _ in cases))


if __name__ == "__main__":
    main()
