#!/usr/bin/env python3
"""The zip that is handed out (target zelvanto_zip): unzip tests it without an error, and
it holds exactly one entry, Zelvanto.exe, with the bytes of the built program.

Arguments: the zip, the built program."""
import subprocess
import sys
import zipfile


def main():
    archive, program = sys.argv[1:3]
    tested = subprocess.run(["unzip", "-t", archive], capture_output=True, text=True)
    if tested.returncode != 0:
        sys.exit(f"unzip -t {archive} failed:\n{tested.stdout}{tested.stderr}")
    with zipfile.ZipFile(archive) as z:
        names = z.namelist()
        if names != ["Zelvanto.exe"]:
            sys.exit(f"{archive} holds {names}, expected only Zelvanto.exe")
        packed = z.read("Zelvanto.exe")
    with open(program, "rb") as f:
        if packed != f.read():
            sys.exit(f"Zelvanto.exe in {archive} differs from {program}")
    print("ok:", archive, "holds Zelvanto.exe equal to", program)


if __name__ == "__main__":
    main()
