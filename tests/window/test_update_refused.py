"""Version 4 is offered, but the program file on the server must not be installed: it is
truncated, no program, unsigned, signed with another key or for another version, its
trailer is cut, a byte of the program was changed, or a correctly signed trailer follows
a file that is no program. Nothing is installed or recorded, and the running copy shows
its window.

usage: test_update_refused.py <program> <artifacts> <copy v3> <copy v4> <port>"""

import os
import sys
import tempfile

from update_support import (Installation, UpdateServer, check_nothing_installed,
                            refused_offers)
from x_session import (check, close_window, fail, screenshot, visible_windows, window_of,
                       window_owner)


def run(case, served, artifacts, old_copy, port):
    install = Installation(old_copy, everyday_names=True)
    server = UpdateServer(install.root, port)
    try:
        server.offer(b"4\r\n", served)
        server.start()
        old = install.start()
        window = window_of(old.pid, 60)
        if not window:
            fail("%s: the running copy shows no window (exit code %s); folder %s; requests %s;"
                 " windows %s" % (case, old.poll(), sorted(os.listdir(install.folder)),
                                  server.requests(),
                                  [(w, window_owner(w)) for w in visible_windows("Zelvanto")]))
        screenshot(os.path.join(artifacts, "update_refused_%s.png" % case.replace(" ", "_")),
                   required=False)
        check_nothing_installed(case, install, server)
        code = close_window(window, old.pid, old)
        check(code == 0, "%s: exit code %s" % (case, code))
    finally:
        server.stop()
        install.remove()


def main():
    _, _, artifacts, old_copy, new_copy, port = sys.argv
    with tempfile.TemporaryDirectory() as folder:
        cases = refused_offers(new_copy, folder)
    for case, served in cases:
        run(case, served, artifacts, old_copy, int(port))
    print("ok")


if __name__ == "__main__":
    main()
