#!/usr/bin/env python3
"""Draws Tarnwick's icon (32 x 32, 16 colours) and writes it as .ico and .png,
and the same picture at 16, 48, 64, 128 and 256 pixels as icons/NxN/tarnwick.png.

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
# The same picture for docks, launchers and the window's title bar.
OTHER_SIZES = (16, 48, 64, 128, 256)


# The picture on its 32 x 32 design grid: filled shapes in grid units, each
# rectangle from (x0, y0) to (x1, y1) exclusive, drawn in this order.
DESIGN = {
    "grid": 32,
    "tile": [(1, 2, 31, 30), (2, 1, 30, 31)],                 # rounded navy tile
    "singles": [(8 + i * 4, 5, 11 + i * 4, 10) for i in range(4)],
    "shaft": (15, 11, 17, 17),
    "head": ((12, 16), (20, 16), (16, 20)),                   # a triangle
    "doubles": [(4 + i * 3, 22, 6 + i * 3, 27) for i in range(8)],
}
# At 16 pixels eight cells with gaps do not fit: there the four cells widen
# into four cells twice as wide.
SMALL = {
    "grid": 16,
    "tile": [(0, 1, 16, 15), (1, 0, 15, 16)],
    "singles": [(3 + i * 3, 2, 4 + i * 3, 5) for i in range(4)],
    "shaft": (7, 5, 9, 8),
    "head": ((4.5, 8), (11.5, 8), (8, 11.5)),
    "doubles": [(2 + i * 3, 11, 4 + i * 3, 14) for i in range(4)],
}


def draw(size=SIZE):
    """Draws the picture at `size` pixels without blending, so that every size
    stays crisp. Rectangle edges snap to the nearest pixel edge; a pixel is in
    the triangle when its centre is. At 32 this is the design grid itself, at
    its multiples each grid cell a square of pixels."""
    layout = SMALL if size == SMALL["grid"] else DESIGN
    scale = size / layout["grid"]
    img = [[TRANSPARENT] * size for _ in range(size)]

    def snap(v):
        return int(v * scale + 0.5)

    def fill_rect(r, colour):
        for y in range(snap(r[1]), snap(r[3])):
            for x in range(snap(r[0]), snap(r[2])):
                img[y][x] = colour

    def fill_triangle(points, colour):
        (ax, ay), (bx, by), (cx, cy) = points
        for py in range(size):
            for px in range(size):
                x, y = (px + 0.5) / scale, (py + 0.5) / scale

                def side(p, q, r, t):
                    return (r - p) * (y - q) - (t - q) * (x - p)
                d = (side(ax, ay, bx, by), side(bx, by, cx, cy), side(cx, cy, ax, ay))
                if all(v >= 0 for v in d) or all(v <= 0 for v in d):
                    img[py][px] = colour

    for r in layout["tile"]:
        fill_rect(r, NAVY)
    for r in layout["singles"]:
        fill_rect(r, YELLOW)
    fill_rect(layout["shaft"], WHITE)
    fill_triangle(layout["head"], WHITE)
    for r in layout["doubles"]:
        fill_rect(r, CYAN)
    # A one-pixel outline for contrast on light panels.
    outline = [row[:] for row in img]
    for y in range(size):
        for x in range(size):
            if img[y][x] == NAVY and (x in (0, size - 1) or y in (0, size - 1) or any(
                    img[y + dy][x + dx] is TRANSPARENT
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))):
                outline[y][x] = BLACK
    return outline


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

    ihdr = struct.pack(">IIBBBBB", len(img[0]), len(img), 8, 3, 0, 0, 0)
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
    for size in OTHER_SIZES:
        folder = out / "icons" / f"{size}x{size}"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "tarnwick.png").write_bytes(png_bytes(draw(size)))


if __name__ == "__main__":
    main()
