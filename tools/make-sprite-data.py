#!/usr/bin/env python3
"""Designs the skin's five sprite sheets and writes them as the colour table in
skin/SpriteData.cpp, which the program builds its sheets from.

    tools/make-sprite-data.py            # rewrites skin/SpriteData.cpp
    tools/make-sprite-data.py OUT.cpp    # writes elsewhere, to compare
    make sprites                         # then look at build/sprites/*.png

The program carries the emitted table, not this script: change the design here,
re-emit, look at the pictures, and commit both.

Some colours are fixed (the outlines, the ends of the gradients, the glyphs, the
rows that the painters' look depends on); they are written below as literals and
always win. Everything in between is computed: linear gradients between the fixed
ends, and anti-aliased corners and rings from supersampled coverage of the shape.
"""

import math
import sys
from pathlib import Path

KEY = 0xFF00FF


# ---------------------------------------------------------------- colour helpers

def rgb(hex_text):
    v = int(hex_text.lstrip("#"), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255)


def pack(c):
    r, g, b = (max(0, min(255, int(round(ch)))) for ch in c)
    return (r << 16) | (g << 8) | b


def mix(a, b, t):
    """a at t = 0, b at t = 1, in floating point (rounded only when packed)."""
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ramp(a, b, i, first, last):
    """Value at row i of a linear gradient from a at row first to b at row last."""
    t = 0.0 if last == first else (i - first) / (last - first)
    return mix(a, b, max(0.0, min(1.0, t)))


def blend(parts):
    """Weighted sum of (weight, colour) pairs whose weights add up to 1."""
    out = [0.0, 0.0, 0.0]
    for w, c in parts:
        for k in range(3):
            out[k] += w * c[k]
    return tuple(out)


WHITE = rgb("#FFFFFF")


class Sheet:
    def __init__(self, name, width, height, fill=KEY):
        self.name, self.width, self.height = name, width, height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        self.px[y][x] = colour if isinstance(colour, int) else pack(colour)


def supersample(width, height, fn, n=12):
    """Averages fn(x, y) -> tuple of coverages over n x n points of each pixel."""
    grid = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = None
            for j in range(n):
                for i in range(n):
                    v = fn(px + (i + 0.5) / n, py + (j + 0.5) / n)
                    acc = list(v) if acc is None else [a + b for a, b in zip(acc, v)]
            row.append(tuple(a / (n * n) for a in acc))
        grid.append(row)
    return grid


# ---------------------------------------------------------------- ButtonSheet
# Four 7 x 21 faces: a one-pixel outline with rounded, anti-aliased corners, a
# two-row highlight under the top, a vertical gradient from row 3 to row 17 (the
# part the nine-slice stretches), and a light inner line just above the bottom.
# Corner pixels mix the outline with a pale sky colour (what the corners were
# drawn against) and with the face behind them.

FACE_W, FACE_H = 7, 21
CORNER_RADIUS = 2.8
OUTSIDE = rgb("#E8F5FF")


def rounded_rect_distance(x, y, w, h, r):
    """Signed distance to a w x h rectangle with corner radius r (negative inside)."""
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


# The normal face's top and bottom rows are fixed (below). Their corner pixels are
# softer than a geometric circle gives, so the outline coverage they imply is used
# on the outer row and column of every corner of every face, and the face stays
# symmetric and all four faces share one corner shape.
NORMAL_ROW0 = "#BFE1F9 #6BB3E3 #2C97D8 #1B8FD5 #2C97D8 #6BB3E3 #BFE1F9".split()
NORMAL_ROW20 = "#CAE7FB #60AEE1 #2A96D8 #1B8FD5 #2A96D8 #60AEE1 #CAE7FB".split()


def outline_alpha(quoted, outline):
    """How much of the outline a fixed corner pixel holds, the rest being OUTSIDE."""
    q, c = rgb(quoted), rgb(outline)
    return sum((OUTSIDE[k] - q[k]) / (OUTSIDE[k] - c[k]) for k in range(3)) / 3


def face_coverage():
    def fn(x, y):
        d = rounded_rect_distance(x, y, FACE_W, FACE_H, CORNER_RADIUS)
        if d >= 0:
            return (1.0, 0.0, 0.0)          # outside, outline, interior
        if d >= -1.0:
            return (0.0, 1.0, 0.0)
        return (0.0, 0.0, 1.0)
    cov = supersample(FACE_W, FACE_H, fn)
    for row, quoted in ((0, NORMAL_ROW0), (FACE_H - 1, NORMAL_ROW20)):
        inward = 1 if row == 0 else -1
        for i in range(3):
            a = outline_alpha(quoted[i], "#1B8FD5")
            for x, y in ((i, row), (0, row + inward * i)):
                cov[y][x] = cov[y][FACE_W - 1 - x] = (1 - a, a, 0.0)
    return cov


BUTTON_FACES = [
    # outline, centre top (row 3), centre bottom (row 17), inner edge top/bottom or
    # None for a soft white edge, highlight rows 1 and 2, bottom inner line strength
    dict(outline="#1B8FD5", top="#F1F8FC", bottom="#B1D0EA", edge=None,
         highlight=("#FFFFFF", "#FFFFFF"), glow=0.45),
    dict(outline="#1B8FD5", top="#D2EEFC", bottom="#A7D4F2", edge=("#46C1FB", "#39BAF8"),
         highlight=("#F7FDFF", "#E6F7FE"), glow=0.5),
    dict(outline="#1B8FD5", top="#9FD4F3", bottom="#C3EAFD", edge=("#31B7F9", "#3EBFFC"),
         highlight=("#C9EAFA", "#B2DFF7"), glow=0.5),
    dict(outline="#87C3E8", top="#F2F7FB", bottom="#D2E3F3", edge=None,
         highlight=("#FFFFFF", "#FFFFFF"), glow=0.45),
]


def button_interior(face, x, y):
    """What lies under the outline: colour of interior pixel (x, y) of a face."""
    top, bottom = rgb(face["top"]), rgb(face["bottom"])
    centre = ramp(top, bottom, min(max(y, 3), 17), 3, 17)
    if face["edge"]:
        e_top, e_bottom = rgb(face["edge"][0]), rgb(face["edge"][1])
        edge = ramp(e_top, e_bottom, min(max(y, 3), 17), 3, 17)
    else:
        edge = mix(centre, WHITE, 0.5)
    if y in (1, 2):
        hl = rgb(face["highlight"][y - 1])
        centre = hl
        edge = mix(edge, hl, 0.55 if y == 1 else 0.35) if face["edge"] else hl
    elif y == 19:
        # a thin light (or glowing) line inside the bottom outline
        line = mix(bottom, edge if face["edge"] else WHITE, face["glow"])
        centre = line
        edge = mix(edge, line, 0.5)
    if x in (1, 5):
        return edge
    if x in (2, 4) and face["edge"]:
        return mix(edge, centre, 0.6)
    return centre


def button_sheet():
    sheet = Sheet("ButtonSheet", 7, 84)
    cov = face_coverage()
    for i, face in enumerate(BUTTON_FACES):
        outline = rgb(face["outline"])
        for y in range(FACE_H):
            for x in range(FACE_W):
                a_out, a_line, a_in = cov[y][x]
                colour = blend([(a_out, OUTSIDE), (a_line, outline),
                                (a_in, button_interior(face, x, y))])
                sheet.set(x, 21 * i + y, colour)
    # The normal face's outer rows are fixed pixel for pixel.
    for x in range(FACE_W):
        sheet.set(x, 0, rgb(NORMAL_ROW0[x]))
        sheet.set(x, FACE_H - 1, rgb(NORMAL_ROW20[x]))
    return sheet


# ---------------------------------------------------------------- ComboSheet
# The drop-down button's hover and pressed faces (4 x 18): a border line on the
# left where the button meets the edit field, flat top and bottom rows, and a
# centre column with a strong gradient between two softer side columns. The arrow
# is a plain triangle; its edges stay hard because keyed copies have no partial
# transparency.

COMBO_BORDER = "#4EA0D1"
COMBO_FACES = [
    # x offset, row 0, row 17, centre rows 1..16, side columns rows 1..16
    (0, "#E8F9FF", "#C0E1F3", ("#C1EEFD", "#65B8E3"), ("#E6F8FE", "#C1E3F4")),
    (4, "#BEE1F3", "#E6F8FE", ("#61B5E2", "#BCEBFC"), ("#C1E3F4", "#E4F7FE")),
]
ARROW = ["XXXXXXX", ".XXXXX.", "..XXX..", "...X..."]


def combo_sheet():
    sheet = Sheet("ComboSheet", 15, 18)
    for ox, row0, row17, centre, side in COMBO_FACES:
        for y in range(18):
            sheet.set(ox, y, rgb(COMBO_BORDER))
            for x in (1, 2, 3):
                if y == 0:
                    c = rgb(row0)
                elif y == 17:
                    c = rgb(row17)
                else:
                    ends = centre if x == 2 else side
                    c = ramp(rgb(ends[0]), rgb(ends[1]), y, 1, 16)
                sheet.set(ox + x, y, c)
    for oy, colour in ((0, "#19555F"), (4, "#84A5AC")):
        for y, row in enumerate(ARROW):
            for x, ch in enumerate(row):
                if ch == "X":
                    sheet.set(8 + x, oy + y, rgb(colour))
    return sheet


# ---------------------------------------------------------------- GlyphSheet
# Check mark, indeterminate square and option dot, each in a saturated green for
# enabled controls and a paler green for disabled ones. One colour per row, darker
# towards the bottom, gives them a little depth.

CHECK_MARK = ["........X", ".......XX", "......XXX", "XX...XXX.",
              "XXX.XXX..", ".XXXXX...", "..XXX....", "...X....."]
CHECK_ENABLED = "#54B71D #51B41B #4DAF17 #48A913 #43A20F #3E9C0A #399606 #359102"
CHECK_DISABLED = "#A8DA8C #A6D98B #A4D689 #A2D387 #9FD085 #9DCD82 #9AC980 #98C77E"
SQUARE_ENABLED = "#51B41B #4EB018 #49AB14 #45A410 #409E0C #3B9807 #399606"
SQUARE_DISABLED = "#A6D98B #A4D689 #A3D487 #A0D186 #9ECE83 #9BCA81 #9AC980"
DOT = [".XXX.", "XXXXX", "XXXXX", "XXXXX", ".XXX."]
DOT_CENTRE = "#5CBA28 #4FB119 #47A812 #3F9D0B #409910"
DOT_EDGE = "#87CC60 #83C85E #50AC1D #78BA54 #73B44F"


def glyph_sheet():
    sheet = Sheet("GlyphSheet", 18, 24)
    for ox, colours in ((0, CHECK_ENABLED), (9, CHECK_DISABLED)):
        for y, (row, c) in enumerate(zip(CHECK_MARK, colours.split())):
            for x, ch in enumerate(row):
                if ch == "X":
                    sheet.set(ox + x, y, rgb(c))
    for ox, colours in ((1, SQUARE_ENABLED), (10, SQUARE_DISABLED)):
        for y, c in enumerate(colours.split()):
            for x in range(7):
                sheet.set(ox + x, 9 + y, rgb(c))
    # Enabled dot: the quoted centre and edge colour of each row. Disabled dot:
    # the same structure in pale green, centre and edges each a straight gradient.
    enabled = [(rgb(c), rgb(e)) for c, e in zip(DOT_CENTRE.split(), DOT_EDGE.split())]
    disabled = [(ramp(rgb("#ADDC93"), rgb("#9FCC87"), y, 0, 4),
                 ramp(rgb("#C3E5AF"), rgb("#B9D9A7"), y, 0, 4)) for y in range(5)]
    for ox, rows in ((2, enabled), (11, disabled)):
        for y, row in enumerate(DOT):
            xs = [x for x, ch in enumerate(row) if ch == "X"]
            for x in xs:
                centre, edge = rows[y]
                sheet.set(ox + x, 18 + y, edge if x in (xs[0], xs[-1]) else centre)
    return sheet


# ---------------------------------------------------------------- OptionSheet
# Four discs of diameter 13: a soft ring, dark at the top and light at the bottom
# like a sunken edge, around a white or cyan interior (lit from the upper left).
# Coverage comes from a ring profile with a crisp outer edge and a soft inner one;
# pixels the disc does not reach are key colour, and the part of a boundary pixel
# outside the disc is white, the background these controls are usually drawn on.

DISC_CENTRE = 6.5
RING_OUTER, RING_INNER = 6.75, 5.4
RING_SOFT_OUT, RING_SOFT_IN = 0.3, 1.5
KEY_BELOW = 0.12  # disc coverage under which a pixel counts as outside

OPTION_CIRCLES = [
    # ring top, ring bottom, interior upper left, interior lower right
    ("#83A6D2", "#BCCFE7", "#FFFFFF", "#FFFFFF"),
    ("#83A6D2", "#BCCFE7", "#C3EAF8", "#E1F5FD"),
    ("#6489C1", "#A4BCDD", "#ADE1F5", "#D5F1FD"),
    ("#C1D2E8", "#DDE7F3", "#FFFFFF", "#FFFFFF"),
]
# Row 1 of the normal circle, fixed; the ring alphas it implies are used on the
# second row and column from every side of every circle, so all four stay round.
OPTION_ROW1 = ["key", "key", "#9DB8DB", "#A9C2DF", "#D1DFEC", "#DDE7F0", "#DFE9F1",
               "#DDE7F0", "#D1DFEC", "#A9C2DF", "#9DB8DB", "key", "key"]


def disc_coverage():
    def clamp(v):
        return max(0.0, min(1.0, v))

    def fn(x, y):
        r = math.hypot(x - DISC_CENTRE, y - DISC_CENTRE)
        disc = clamp((RING_OUTER - r) / RING_SOFT_OUT + 0.5)
        ring = min(disc, clamp((r - RING_INNER) / RING_SOFT_IN + 0.5))
        return (disc, ring)

    cov = supersample(13, 13, fn)
    # exactly symmetric, whatever the order of the floating-point sums
    cov = [[tuple((a + b) / 2 for a, b in zip(row[x], row[12 - x])) for x in range(13)]
           for row in cov]
    # The top and bottom middle pixels carry the ring colour itself; the pixels
    # the profile gives more ring than those stay at the ring colour too.
    full = cov[0][6][1]
    cov = [[(d, min(d, r / full)) for d, r in row] for row in cov]
    # alphas implied by the fixed row: colour = white + ring * (ring colour - white)
    top = rgb(OPTION_CIRCLES[0][0])
    fixed = []
    for x, c in enumerate(OPTION_ROW1):
        if c == "key":
            fixed.append((0.0, 0.0))
            continue
        q = rgb(c)
        a = sum((255 - q[k]) / (255 - top[k]) for k in range(3)) / 3
        fixed.append((max(a, cov[1][x][0]), a))
    for i, (d, r) in enumerate(fixed):
        for x, y in ((i, 1), (i, 11), (1, i), (11, i)):
            cov[y][x] = (d, r)
    return cov


def option_sheet():
    sheet = Sheet("OptionSheet", 13, 52)
    cov = disc_coverage()
    for k, (ring_top, ring_bottom, in_a, in_b) in enumerate(OPTION_CIRCLES):
        for y in range(13):
            ring = ramp(rgb(ring_top), rgb(ring_bottom), y, 1, 11)
            for x in range(13):
                disc, a_ring = cov[y][x]
                if disc < KEY_BELOW:
                    continue
                # from (3, 4) to (9, 8), the outermost pixels the ring leaves untouched
                inside = ramp(rgb(in_a), rgb(in_b), x + y, 7, 17)
                colour = blend([(1 - disc, WHITE), (a_ring, ring), (disc - a_ring, inside)])
                sheet.set(x, 13 * k + y, colour)
    for x, c in enumerate(OPTION_ROW1):
        sheet.set(x, 1, KEY if c == "key" else rgb(c))
    return sheet


# ---------------------------------------------------------------- HeaderSheet
# Three 3 x 20 item faces: left column, centre column (stretched), right column
# as the separator to the next item, darkest at mid height, and a bottom line.

HEADER_BOTTOM = "#C0DAF2"


def separator(top, mid, foot, y):
    """A right-hand column that darkens from top to mid at row 9, then lightens
    to foot at row 18, easing in so that it stays dark around the middle."""
    if y <= 9:
        return mix(top, mid, math.sin(y / 9 * math.pi / 2))
    return mix(mid, foot, 1 - math.cos((y - 9) / 9 * math.pi / 2))


def header_sheet():
    sheet = Sheet("HeaderSheet", 9, 20)
    normal = [ramp(rgb("#EAF5FE"), rgb("#D3E5F6"), y, 0, 18) for y in range(19)]
    for y in range(19):
        sheet.set(0, y, normal[y])
        sheet.set(1, y, normal[y])
        line = rgb("#7AB0D9")
        sheet.set(2, y, separator(mix(normal[0], line, 0.2), line, mix(normal[18], line, 0.2), y))

    hot_centre = [ramp(rgb("#D3EEFE"), rgb("#A8DDFC"), y, 0, 18) for y in range(19)]
    hot_left, hot_right, hot_foot = rgb("#5EC2FA"), rgb("#4BA2DB"), rgb("#73CCFB")
    for y in range(19):
        if y == 0:
            left = mix(hot_left, hot_centre[0], 0.45)
        elif y <= 16:
            left = hot_left
        else:
            left = mix(hot_left, hot_foot, (y - 16) / 2)
        right = separator(mix(hot_centre[0], hot_left, 0.45), hot_right, hot_foot, y)
        sheet.set(3, y, left)
        sheet.set(4, y, hot_centre[y])
        sheet.set(5, y, right)

    top = rgb("#97D7FB")
    pressed_centre = [ramp(rgb("#9FDCFF"), rgb("#C8F2FF"), y, 1, 18) for y in range(19)]
    p_left, p_right, p_foot = rgb("#4DB4EE"), rgb("#3B90CB"), rgb("#6CC6F6")
    for y in range(19):
        if y == 0:
            left = right = centre = top
        else:
            centre = pressed_centre[y]
            left = p_left if y <= 16 else mix(p_left, p_foot, (y - 16) / 2)
            right = separator(mix(pressed_centre[1], p_left, 0.5), p_right, p_foot, y)
        sheet.set(6, y, left)
        sheet.set(7, y, centre)
        sheet.set(8, y, right)

    for x in range(9):
        sheet.set(x, 19, rgb(HEADER_BOTTOM))
    return sheet


# ---------------------------------------------------------------- output

HEADER = """\
// The colour table of the skin's five sprite sheets, 2,146 pixels, each 0xRRGGBB,
// row by row; K is the key colour that keyed copies leave out.
//
// Generated by tools/make-sprite-data.py: change the design there and re-emit,
// then look at the result with `make sprites`.

#include "skin/SpriteData.h"

namespace mSkinner {

namespace {

constexpr uint32_t K = 0xFF00FF;
"""


def emit(sheets):
    out = [HEADER]
    for s in sheets:
        out.append(f"\n// {s.name}, {s.width} x {s.height}\n")
        out.append(f"constexpr uint32_t k{s.name}[{s.width} * {s.height}] = {{\n")
        for y, row in enumerate(s.px):
            cells = ", ".join("K" if v == KEY else f"0x{v:06X}" for v in row)
            out.append(f"    {cells},  // {y}\n")
        out.append("};\n")
    out.append("\n}  // namespace\n\n")
    out.append("const SpriteSheetData kSpriteSheets[kSpriteSheetCount] = {\n")
    for s in sheets:
        out.append(f'    {{"{s.name}", {s.width}, {s.height}, k{s.name}}},\n')
    out.append("};\n\n}  // namespace mSkinner\n")
    return "".join(out)


def main():
    root = Path(__file__).resolve().parent.parent
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "skin" / "SpriteData.cpp"
    sheets = [button_sheet(), combo_sheet(), glyph_sheet(), option_sheet(), header_sheet()]
    assert sum(s.width * s.height for s in sheets) == 2146
    target.write_text(emit(sheets))
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
