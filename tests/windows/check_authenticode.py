#!/usr/bin/env python3
"""The handed-out program signed with Authenticode by a test certificate, and the same
program with its update trailer (scripts/sign-program sign): osslsigncode verify accepts
both, with the test certificate authority as the only one trusted; the update's own check
(check_signed, under Wine) accepts the second; the trailer ends the file inside the
certificate table, which nothing follows. A flipped byte fails both checks where both
cover it, and the update's check wherever it lies.

Arguments: the Authenticode-signed program, the same with its trailer, the test CA
certificate, check_signed.exe, scripts/windows/wine-run, the Wine prefix, the update test
public key file, the version the trailer names."""
import os
import struct
import subprocess
import sys
import tempfile

(signed, update, ca, check_signed, wine_run, prefix, public_key_file,
 version) = sys.argv[1:9]
with open(public_key_file) as f:
    public_key = f.read().strip()
failures = []


def authenticode_ok(path):
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", path],
                            capture_output=True, text=True)
    return result.returncode == 0 and "Signature verification: ok" in result.stdout


def update_check_ok(path):
    result = subprocess.run([wine_run, prefix, check_signed, "Z:" + path.replace("/", "\\"),
                             version, public_key], capture_output=True, text=True)
    if result.returncode not in (0, 1):
        sys.exit("check_signed failed to run: %s%s" % (result.stdout, result.stderr))
    return result.returncode == 0


def expect(what, found, wanted):
    if found != wanted:
        failures.append("%s: %s, expected %s" % (what, found, wanted))


def layout(data):
    """(file offset of the first section's bytes, the certificate table's offset and size)."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    table, size = struct.unpack_from("<II", data, optional + 96 + 4 * 8)
    first_section = struct.unpack_from("<I", data, optional + optional_size + 20)[0]
    return first_section, table, size


with open(signed, "rb") as f:
    signed_bytes = f.read()
with open(update, "rb") as f:
    update_bytes = f.read()

expect("the handed-out program passes osslsigncode verify", authenticode_ok(signed), True)
expect("the update's check of the program without trailer", update_check_ok(signed), False)

code, table, size = layout(update_bytes)
expect("the certificate table ends the file", table + size, len(update_bytes))
expect("the file ends with the trailer", update_bytes[-84:-76], b"ZVSIGNED")
expect("the trailer's version", struct.unpack_from("<q", update_bytes, len(update_bytes) - 76)[0],
       int(version))
expect("the program's sections are the signed one's", update_bytes[code:table] ==
       signed_bytes[code:table], True)

# (what is flipped, its offset, osslsigncode accepts, the update's check accepts)
cases = [
    ("nothing", None, True, True),
    ("a byte of the program's code", code + 100, False, False),
    ("a byte of the Authenticode signature", table + size // 2, False, False),
    ("a byte of the trailer's signature", len(update_bytes) - 40, True, False),
    ("the trailer's version", len(update_bytes) - 76, True, False),
]
with tempfile.TemporaryDirectory() as folder:
    for name, at, authenticode, update_check in cases:
        data = bytearray(update_bytes)
        if at is not None:
            data[at] ^= 0x01
        path = os.path.join(folder, "Zelvanto.exe")
        with open(path, "wb") as f:
            f.write(data)
        expect("osslsigncode verify, %s flipped" % name, authenticode_ok(path), authenticode)
        expect("the update's check, %s flipped" % name, update_check_ok(path), update_check)

if failures:
    sys.exit("\n".join(failures))
print("both signatures hold on %s, and fail where they cover a flipped byte" % update)
