#!/usr/bin/env python3
"""Times in archives of the Windows engine, in the time zone of Berlin, against the zip
tools of a Linux system.

usage: test_times.py --list
       test_times.py CASE TOOL [RUNNER ARG...]

TOOL is engine_tool (tests/interop/engine_tool.cpp), run as RUNNER ARG... TOOL, with TZ
at Europe/Berlin (Wine takes its time zone from it) and "now" fixed once in winter and
once in summer through ZELVANTO_TEST_NOW, so that the result cannot depend on the season
of the test's clock.

  WindowsWrites.Times  the tool packs a summer and a winter file and two the DOS field
                       cannot hold (1975, 2110): the DOS fields hold the local time with
                       the bias of each instant (clamped to 1980 and 2107), the UTC field
                       the exact one; unzip, 7zz, bsdtar and Python read the times they
                       should, and the tool extracts its own times exactly.
  PeersWrite.Times     zip's extended timestamp and 7zz's NTFS times (to 100 ns) extract
                       exactly, the folders' times included.
"""
import calendar
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

import test_interop as interop  # beside this file

ZONE = "Europe/Berlin"
WINTER_NOW = calendar.timegm((2026, 1, 15, 12, 0, 0, 0, 0, 0))
SUMMER_NOW = calendar.timegm((2026, 7, 15, 12, 0, 0, 0, 0, 0))
# 2107-12-31 23:59:58 and 1980-01-01 00:00:00 in Berlin (CET), the ends of the DOS field.
CLAMPED_LAST = calendar.timegm((2107, 12, 31, 22, 59, 58, 0, 0, 0))
CLAMPED_FIRST = calendar.timegm((1979, 12, 31, 23, 0, 0, 0, 0, 0))
# name, UTC seconds, nanoseconds, the DOS fields in Berlin, the UTC field, and what
# unzip, 7zz, bsdtar and Python read (seconds). Python reads only the DOS fields; unzip
# on Linux and bsdtar read 0x5455, not NTFS (unzip counts 2100 as a leap year: its last
# DOS day is one day late).
FILES = [
    ("sommer.txt", calendar.timegm((2021, 7, 15, 12, 30, 25, 0, 0, 0)), 250000000,
     (2021, 7, 15, 14, 30, 24), "UT", None),
    ("winter.txt", calendar.timegm((2021, 1, 15, 13, 30, 25, 0, 0, 0)), 0,
     (2021, 1, 15, 14, 30, 24), "UT", None),
    ("alt.txt", calendar.timegm((1975, 6, 1, 12, 0, 0, 0, 0, 0)), 0,
     (1980, 1, 1, 0, 0, 0), "UT", None),
    ("zukunft.txt", calendar.timegm((2110, 6, 6, 12, 0, 0, 0, 0, 0)), 500,
     (2107, 12, 31, 23, 59, 58), "NTFS", [CLAMPED_LAST + 86400, None, CLAMPED_LAST, CLAMPED_LAST]),
]


def peer_seconds(entry):
    """What unzip, 7zz, bsdtar and Python read for a FILES entry."""
    name, utc, _, dos, _, peers = entry
    if peers:
        return [utc if p is None else p for p in peers]
    local = calendar.timegm(dos + (0, 0, 0))
    python = CLAMPED_FIRST if dos[0] == 1980 else local - (7200 if dos[1] == 7 else 3600)
    return [utc, utc, utc, python]


def env(now):
    return dict(os.environ, TZ=ZONE, LC_ALL="C.UTF-8", ZELVANTO_TEST_NOW=str(now))


def run(argv, now, cwd=None):
    done = subprocess.run(argv, cwd=cwd, env=env(now), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    return done.returncode, done.stdout.decode("utf-8", "replace")


class Case(interop.Case):
    """The interoperability test's case, with the engine run at a fixed "now"."""

    def engine(self, now, *args, cwd=None):
        return run(self.tool + list(args), now, cwd)


def windows_writes(case, work):
    for now in (WINTER_NOW, SUMMER_NOW):
        season = "winter" if now == WINTER_NOW else "summer"
        root = os.path.join(work, season)
        src = os.path.join(root, "src")
        os.makedirs(src)
        for name, utc, ns, *_ in FILES:
            path = os.path.join(src, name)
            with open(path, "wb") as f:
                f.write(b"Inhalt von " + name.encode())
            os.utime(path, ns=(utc * 10**9 + ns, utc * 10**9 + ns))
        archive = os.path.join(root, "t.zip")
        status, out = case.engine(now, "pack", case.path(archive), "", *[f[0] for f in FILES],
                                  cwd=src)
        if not case.check(status == 0, "%s: pack failed: %s" % (season, out)):
            continue
        with zipfile.ZipFile(archive) as z:
            for entry in FILES:
                info = z.getinfo(entry[0])
                case.check(info.date_time == entry[3], "%s: %s has DOS time %s, expected %s"
                           % (season, entry[0], info.date_time, entry[3]))
                tag = struct.unpack("<H", info.extra[:2])[0] if len(info.extra) >= 2 else None
                case.check(tag == (0x5455 if entry[4] == "UT" else 0x000A),
                           "%s: %s has extra field %s" % (season, entry[0], info.extra.hex()))
        for label, test in (("unzip", ["unzip", "-tq", archive]),
                            ("7zz", ["7zz", "t", "-bso0", "-bsp0", archive])):
            status, out = run(test, now)
            case.check(status == 0, "%s: %s refuses the archive: %s" % (season, label, out))
        outs = {p: os.path.join(root, p) for p in ("unzip", "7zz", "bsdtar", "engine")}
        os.makedirs(outs["bsdtar"])
        run(["unzip", "-q", archive, "-d", outs["unzip"]], now)
        run(["7zz", "x", "-bso0", "-bsp0", "-o" + outs["7zz"], archive], now)
        run(["bsdtar", "-xf", archive, "-C", outs["bsdtar"]], now)
        status, out = case.engine(now, "extract", case.path(archive), "", case.path(outs["engine"]))
        case.check(status == 0 and out.startswith("written %d " % len(FILES)),
                   "%s: the tool's extraction: %s" % (season, out))
        for entry in FILES:
            name, utc, ns = entry[0], entry[1], entry[2]
            expected = peer_seconds(entry)
            for i, peer in enumerate(("unzip", "7zz", "bsdtar")):
                path = os.path.join(outs[peer], name)
                got = int(os.stat(path).st_mtime) if os.path.exists(path) else None
                case.check(got == expected[i], "%s: %s reads %s as %s, expected %s"
                           % (season, peer, name, got, expected[i]))
            status, out = run(["python3", "-c", "import sys, time, zipfile; "
                               "i = zipfile.ZipFile(sys.argv[1]).getinfo(sys.argv[2]); "
                               "print(int(time.mktime(i.date_time + (0, 0, -1))))",
                               archive, name], now)
            case.check(out.strip() == str(expected[3]), "%s: Python reads %s as %s, expected %s"
                       % (season, name, out.strip(), expected[3]))
            path = os.path.join(outs["engine"], name)
            got = os.stat(path).st_mtime_ns if os.path.exists(path) else None
            want = utc * 10**9 + (ns if entry[4] == "NTFS" else 0)
            case.check(got == want, "%s: the tool extracts %s as %s, expected %s"
                       % (season, name, got, want))


def peers_write(case, work):
    src = os.path.join(work, "src")
    os.makedirs(os.path.join(src, "Ordner"))
    with open(os.path.join(src, "Ordner", "a.txt"), "wb") as f:
        f.write(b"a")
    summer = calendar.timegm((2021, 7, 15, 12, 30, 25, 0, 0, 0))
    winter = calendar.timegm((2021, 1, 15, 13, 30, 27, 0, 0, 0))
    os.utime(os.path.join(src, "Ordner", "a.txt"), ns=(summer * 10**9 + 123456700,) * 2)
    os.utime(os.path.join(src, "Ordner"), (winter, winter))
    os.utime(src, (winter + 2, winter + 2))
    for label, command, ns in (("zip", ["zip", "-qr", "p.zip", "src"], 0),
                               ("7zz", ["7zz", "a", "-tzip", "-bso0", "-bsp0", "p.zip", "src"],
                                123456700)):
        archive = os.path.join(work, "p.zip")
        if os.path.exists(archive):
            os.remove(archive)
        status, out = run(command, WINTER_NOW, cwd=work)
        if not case.check(status == 0, "%s cannot pack: %s" % (label, out)):
            continue
        for now in (WINTER_NOW, SUMMER_NOW):
            out_dir = os.path.join(work, "out")
            shutil.rmtree(out_dir, ignore_errors=True)
            status, out = case.engine(now, "extract", case.path(archive), "", case.path(out_dir))
            case.check(status == 0 and out.startswith("written 1 "),
                       "%s: the tool's extraction: %s" % (label, out))
            expected = [("src/Ordner/a.txt", summer * 10**9 + ns),
                        ("src/Ordner", winter * 10**9), ("src", (winter + 2) * 10**9)]
            for name, want in expected:
                path = os.path.join(out_dir, name)
                got = os.stat(path).st_mtime_ns if os.path.exists(path) else None
                case.check(got == want, "%s, now %d: %s has %s, expected %s"
                           % (label, now, name, got, want))


CASES = {"WindowsWrites.Times": windows_writes, "PeersWrite.Times": peers_write}


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return 0
    if len(sys.argv) < 3 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    name, tool = sys.argv[1], os.path.abspath(sys.argv[2])
    case = Case(sys.argv[3:] + [tool], tool.lower().endswith(".exe"))
    with tempfile.TemporaryDirectory() as work:
        CASES[name](case, work)
    for failure in case.failures:
        print("FAILED " + failure)
    print("%s: %s" % (name, "failed" if case.failures else "passed"))
    return 1 if case.failures else 0


if __name__ == "__main__":
    sys.exit(main())
