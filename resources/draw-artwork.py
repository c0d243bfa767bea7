#!/usr/bin/env python3
"""Draws the program's artwork into this folder:

  banner.png   217 x 435, 16 bits per channel RGB, not interlaced: the product name at
               the top and the bottom in black block letters, a grey bench vice between,
               on an orange-to-red background
  browse.jpg   23 x 23 baseline JPEG, three components: a yellow folder
  icon.png     32 x 32, 256-colour palette: a dark red arrow pointing down
  icon-16.png, icon-24.png, icon-48.png, icon-128.png, icon-256.png
               the same icon at the desktop theme's other sizes
  icon.ico     the Windows icon resource: 16, 24, 32 and 48 pixels as 8-bit bitmaps,
               256 pixels as the PNG (the sizes of the taskbar, Explorer and Alt+Tab)

Python's standard library draws and writes the PNG and ICO files; ImageMagick's convert
turns the folder picture into a baseline JPEG. Run it from anywhere; the results are
committed, so the build never runs it.
"""
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, raw_rows, depth, colour_type, palette=None, transparent=None):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    data = b"".join(b"\0" + row for row in raw_rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    if palette is not None:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
        if transparent is not None:
            out += chunk(b"tRNS", bytes(255 if i != transparent else 0 for i in range(len(palette))))
    out += chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


# --- banner --------------------------------------------------------------------------
GLYPHS = {
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "n": [".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"],
    "t": ["..#..", "..#..", "#####", "..#..", "..#..", "..#.#", "...#."],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
}


def banner():
    w, h = 217, 435
    px = [[(0.0, 0.0, 0.0)] * w for _ in range(h)]
    # Orange at the top running into red at the bottom, with faint diagonal bands.
    for y in range(h):
        t = y / (h - 1)
        for x in range(w):
            band = 0.04 if ((x + y) // 12) % 2 else 0.0
            r = 1.0 - 0.18 * t
            g = max(0.0, 0.55 - 0.45 * t - band)
            b = max(0.0, 0.08 - 0.05 * t)
            px[y][x] = (r, g, b)

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(h, y1)):
            for x in range(max(0, x0), min(w, x1)):
                px[y][x] = colour

    def shaded(x0, y0, x1, y1, level):
        # A grey block lit from the top left.
        for y in range(y0, y1):
            for x in range(x0, x1):
                edge = 0.12 if (y == y0 or x == x0) else (-0.15 if (y == y1 - 1 or x == x1 - 1) else 0)
                v = min(1.0, max(0.0, level + edge - 0.1 * (y - y0) / max(1, y1 - y0)))
                px[y][x] = (v, v, v)

    def text(word, top, scale=4):
        width = len(word) * 6 * scale - scale
        left = (w - width) // 2
        for i, ch in enumerate(word):
            for gy, line in enumerate(GLYPHS[ch]):
                for gx, cell in enumerate(line):
                    if cell == "#":
                        x0 = left + (i * 6 + gx) * scale
                        y0 = top + gy * scale
                        rect(x0, y0, x0 + scale + 1, y0 + scale, (0.0, 0.0, 0.0))

    text("Zelvanto", 18)
    text("Zelvanto", h - 18 - 28)

    # A bench vice: base plate, body, fixed and moving jaws, spindle and handle.
    shaded(38, 300, 180, 318, 0.45)   # base plate
    shaded(58, 250, 160, 300, 0.55)   # body
    shaded(58, 190, 92, 250, 0.62)    # fixed jaw
    shaded(126, 190, 160, 250, 0.62)  # moving jaw
    shaded(54, 182, 96, 192, 0.75)    # jaw plates
    shaded(122, 182, 164, 192, 0.75)
    shaded(160, 226, 200, 236, 0.50)  # spindle
    shaded(196, 200, 204, 262, 0.40)  # handle
    shaded(190, 196, 210, 204, 0.35)  # handle knobs
    shaded(190, 258, 210, 266, 0.35)

    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            for c in px[y][x]:
                row += struct.pack(">H", int(round(c * 65535)))
        rows.append(bytes(row))
    png(os.path.join(HERE, "banner.png"), w, h, rows, 16, 2)


# --- browse picture ------------------------------------------------------------------
def browse():
    w = h = 23
    face = (240, 240, 240)
    yellow, dark, light = (250, 204, 48), (176, 128, 16), (255, 232, 140)
    px = [[face] * w for _ in range(h)]
    for y in range(5, 9):      # tab
        for x in range(2, 10):
            px[y][x] = dark if y == 5 or x in (2, 9) else yellow
    for y in range(8, 19):     # body
        for x in range(2, 21):
            px[y][x] = dark if y in (8, 18) or x in (2, 20) else (light if y == 9 else yellow)
    ppm = b"P6 %d %d 255\n" % (w, h) + b"".join(bytes(c) for row in px for c in row)
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "browse.ppm")
        with open(source, "wb") as f:
            f.write(ppm)
        subprocess.run(["convert", source, "-strip", "-interlace", "none", "-sampling-factor",
                        "1x1", "-quality", "92", "-colorspace", "sRGB", "-type", "TrueColor",
                        "jpeg:" + os.path.join(HERE, "browse.jpg")], check=True)


# --- icon ----------------------------------------------------------------------------
ICON_SIZES = (16, 24, 32, 48, 128, 256)  # 32 is built into the program; all go to the desktop theme
ICO_SIZES = (16, 24, 32, 48, 256)  # the Windows icon's images; 256 is stored as PNG


def icon_pixels(n):
    """The arrow as palette indices on an n x n grid. It is laid out on a 32 x 32 grid;
    larger sizes sample that layout at their pixel centres and widen the outline in
    proportion, so that 32 gives the original pixels exactly."""
    s = 32 / n
    idx = [[0] * n for _ in range(n)]
    for y in range(n):
        v = (y + 0.5) * s - 0.5
        for x in range(n):
            u = (x + 0.5) * s - 0.5
            shaft = 10.5 <= u <= 20.5 and 1.5 <= v <= 16.5
            head = 15.5 <= v <= 29.5 and abs(u - 15.5) <= (29 - v) + 0.5
            if shaft or head:
                idx[y][x] = 2
    # Outline: every pixel within n/32 steps (up, down, left, right) of the outside.
    outside = [[idx[y][x] == 0 for x in range(n)] for y in range(n)]
    for _ in range(max(1, n // 32)):
        grown = [row[:] for row in outside]
        for y in range(n):
            for x in range(n):
                if not outside[y][x]:
                    grown[y][x] = any(outside[yy][xx] if 0 <= yy < n and 0 <= xx < n else True
                                      for yy, xx in ((y - 1, x), (y + 1, x), (y, x - 1), (y, x + 1)))
        outside = grown
    for y in range(n):  # outline and highlight
        v = (y + 0.5) * s - 0.5
        for x in range(n):
            u = (x + 0.5) * s - 0.5
            if idx[y][x] == 2:
                if outside[y][x]:
                    idx[y][x] = 1
                elif 11.5 <= u < 13.5 and v < 15.5:
                    idx[y][x] = 3
    return idx


def icon():
    # Palette: 0 transparent, 1 outline, 2 dark red, 3 highlight; the rest unused black,
    # so the picture has the full 256 colours of its format.
    palette = [(0, 0, 0), (64, 0, 0), (139, 0, 0), (190, 40, 40)] + [(0, 0, 0)] * 252
    for n in ICON_SIZES:
        name = "icon.png" if n == 32 else "icon-%d.png" % n
        rows = [bytes(r) for r in icon_pixels(n)]
        png(os.path.join(HERE, name), n, n, rows, 8, 3, palette, 0)

    # ICO: a directory of every image, then the images. A bitmap image is a
    # BITMAPINFOHEADER at 8 bits (twice the height: colours, then the AND mask), the
    # palette, the rows bottom-up, then the mask rows, each row padded to 4 bytes.
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    images = []
    for n in ICO_SIZES:
        if n == 256:
            with open(os.path.join(HERE, "icon-256.png"), "rb") as f:
                images.append((n, f.read()))
            continue
        idx = icon_pixels(n)
        stride = (n + 3) // 4 * 4
        xor = b"".join(bytes(idx[y]) + bytes(stride - n) for y in reversed(range(n)))
        mask_stride = (n + 31) // 32 * 4
        mask = b""
        for y in reversed(range(n)):
            bits = 0
            for x in range(n):
                bits = (bits << 1) | (1 if idx[y][x] == 0 else 0)
            bits <<= mask_stride * 8 - n
            mask += bits.to_bytes(mask_stride, "big")
        info = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 8, 0, len(xor) + len(mask), 0, 0, 256, 0)
        images.append((n, info + colours + xor + mask))
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for n, image in images:
        # Width and height 0 stand for 256; a PNG image names its own depth (32 bits).
        directory += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32 if n == 256 else 8,
                                 len(image), offset)
        offset += len(image)
    with open(os.path.join(HERE, "icon.ico"), "wb") as f:
        f.write(directory + b"".join(image for _, image in images))


if __name__ == "__main__":
    banner()
    browse()
    icon()
