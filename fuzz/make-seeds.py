#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses: one folder per harness below the given
folder (reader, extract, settings, wildcard, download), each file one input.

The archives are built byte by byte here (not by a zip library), so that they can carry what
tools do not write on request: traditional zip encryption, names in code page 850 without
the UTF-8 flag, the Unicode path extra field, Unix links, wrong CRCs, cut-off data.

Usage: make-seeds.py <output folder>
"""
import os
import random
import struct
import sys
import zlib

PASSWORD = b"geheim"  # the password the extraction harness sets on its second run
DOS_TIME = (2008 - 1980) << 25 | 5 << 21 | 17 << 16 | 14 << 11 | 31 << 5 | 29


# --- Traditional zip encryption, from the PKWARE application note ------------------------

def crc_byte(crc, byte):
    return zlib.crc32(bytes([byte]), crc ^ 0xFFFFFFFF) ^ 0xFFFFFFFF


class ZipCrypto:
    def __init__(self, password):
        self.keys = [0x12345678, 0x23456789, 0x34567890]
        for b in password:
            self.update(b)

    def update(self, b):
        k = self.keys
        k[0] = crc_byte(k[0], b)
        k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k[2] = crc_byte(k[2], k[1] >> 24)

    def encrypt(self, data):
        out = bytearray()
        for p in data:
            t = (self.keys[2] | 2) & 0xFFFF
            out.append(p ^ (((t * (t ^ 1)) >> 8) & 0xFF))
            self.update(p)
        return bytes(out)


# --- Archives -------------------------------------------------------------------------------

def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def unicode_path_extra(stored_name, utf8_name):
    body = struct.pack("<BI", 1, zlib.crc32(stored_name)) + utf8_name
    return struct.pack("<HH", 0x7075, len(body)) + body


def entry(name, data=b"", method=8, **options):
    e = dict(name=name, data=data, method=method, flags=0, extra=b"", attributes=0x20,
             made_by=0x0014, password=None, crc=None, descriptor=False, cut=0, comment=b"")
    e.update(options)
    return e


def archive(entries, comment=b"", prefix=b""):
    """A zip archive of `entries`; `prefix` bytes stand before it (a self-extractor stub)."""
    out = bytearray(prefix)
    central = bytearray()
    for e in entries:
        data = e["data"]
        crc = zlib.crc32(data) if e["crc"] is None else e["crc"]
        stored = deflate(data) if e["method"] == 8 else data
        flags = e["flags"] | (0x08 if e["descriptor"] else 0)
        if e["password"] is not None:
            flags |= 0x01
            check = (DOS_TIME >> 8) & 0xFF if e["descriptor"] else crc >> 24
            header = bytes(random.Random(len(out)).randrange(256) for _ in range(11))
            stored = ZipCrypto(e["password"]).encrypt(header + bytes([check]) + stored)
        if e["cut"]:
            stored = stored[: -e["cut"]]
        offset = len(out) - len(prefix)
        sizes = (0, 0, 0) if e["descriptor"] else (crc, len(stored), len(data))
        out += struct.pack("<IHHHIIIIHH", 0x04034B50, 20, flags, e["method"], DOS_TIME,
                           *sizes, len(e["name"]), len(e["extra"]))
        out += e["name"] + e["extra"] + stored
        if e["descriptor"]:
            out += struct.pack("<IIII", 0x08074B50, crc, len(stored), len(data))
        central += struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, e["made_by"], 20, flags,
                               e["method"], DOS_TIME, crc, len(stored), len(data),
                               len(e["name"]), len(e["extra"]), len(e["comment"]), 0, 0,
                               e["attributes"], offset)
        central += e["name"] + e["extra"] + e["comment"]
    start = len(out) - len(prefix)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                       start, len(comment)) + comment
    return bytes(out)


TEXT = b"Zelvanto packt und entpackt.\r\n" * 7
BIG = (TEXT * 1200)[:250000]
UNIX_LINK = (0o120777 << 16)

ARCHIVES = {
    "empty": archive([]),
    "one-stored": archive([entry(b"a.txt", TEXT, method=0)]),
    "one-deflated": archive([entry(b"a.txt", TEXT)]),
    "folders": archive([entry(b"docs/", method=0, attributes=0x10), entry(b"docs/b.txt", TEXT),
                        entry(b"b.txt", b"b"), entry(b"empty.dat", method=0)]),
    "beyond-one-chunk": archive([entry(b"big.txt", BIG)]),
    "leaving-the-folder": archive([entry(b"../up.txt", b"up"), entry(b"..\\up2.txt", b"up"),
                                   entry(b"docs/../../x.txt", b"x"), entry(b"/abs.txt", b"a"),
                                   entry(b"C:/data/x.txt", b"c"), entry(b"C:../y.txt", b"y"),
                                   entry(b"link/through.txt", b"t"), entry(b"link/", method=0)]),
    "names": archive([entry("Grüße€.txt".encode(), b"u", flags=0x800),
                      entry("Grüße.txt".encode("cp850"), b"o"),
                      entry("Grüße.txt".encode("cp850"), b"p",
                            extra=unicode_path_extra("Grüße.txt".encode("cp850"),
                                                     "Grüße€.txt".encode())),
                      entry(b"nul\x00byte.txt", b"n"), entry(b"x" * 499, b"l"),
                      entry(b"y" * 520, b"m")]),
    "unix-link": archive([entry(b"link", b"../../outside/keep.txt", method=0, made_by=0x0314,
                                attributes=UNIX_LINK), entry(b"link/after.txt", b"a")]),
    "attributes": archive([entry(b"readonly.txt", b"r", attributes=0x21),
                           entry(b"hidden.txt", b"h", attributes=0x22),
                           entry(b"unix.txt", b"u", made_by=0x0314,
                                 attributes=(0o100000 << 16) | 0x20)]),
    "damaged": archive([entry(b"a.txt", TEXT, crc=0x12345678), entry(b"cut.txt", TEXT, cut=9),
                        entry(b"docs/b.txt", TEXT, method=0, cut=3),
                        entry(b"method.txt", TEXT, method=12), entry(b"good.txt", b"good")]),
    "encrypted": archive([entry(b"a.txt", TEXT, password=PASSWORD),
                          entry(b"stored.txt", TEXT, method=0, password=PASSWORD),
                          entry(b"descriptor.txt", TEXT, password=PASSWORD, descriptor=True),
                          entry(b"wrong.txt", TEXT, password=b"anders"),
                          entry(b"plain.txt", b"plain")]),
    "descriptor-and-comments": archive([entry(b"a.txt", TEXT, descriptor=True, comment=b"c")],
                                       comment=b"Kommentar"),
    "self-extractor-stub": archive([entry(b"a.txt", TEXT)], prefix=b"MZ" + b"\0" * 62),
    "same-name-twice": archive([entry(b"a.txt", b"first"), entry(b"A.TXT", b"second")]),
}

SETTINGS = {
    "first-start": b"Version = 3\r\n",
    "comment-group": b";note\r\n\r\nVersion = 3\r\n[extra]\r\na = b\r\n",
    "group-first": b"[extra]\r\na = b\r\n",
    "utf8": b"\xEF\xBB\xBFVersion = 3\r\n; Gr\xC3\xBC\xC3\x9Fe\r\n",
    "mark-after-line-end": b"\r\n\xEF\xBB\xBFkey = v\r\n",
    "lf-only": b"flag\nVersion = 3\n",
    "reading-rules": b" \t;  two\r key \t=\t value  \r\n\t[g x]tail\n\n\r\n  \t",
    "empty": b"",
}

WILDCARD = [
    (b"readme.txt", b"*.txt"), (b"README.TXT", b"*.txt"), (b".txt", b"*.txt"),
    (b"a.b.txt", b"*.txt"), (b"readme", b"*.*"), (b"a.doc", b"*.txt|*.doc"),
    (b"abc", b"a?c"), (b"abc", b"a?c."), (b"abc", b"a?c*"), (b"a*?", b"A*?"),
    ("Ärger.txt".encode(), "ä*".encode()), ("Łódź.txt".encode(), "*.TXT".encode()),
    (b"x", b""), (b"", b"*"), (b"name", b"n|name|*e"),
]


def response(status, headers, body):
    head = status + b"\r\n" + b"".join(h + b"\r\n" for h in headers) + b"\r\n"
    return head + body


DOWNLOAD = {
    "length": response(b"HTTP/1.1 200 OK", [b"Content-Length: 5"], b"hello"),
    "length-case": response(b"HTTP/1.1 200 OK", [b"content-LENGTH:5"], b"hello"),
    "not-found": response(b"HTTP/1.1 404 Not Found", [b"Content-Length: 3"], b"no!"),
    "redirect": response(b"HTTP/1.1 302 Found", [b"Location: /x"], b"<html>moved</html>"),
    "chunked": response(b"HTTP/1.1 200 OK", [b"Transfer-Encoding: chunked"],
                        b"4\r\nabcd\r\n3;ext=1\r\nefg\r\n0\r\nTrailer: x\r\n\r\n"),
    "close-delimited": response(b"HTTP/1.1 200 OK", [b"Server: test"], b"4\r\n" + TEXT),
    "empty-body": response(b"HTTP/1.1 200 OK", [b"Content-Length: 0"], b""),
    "short-body": response(b"HTTP/1.1 200 OK", [b"Content-Length: 50"], b"cut"),
    "length-and-chunked": response(b"HTTP/1.1 200 OK",
                                   [b"Content-Length: 3", b"Transfer-Encoding: chunked"],
                                   b"3\r\nabc\r\n0\r\n\r\n"),
    "lf-only": b"HTTP/1.1 200 OK\nContent-Length: 2\n\nok",
    "long-header": response(b"HTTP/1.1 200 OK", [b"X-Long: " + b"x" * 1500,
                                                 b"Content-Length: 2"], b"ok"),
    "big-length": response(b"HTTP/1.1 200 OK", [b"Content-Length: 99999999999999999999"], b"x"),
}


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for name, data in ARCHIVES.items():
        write(os.path.join(out, "reader"), name, data)
        write(os.path.join(out, "extract"), name, data)
    for name, data in SETTINGS.items():
        write(os.path.join(out, "settings"), name, data)
    for i, (name, pattern) in enumerate(WILDCARD):
        write(os.path.join(out, "wildcard"), "case-%02d" % i, name + b"\0" + pattern)
    # The control byte: 0x00 sends the response whole, 0xFD cuts it once (at four fifths),
    # 0x57 three times (see download_fuzz.cpp).
    for name, data in DOWNLOAD.items():
        for control, how in ((0x00, "whole"), (0xFD, "cut-once"), (0x57, "cut-thrice")):
            write(os.path.join(out, "download"), name + "-" + how, bytes([control]) + data)


if __name__ == "__main__":
    main()
