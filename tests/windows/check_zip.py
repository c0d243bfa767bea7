#!/usr/bin/env python3
"""The zip that is handed out (target zelvanto_zip): unzip tests it without an error, and
it holds exactly one entry, Zelvanto.exe, with the bytes of the handed-out program. That
is the built program without symbols and debug information: the same entry point, and
every other section with the same place, size and bytes, and no debug
section left.

Arguments: the zip, the built program, the handed-out program."""
import struct
import subprocess
import sys
import zipfile


def sections(path):
    """(entry point, {name: (virtual address, virtual size, bytes)}) of the
    PE file at `path`; names longer than 8 characters are the string table's offsets
    ("/4"), the same in both files only by chance, so they are read from that table."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"{path} is no PE file")
    count, = struct.unpack_from("<H", data, pe + 6)
    symbols, symbol_count = struct.unpack_from("<II", data, pe + 12)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    entry, = struct.unpack_from("<I", data, optional + 16)
    strings = symbols + 18 * symbol_count
    found = {}
    for i in range(count):
        at = optional + optional_size + 40 * i
        raw_name = data[at:at + 8].rstrip(b"\0")
        if raw_name.startswith(b"/") and symbols:
            offset = int(raw_name[1:])
            raw_name = data[strings + offset:data.index(b"\0", strings + offset)]
        vsize, vaddr, raw_size, raw_at = struct.unpack_from("<IIII", data, at + 8)
        found[raw_name.decode()] = (vaddr, vsize, data[raw_at:raw_at + min(raw_size, vsize)])
    return entry, found


def main():
    archive, program, handout = sys.argv[1:4]
    tested = subprocess.run(["unzip", "-t", archive], capture_output=True, text=True)
    if tested.returncode != 0:
        sys.exit(f"unzip -t {archive} failed:\n{tested.stdout}{tested.stderr}")
    with zipfile.ZipFile(archive) as z:
        names = z.namelist()
        if names != ["Zelvanto.exe"]:
            sys.exit(f"{archive} holds {names}, expected only Zelvanto.exe")
        packed = z.read("Zelvanto.exe")
    with open(handout, "rb") as f:
        if packed != f.read():
            sys.exit(f"Zelvanto.exe in {archive} differs from {handout}")

    built_entry, built = sections(program)
    entry, kept = sections(handout)
    if entry != built_entry:
        sys.exit(f"{handout}: entry point {entry:#x}, built {built_entry:#x}")
    debug = [name for name in kept if name.startswith(".debug")]
    if debug:
        sys.exit(f"{handout} still holds {debug}")
    loaded = {name: value for name, value in built.items() if not name.startswith(".debug")}
    if kept != loaded:
        differ = sorted(set(kept) ^ set(loaded)) or [n for n in kept if kept[n] != loaded[n]]
        sys.exit(f"{handout} differs from {program} in the sections {differ}")
    print(f"ok: {archive} holds Zelvanto.exe equal to {handout}: the built program's "
          f"{len(kept)} sections without {len(built) - len(kept)} debug sections, "
          f"{len(packed)} bytes")


if __name__ == "__main__":
    main()
