#!/usr/bin/env python3
"""The Windows engine against the zip tools of a Linux system, in both directions.

usage: test_interop.py --list
       test_interop.py CASE TOOL [RUNNER ARG...]

TOOL is engine_tool (tests/interop/engine_tool.cpp), run as RUNNER ARG... TOOL; for the
Windows build that is scripts/windows/wine-run <prefix> engine_tool.exe, and the tool then
gets Windows paths (Z: is the Linux root under Wine). Every case makes the same tree of
files in a temporary folder: names with umlauts, ß and the euro sign, every name of the
shared table tests/data/everyday_names.txt (every script, the path beyond 260 characters),
folders, and sizes on both sides of the engine's buffer sizes.

  WindowsWrites.*  the tool packs the tree (as the Packen tab does, with or without a
                   password); the archive's names and times are checked; unzip, 7zz and
                   bsdtar test it and extract it byte for byte with the names and times of
                   the tree; Python's zipfile reads every entry byte for byte.
  PeersWrite.*     zip, 7zz, bsdtar and Python's zipfile pack the tree (deflated and
                   stored, with the traditional cipher where the peer has it); the tool
                   extracts it byte for byte with its names, folders and times, and refuses
                   a wrong password without writing anything.

Peers and the tool run with TZ at a fixed zone half an hour off the hour, and peers in a
UTF-8 locale (the names of the tree are UTF-8 on Linux).
"""
import calendar
import os
import random
import re
import subprocess
import sys
import tempfile
import unicodedata
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
PEER_CHECK = os.path.join(HERE, "..", "archive", "zip_peer_check.py")
PASSWORD = "Geheim 1"
ZONE = "ZLV-5:30"
# Local 2021-03-04 05:06:40 in ZONE: the files' times. The seconds are even (a zip time
# counts two-second steps) and not zero (the engine must keep them).
LOCAL_TIME = (2021, 3, 4, 5, 6, 40)
SOURCE_TIME = calendar.timegm(LOCAL_TIME + (0, 0, 0)) - (5 * 3600 + 1800)
ENV = dict(os.environ, TZ=ZONE, LC_ALL="C.UTF-8")

# The engine's buffers: zip_input.cpp reads the archive in 16 KiB slots; the writer copies
# in chunks of 100 KiB (writer.cpp) into minizip's and ZipOutput's 64 KiB buffers; the
# reader inflates in chunks of 100 KiB from input of 256 KiB into 1 MiB (entry_data.h);
# deflated entries up to 8 MiB plain and stored are inflated whole, larger ones stream.
# Text and random data take turns, so that stored sizes fall on both sides as well.
SIZES = [1, 16383, 16384, 16385, 65535, 65536, 65537, 102399, 102400, 102401, 204801,
         262143, 262144, 262145, 1048575, 1048576, 1048577]
LARGE = [(8388608, "text"), (8388609, "text"), (8388000, "random")]  # random: stored > 8 MiB


def everyday_names():
    """The names of tests/data/everyday_names.txt ("/" between folders)."""
    with open(os.path.join(HERE, "..", "data", "everyday_names.txt"), encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def tree():
    """The files of every case: relative path ("/") -> bytes."""
    rng = random.Random(18)
    words = [bytes(rng.choices(b"abcdefghijklmnopqrstuvwxyz\xe4\xf6\xfc\xdf", k=rng.randint(2, 9)))
             for _ in range(2000)]

    def text(n):
        out, size = [], 0
        while size < n:
            line = b" ".join(rng.choices(words, k=12)) + b"\r\n"
            out.append(line)
            size += len(line)
        return b"".join(out)[:n]

    files = {
        "hallo.txt": b"Hallo Welt\r\n" * 500,
        "Bericht \u00e4 \u00df \u20ac \u2013 Entwurf\u2026.txt": text(3000),
        "Gr\u00f6\u00dfe/\u00c4rger \u00fc.txt": text(777),
        "Preis \u20ac/Ma\u00df.txt": text(100),
        "sub/deeper/leer.txt": b"",
    }
    # Every name of the shared table, the path beyond 260 characters included.
    for name in everyday_names():
        files[name] = ("Inhalt von %s\r\n" % name).encode("utf-8")
    kinds = [(n, "text" if i % 2 == 0 else "random") for i, n in enumerate(SIZES)] + LARGE
    for n, kind in kinds:
        data = text(n) if kind == "text" else rng.randbytes(n)
        files["Gr\u00f6\u00dfen/%d-%s.bin" % (n, kind)] = data
    return files


def make_tree(root, files):
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (SOURCE_TIME, SOURCE_TIME))


def read_tree(root):
    """Every file below root: relative path -> (bytes, modification time)."""
    found = {}
    for folder, _, names in os.walk(root):
        for n in names:
            path = os.path.join(folder, n)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root).replace(os.sep, "/")] = (f.read(),
                                                                          os.stat(path).st_mtime)
    return found


def run(argv, cwd=None):
    """Runs a command; returns (exit status, its output)."""
    done = subprocess.run(argv, cwd=cwd, env=ENV, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    return done.returncode, done.stdout.decode("utf-8", "replace")


class Case:
    def __init__(self, tool, windows):
        self.tool = tool          # argv prefix that runs engine_tool
        self.windows = windows    # the tool takes Windows paths
        self.failures = []

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok

    def path(self, path):
        path = os.path.abspath(path)
        return "Z:" + path.replace("/", "\\") if self.windows else path

    def relative(self, name):
        return name.replace("/", "\\") if self.windows else name

    def engine(self, *args, cwd=None):
        return run(self.tool + list(args), cwd)

    def compare(self, label, got, expected, time):
        """got: read_tree of an extraction; expected: the tree it should be; time: the
        modification time every file should have."""
        self.check(set(got) == set(expected),
                   "%s: names %s, expected %s" % (label, sorted(set(got) - set(expected)),
                                                  sorted(set(expected) - set(got))))
        for name, data in expected.items():
            if name not in got:
                continue
            self.check(got[name][0] == data, "%s: %s differs (%d bytes, expected %d)"
                       % (label, name, len(got[name][0]), len(data)))
            self.check(got[name][1] == time, "%s: %s has time %s, expected %s"
                       % (label, name, got[name][1], time))


# --- The Windows engine writes ----------------------------------------------------------

# These peers read the true names from the Unicode Path fields and set the files' times.
# Python's zipfile reads through zip_peer_check.py (every entry's bytes, a wrong password
# refused); its names are checked with the archive's (before 3.12 it takes the stored
# name as cp437, whose letters are those of cp850 here).
READERS = [
    # label, test command, extract command
    ("unzip", "unzip -tq {pw_unzip} {archive}", "unzip -q {pw_unzip} {archive} -d {out}"),
    ("7zz", "7zz t -bso0 -bsp0 {pw_7z} {archive}",
     "7zz x -y -bso0 -bsp0 {pw_7z} {archive} -o{out}"),
    ("bsdtar", "bsdtar -tf {archive}", "bsdtar -x {pw_bsdtar} -f {archive} -C {out}"),
]


def quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


def cp850(character):
    """The character's byte in code page 850, None when it has none."""
    try:
        return character.encode("cp850")
    except UnicodeEncodeError:
        return None


def stored_name(raw, info):
    """The name's bytes as the entry's local header holds them."""
    raw.seek(info.header_offset + 26)
    length = int.from_bytes(raw.read(2), "little")
    return raw.read(2 + length)[2:]


def unicode_path(extra, stored):
    """The UTF-8 name of a Unicode Path field (0x7075) for `stored`, or None."""
    at = 0
    while at + 4 <= len(extra):
        kind, size = int.from_bytes(extra[at:at + 2], "little"), int.from_bytes(
            extra[at + 2:at + 4], "little")
        field = extra[at + 4:at + 4 + size]
        if kind == 0x7075 and field[:1] == b"\x01" and \
                int.from_bytes(field[1:5], "little") == zipfile.crc32(stored):
            return field[5:].decode("utf-8")
        at += 4 + size
    return None


def windows_writes(case, password):
    with tempfile.TemporaryDirectory() as tmp:
        files = tree()
        src = os.path.join(tmp, "src")
        make_tree(src, files)
        archive = os.path.join(tmp, "a.zip")
        order = sorted(files)
        status, output = case.engine("pack", case.path(archive), password,
                                     *[case.relative(n) for n in order], cwd=src)
        if not case.check(status == 0, "pack: status %d\n%s" % (status, output)):
            return

        # The names and times as the archive holds them: a name that cp850 has every
        # character of in cp850 with the UTF-8 flag clear and, when not plain ASCII, the
        # true name in a Unicode Path field; any other name in UTF-8 with the flag set. The
        # time is the local time.
        with zipfile.ZipFile(archive) as z, open(archive, "rb") as raw:
            infos = z.infolist()
            case.check(len(infos) == len(order),
                       "%d entries, expected %d" % (len(infos), len(order)))
            for info, name in zip(infos, order):
                stored = stored_name(raw, info)
                oem = all(cp850(c) is not None for c in name)
                python_name = name if not oem or sys.version_info >= (3, 12) \
                    else stored.decode("cp437")
                case.check(info.filename == python_name,
                           "python: %r for %s" % (info.filename, name))
                case.check(bool(info.flag_bits & 0x800) != oem,
                           "%s: UTF-8 flag %#x" % (name, info.flag_bits))
                case.check(bool(info.flag_bits & 1) == bool(password),
                           "%s: flags %#x" % (name, info.flag_bits))
                case.check(stored == (name.encode("cp850") if oem else name.encode("utf-8")),
                           "%s: stored as %r" % (name, stored))
                case.check(unicode_path(info.extra, stored) ==
                           (None if name.isascii() or not oem else name),
                           "%s: Unicode Path field %r" % (name, info.extra))
                case.check(info.date_time == LOCAL_TIME, "%s: time %s" % (name, info.date_time))

        # Python's zipfile: every entry's bytes, and a wrong password refused.
        with tempfile.TemporaryDirectory() as expected_dir:
            paths = []
            for i, name in enumerate(order):
                paths.append(os.path.join(expected_dir, str(i)))
                with open(paths[-1], "wb") as f:
                    f.write(files[name])
            status, output = run(["python3", PEER_CHECK, archive, password] + paths)
            case.check(status == 0, "zip_peer_check.py: %s" % output)

        values = {
            "archive": quote(archive), "pw": quote(password),
            "pw_unzip": "-P " + quote(password) if password else "",
            "pw_7z": quote("-p" + password) if password else "",
            "pw_bsdtar": "--passphrase " + quote(password) if password else "",
        }
        for label, test, extract in READERS:
            status, output = run(["sh", "-c", test.format(**values)])
            case.check(status == 0, "%s: test failed\n%s" % (label, output))
            out = os.path.join(tmp, "out-" + label)
            os.makedirs(out)
            status, output = run(["sh", "-c", extract.format(out=quote(out), **values)])
            case.check(status == 0, "%s: extraction failed\n%s" % (label, output))
            # bsdtar composes a decomposed accent (NFC) when it names the file; the entry
            # holds the name as it was (the other peers show it).
            expected = {unicodedata.normalize("NFC", n): data for n, data in files.items()} \
                if label == "bsdtar" else files
            case.compare(label, read_tree(out), expected, SOURCE_TIME)


# --- Peers write, the Windows engine reads ---------------------------------------------

PYTHON_WRITER = """import os, sys, zipfile
method = zipfile.ZIP_STORED if sys.argv[1] == 'stored' else zipfile.ZIP_DEFLATED
with zipfile.ZipFile(sys.argv[2], 'w', method) as z:
    for root, dirs, files in os.walk(sys.argv[3]):
        dirs.sort()
        z.write(root)
        for f in sorted(files):
            z.write(os.path.join(root, f))
"""

# label, command run in the temporary folder (writes a.zip from the folder src), password
WRITERS = [
    ("ZipDeflated", "zip -qr a.zip src", ""),
    ("ZipStored", "zip -qr0 a.zip src", ""),
    ("ZipPassword", "zip -qr -P {pw} a.zip src", PASSWORD),
    ("ZipStoredPassword", "zip -qr0 -P {pw} a.zip src", PASSWORD),
    ("SevenZipDeflated", "7zz a -tzip -bso0 -bsp0 a.zip src", ""),
    ("SevenZipStored", "7zz a -tzip -mx0 -bso0 -bsp0 a.zip src", ""),
    ("SevenZipZipCrypto", "7zz a -tzip -mem=ZipCrypto -bso0 -bsp0 -p{pw} a.zip src", PASSWORD),
    ("SevenZipZipCryptoStored", "7zz a -tzip -mx0 -mem=ZipCrypto -bso0 -bsp0 -p{pw} a.zip src",
     PASSWORD),
    ("BsdtarDeflated", "bsdtar --format zip -cf a.zip src", ""),
    ("BsdtarStored", "bsdtar --format zip --options zip:compression=store -cf a.zip src", ""),
    ("BsdtarZipCrypto", "bsdtar --format zip --options zip:encryption=zipcrypt "
     "--passphrase {pw} -cf a.zip src", PASSWORD),
    ("BsdtarZipCryptoStored", "bsdtar --format zip --options "
     "zip:compression=store,zip:encryption=zipcrypt --passphrase {pw} -cf a.zip src", PASSWORD),
    ("PythonDeflated", "python3 writer.py deflated a.zip src", ""),
    ("PythonStored", "python3 writer.py stored a.zip src", ""),
]

REPORT = re.compile(r"written (\d+) opened (\d+) unsafeName (\d+) wrongPassword (\d+) "
                    r"damagedData (\d+) unsupported (\d+) cannotCreate (\d+)")


def peers_write(case, command, password):
    with tempfile.TemporaryDirectory() as tmp:
        files = tree()
        make_tree(os.path.join(tmp, "src"), files)
        with open(os.path.join(tmp, "writer.py"), "w") as f:
            f.write(PYTHON_WRITER)
        status, output = run(["sh", "-c", command.format(pw=quote(password))], cwd=tmp)
        if not case.check(status == 0, "%s: status %d\n%s" % (command, status, output)):
            return
        archive = case.path(os.path.join(tmp, "a.zip"))

        def extract(folder, pw):
            status, output = case.engine("extract", archive, pw, case.path(folder))
            report = REPORT.search(output)
            case.check(status == 0 and report, "extract: status %d\n%s" % (status, output))
            return [int(n) for n in report.groups()] if report else None

        # The peers write the names as UTF-8 (the locale's), with or without the flag.
        with zipfile.ZipFile(os.path.join(tmp, "a.zip")) as z, \
                open(os.path.join(tmp, "a.zip"), "rb") as raw:
            files_in = [i for i in z.infolist() if not i.is_dir()]
            encrypted = {stored_name(raw, i).decode("utf-8")[len("src/"):]
                         for i in files_in if i.flag_bits & 1}
        case.check(len(files_in) == len(files), "%s: %d files" % (command, len(files_in)))
        if password:
            # Every encrypted entry is refused by its check byte, or by its CRC-32 when the
            # check byte happens to fit; only the others are written (bsdtar leaves an empty
            # file unencrypted). An empty entry has no CRC-32 to catch the one key in 256
            # whose check byte fits: it may come out, empty, as it was.
            wrong = os.path.join(tmp, "wrong")
            report = extract(wrong, password + "x")
            written = read_tree(os.path.join(wrong, "src")) if os.path.isdir(wrong) else {}
            lucky = set(written) & encrypted
            case.check(all(files[n] == b"" and written[n][0] == b"" for n in lucky),
                       "wrong password: encrypted data written %s" % sorted(lucky))
            if report:
                case.check(report[0] == len(files) - len(encrypted) + len(lucky) and
                           report[3] + report[4] == len(encrypted) - len(lucky) and
                           report[2] + report[5] + report[6] == 0, "wrong password: %s" % report)
            case.check(set(written) - lucky == set(files) - encrypted,
                       "wrong password: files written %s" % sorted(written))

        out = os.path.join(tmp, "out")
        report = extract(out, password)
        if report:
            case.check(report == [len(files), 1, 0, 0, 0, 0, 0], "report: %s" % report)
        # The engine keeps the seconds (even ones: a zip time's two-second steps).
        case.compare("engine", read_tree(os.path.join(out, "src")), files, SOURCE_TIME)
        case.check(os.path.isdir(os.path.join(out, "src", "sub", "deeper")),
                   "the folder src/sub/deeper is missing")


CASES = {"WindowsWrites.Plain": lambda c: windows_writes(c, ""),
         "WindowsWrites.Password": lambda c: windows_writes(c, PASSWORD)}
CASES.update({"PeersWrite." + label: (lambda c, cmd=cmd, pw=pw: peers_write(c, cmd, pw))
              for label, cmd, pw in WRITERS})


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return 0
    if len(sys.argv) < 3 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    name, tool = sys.argv[1], os.path.abspath(sys.argv[2])
    case = Case(sys.argv[3:] + [tool], tool.lower().endswith(".exe"))
    CASES[name](case)
    for failure in case.failures:
        print("FAILED " + failure)
    print("%s: %s" % (name, "failed" if case.failures else "passed"))
    return 1 if case.failures else 0


if __name__ == "__main__":
    sys.exit(main())
