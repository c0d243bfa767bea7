"""A small drag source for the X drag-and-drop protocol (XDND, version 4), as a file
manager is one: it offers text/uri-list, moves over the target window, drops, hands the
list over when asked, and waits for the target to say it has finished.

Not named test_*, so the build does not run it as a test of its own."""

import select
import sys
import time
import urllib.parse

try:
    import Xlib  # noqa: F401
except ImportError:
    # Debian's python3-xlib (pure Python) where a python3 of another origin comes first
    # on the PATH.
    sys.path.append("/usr/lib/python3/dist-packages")
from Xlib import X, Xatom, display  # noqa: E402
from Xlib.protocol import event  # noqa: E402

VERSION = 4


class DropRefused(Exception):
    pass


def uri_list(paths):
    """The text/uri-list of local paths: file URIs, one a line, each ending in CR LF."""
    return "".join("file://" + urllib.parse.quote(p) + "\r\n" for p in paths).encode()


def drop(paths, x, y, seconds=30):
    """Drops `paths` on the window under the screen point (x, y). Returns True when the
    target accepted and finished the drop, False when it declined it (its status said so);
    raises DropRefused when the window does not speak XDND or does not answer in time."""
    d = display.Display()
    try:
        return _drop(d, paths, x, y, seconds)
    finally:
        d.close()


def _drop(d, paths, x, y, seconds):
    root = d.screen().root
    atom = d.intern_atom
    aware, selection = atom("XdndAware"), atom("XdndSelection")
    enter, position, status = atom("XdndEnter"), atom("XdndPosition"), atom("XdndStatus")
    drop_message, finished, leave = atom("XdndDrop"), atom("XdndFinished"), atom("XdndLeave")
    copy, uri = atom("XdndActionCopy"), atom("text/uri-list")

    # The top-level window under the point (there is no window manager: no frames).
    target = root.translate_coords(root, x, y).child
    if not target or target == X.NONE:
        raise DropRefused(f"no window at ({x}, {y})")
    if target.get_full_property(aware, Xatom.ATOM) is None:
        raise DropRefused("the window does not take drops (no XdndAware)")

    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    source.set_selection_owner(selection, X.CurrentTime)
    data = uri_list(paths)

    def send(kind, values):
        values = (values + [0] * 5)[:5]
        target.send_event(event.ClientMessage(window=target, client_type=kind,
                                              data=(32, values)))
        d.flush()

    def next_message(kind):
        """Waits for a client message `kind` to the source, answering selection requests
        on the way; None when none comes in time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while d.pending_events():
                e = d.next_event()
                if e.type == X.SelectionRequest:
                    answer(e)
                elif e.type == X.ClientMessage and e.client_type == kind:
                    return e
            select.select([d], [], [], 0.1)
        return None

    def answer(request):
        prop = request.property if request.property != X.NONE else request.target
        if request.target == uri:
            request.requestor.change_property(prop, uri, 8, data)
        else:
            prop = X.NONE
        request.requestor.send_event(event.SelectionNotify(
            time=request.time, requestor=request.requestor, selection=request.selection,
            target=request.target, property=prop))
        d.flush()

    send(enter, [source.id, VERSION << 24, uri])
    send(position, [source.id, 0, (x << 16) | y, X.CurrentTime, copy])
    reply = next_message(status)
    if reply is None:
        raise DropRefused("no XdndStatus from the window")
    if not reply.data[1][1] & 1:
        send(leave, [source.id])
        return False
    send(drop_message, [source.id, 0, X.CurrentTime])
    done = next_message(finished)
    if done is None:
        raise DropRefused("no XdndFinished from the window")
    return True
