#!/usr/bin/env python3
"""Draws Tarnwick's icon (32 x 32, 16 colours) and writes it as .ico and .png.

The .png is the icon the program loads (Qt decodes PNG without a plugin); the
.ico serves a Windows build's resource script.

The picture: four narrow cells on top widen into eight below, with an arrow
between them - a single becoming a double. Run from the repository root:
    python3 tools/make_icon.py
"""
import struct
import zlib
from pathlib import Path

# The classic 16-colour palette (RGB).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, SILVER, GREY, YELLOW, WHITE, CYAN = 0, 4, 6, 7, 8, 11, 15, 14
TRANSPARENT = None
SIZE = 32


def draw():
    img = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                img[y][x] = colour

    # Rounded navy tile.
    rect(1, 2, 30, 29, NAVY)
    rect(2, 1, 29, 30, NAVY)
    # Four single-width cells on top.
    for i in range(4):
        x = 8 + i * 4
        rect(x, 5, x + 2, 9, YELLOW)
    # Arrow down in the middle.
    rect(15, 11, 16, 16, WHITE)
    for k in range(4):
        rect(12 + k, 16 + k, 19 - k, 16 + k, WHITE)
    # Eight cells below, the widened double.
    for i in range(8):
        x = 4 + i * 3
        rect(x, 22, x + 1, 26, CYAN)
    # Outline for contrast on light panels.
    for y in range(SIZE):
        for x in range(SIZE):
            if img[y][x] == NAVY and any(
                0 <= x + dx < SIZE and 0 <= y + dy < SIZE and img[y + dy][x + dx] is TRANSPARENT
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
            ) or (img[y][x] == NAVY and (x in (0, SIZE - 1) or y in (0, SIZE - 1))):
                img[y][x] = BLACK
    return img


def ico_bytes(img):
    # One 4-bit image: BITMAPINFOHEADER, palette, XOR mask (bottom-up), AND mask.
    xor_rows = []
    and_rows = []
    for y in reversed(range(SIZE)):
        row = img[y]
        xor = bytearray()
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            xor.append(hi << 4 | lo)
        xor_rows.append(bytes(xor))
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (1 if row[x] is None else 0)
        and_rows.append(bits.to_bytes(4, "big"))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    body = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(body), 6 + 16)
    return directory + body


def png_bytes(img):
    # Palette PNG: the 16 colours, then one fully transparent entry.
    transparent = len(PALETTE)
    raw = bytearray()
    for row in img:
        raw.append(0)
        raw.extend(transparent if c is None else c for c in row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0)
    plte = b"".join(struct.pack("BBB", *rgb) for rgb in PALETTE) + b"\0\0\0"
    trns = b"\xff" * len(PALETTE) + b"\0"
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"PLTE", plte)
            + chunk(b"tRNS", trns) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def main():
    out = Path(__file__).resolve().parent.parent / "app" / "resources"
    img = draw()
    (out / "Tarnwick.ico").write_bytes(ico_bytes(img))
    (out / "Tarnwick.png").write_bytes(png_bytes(img))


if __name__ == "__main__":
    main()
