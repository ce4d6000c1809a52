#!/usr/bin/env python3
"""Draws Zelvora's icons, 32 x 32 in 24-bit colour with a transparency mask: the
window's, a gold padlock on a rounded blue tile (app/res/Zelvora.ico), and the
.dvp files', the same padlock on a page with a folded corner and a blue band
(app/res/ZelvoraDocument.ico), so that an encrypted file is told from the program.

Run it again after changing the drawing; the build only uses the .ico it writes.
Supersampled 4 x 4 per pixel so the edges come out smooth without a library."""

import math
import struct
import sys
from pathlib import Path

SIZE = 32
SS = 4  # samples per pixel edge


def rounded_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def tile(x, y):
    return rounded_rect(x, y, 0.5, 0.5, 31.5, 31.5, 6.5)


def shackle(x, y):
    # An arch of 2.6 px thickness over the body.
    cx, cy, r = 16.0, 13.0, 6.2
    d = math.hypot(x - cx, y - cy)
    if y <= cy:
        return abs(d - r) <= 1.5
    return y <= 17 and (abs(x - (cx - r)) <= 1.5 or abs(x - (cx + r)) <= 1.5)


def body(x, y):
    return rounded_rect(x, y, 7.5, 15.0, 24.5, 27.5, 2.2)


def keyhole(x, y):
    return math.hypot(x - 16, y - 20.2) <= 1.9 or (15.1 <= x <= 16.9 and 20 <= y <= 24.6)


def colour(x, y):
    """Colour of one sample, or None outside the tile."""
    if not tile(x, y):
        return None
    if keyhole(x, y) and body(x, y):
        return (40, 30, 10)
    if body(x, y):
        t = (y - 15) / 12.5  # gold, lighter at the top
        return (int(250 - 40 * t), int(205 - 60 * t), int(70 - 40 * t))
    if shackle(x, y):
        return (225, 230, 238)
    # The tile: from light to deep blue, top to bottom, with a soft rim.
    t = y / 32
    base = (int(70 - 40 * t), int(150 - 60 * t), int(230 - 50 * t))
    if not rounded_rect(x, y, 1.5, 1.5, 30.5, 30.5, 5.5):
        return tuple(int(c * 0.75) for c in base)
    return base


def page(x, y):
    # A sheet narrower than the tile, its top right corner folded down.
    return 4.5 <= x <= 27.5 and 0.5 <= y <= 31.5 and (x - 19.5) - (y - 0.5) <= 0


def document_colour(x, y):
    """Colour of one sample of the document icon, or None outside the page."""
    if not page(x, y):
        return None
    if (x - 19.5) - (y - 0.5) > -1.2 and x >= 19.5 and y <= 8.5:
        return (176, 190, 210)  # the fold, and the line along it
    # The padlock, three quarters of the window icon's size, low on the page.
    lx, ly = 16 + (x - 16) / 0.75, 21 + (y - 21.5) / 0.75
    if 0 <= ly <= 32 and body(lx, ly):
        return colour(lx, ly)
    if 0 <= ly <= 32 and shackle(lx, ly) and ly > 6.5:
        return (120, 132, 150)  # steel: the tile's light shackle would vanish on white
    if 2.5 <= y <= 6.5 and x <= 17.5:
        return (46, 112, 200)  # the band, the program's blue
    edge = x < 5.7 or x > 26.3 or y < 1.7 or y > 30.3
    return (120, 130, 145) if edge else (252, 252, 252)


def render(colour=colour):
    pixels, opaque = [], []
    for py in range(SIZE):
        row, mask = [], []
        for px in range(SIZE):
            acc, hits = [0, 0, 0], 0
            for sy in range(SS):
                for sx in range(SS):
                    c = colour(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits == 0:
                row.append((0, 0, 0))
                mask.append(False)
            else:
                # Edge pixels blend toward the usual window face so they do not fringe.
                face, cover = (240, 240, 240), hits / (SS * SS)
                row.append(tuple(int(acc[i] / hits * cover + face[i] * (1 - cover)) for i in range(3)))
                mask.append(cover >= 0.5)
        pixels.append(row)
        opaque.append(mask)
    return pixels, opaque


def ico(pixels, opaque):
    xor = bytearray()
    for row in reversed(pixels):  # DIBs are stored bottom-up
        for r, g, b in row:
            xor += bytes((b, g, r))
    andmask = bytearray()
    for mask in reversed(opaque):
        bits = 0
        for i, o in enumerate(mask):
            if not o:
                bits |= 1 << (31 - i)
        andmask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 24, 0,
                         len(xor) + len(andmask), 0, 0, 0, 0)
    image = header + xor + andmask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "app/res"
    for name, drawing in (("Zelvora.ico", colour), ("ZelvoraDocument.ico", document_colour)):
        out = folder / name
        out.write_bytes(ico(*render(drawing)))
        print(f"wrote {out}")


if __name__ == "__main__":
    main()
