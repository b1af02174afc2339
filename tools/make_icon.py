#!/usr/bin/env python3
"""Draws the window icon, src/main/orvindel-icon.png: 32 x 32, the 16 standard Windows colours and
a transparent background; and the same picture for the desktop's icon theme, under data/icons/.

The small sizes (16, 22, 24) and 48 are drawn for their own grid, each outline whole and every
stroke of one width (one pixel, two at 48), since a reduction of the 32 x 32 picture breaks its
one-pixel lines and one by one and a half doubles every other one. 64, 128 and 256 are the
32 x 32 picture at two, four and eight times, each pixel a square. The scalable SVG draws the
picture as shapes. Run it once after a change and commit the pictures it writes."""

import pathlib
import struct
import sys
import zlib

ICON_NAME = "invalid.orvindel.Orvindel"  # the application id; the desktop entry's Icon=

# The 16 standard colours, by the letter the drawing below uses for each; "." is transparent.
PALETTE = {
    "K": (0x00, 0x00, 0x00),  # black
    "M": (0x80, 0x00, 0x00),  # maroon
    "g": (0x00, 0x80, 0x00),  # green
    "O": (0x80, 0x80, 0x00),  # olive
    "N": (0x00, 0x00, 0x80),  # navy
    "P": (0x80, 0x00, 0x80),  # purple
    "T": (0x00, 0x80, 0x80),  # teal
    "S": (0xC0, 0xC0, 0xC0),  # silver
    "G": (0x80, 0x80, 0x80),  # gray
    "R": (0xFF, 0x00, 0x00),  # red
    "L": (0x00, 0xFF, 0x00),  # lime
    "Y": (0xFF, 0xFF, 0x00),  # yellow
    "B": (0x00, 0x00, 0xFF),  # blue
    "F": (0xFF, 0x00, 0xFF),  # fuchsia
    "A": (0x00, 0xFF, 0xFF),  # aqua
    "W": (0xFF, 0xFF, 0xFF),  # white
}

# Each size's drawing, in pixels (rectangles as inclusive corners x0, y0, x1, y1):
#   stroke   the width of every line
#   window   the silver window, raised: light top and left edges, black bottom and right ones,
#            and with shadow a gray line inside the black ones
#   bar      its title bar, navy up to navy_x, with the caption's text and the close box on it
#   folder   the folder's body; its tab, tab wide, stands on top of its left end; the front
#            flap's olive edge lies flap pixels below the body's top edge
LAYOUTS = {
    16: dict(stroke=1, window=(0, 1, 11, 10), shadow=False, bar=(1, 2, 10, 4), navy_x=2,
             caption=(3, 3, 6, 3), close=(8, 3, 9, 3), folder=(5, 8, 15, 15), tab=5, flap=2),
    22: dict(stroke=1, window=(0, 1, 15, 14), shadow=True, bar=(2, 3, 12, 5), navy_x=4,
             caption=(5, 4, 9, 4), close=(10, 4, 11, 4), folder=(7, 10, 21, 21), tab=7, flap=3),
    24: dict(stroke=1, window=(1, 1, 17, 16), shadow=True, bar=(3, 3, 14, 5), navy_x=5,
             caption=(5, 4, 10, 4), close=(12, 4, 13, 4), folder=(7, 11, 22, 22), tab=7, flap=3),
    32: dict(stroke=1, window=(1, 2, 22, 21), shadow=True, bar=(3, 4, 19, 7), navy_x=6,
             caption=(5, 5, 11, 6), close=(16, 5, 18, 6), folder=(10, 14, 30, 29), tab=9, flap=3),
    48: dict(stroke=2, window=(2, 3, 33, 32), shadow=True, bar=(6, 7, 27, 12), navy_x=11,
             caption=(9, 9, 19, 10), close=(22, 9, 25, 10), folder=(15, 21, 45, 44), tab=14,
             flap=5),
}
SCALED_SIZES = (64, 128, 256)  # the 32 x 32 picture, each pixel a square


def draw(size):
    layout = LAYOUTS[size]
    s = layout["stroke"]
    grid = [["."] * size for _ in range(size)]

    def fill(x0, y0, x1, y1, colour):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                grid[y][x] = colour

    # The window, upper left.
    wx0, wy0, wx1, wy1 = layout["window"]
    fill(wx0, wy0, wx1, wy1, "S")
    fill(wx0, wy0, wx1 - s, wy0 + s - 1, "W")
    fill(wx0, wy0, wx0 + s - 1, wy1 - s, "W")
    fill(wx0, wy1 - s + 1, wx1, wy1, "K")
    fill(wx1 - s + 1, wy0, wx1, wy1, "K")
    if layout["shadow"]:
        fill(wx0 + s, wy1 - 2 * s + 1, wx1 - s, wy1 - s, "G")
        fill(wx1 - 2 * s + 1, wy0 + s, wx1 - s, wy1 - s, "G")
    bx0, by0, bx1, by1 = layout["bar"]
    fill(bx0, by0, bx1, by1, "B")
    fill(bx0, by0, layout["navy_x"], by1, "N")  # the bar darkens towards its left end
    fill(*layout["caption"], "W")
    fill(*layout["close"], "S")

    # The folder in front, lower right: the tab, the body outlined in black, the front flap's
    # olive edge with light below it, olive shading on the lower and right edges.
    fx0, fy0, fx1, fy1 = layout["folder"]
    tab, flap = layout["tab"], layout["flap"]
    fill(fx0 + s, fy0 - 2 * s, fx0 + tab - 1 - s, fy0 - s - 1, "K")  # its top, corners cut
    fill(fx0, fy0 - s, fx0 + tab - 1, fy0 - 1, "K")
    fill(fx0 + s, fy0 - s, fx0 + tab - 1 - s, fy0 - 1, "Y")
    fill(fx0, fy0, fx1, fy1, "K")
    fill(fx0 + s, fy0 + s, fx1 - s, fy1 - s, "Y")
    fill(fx0 + s, fy0 + flap, fx1 - s, fy0 + flap + s - 1, "O")
    fill(fx0 + s, fy0 + flap + s, fx1 - 2 * s, fy0 + flap + 2 * s - 1, "W")
    fill(fx0 + s, fy1 - 2 * s + 1, fx1 - s, fy1 - s, "O")
    fill(fx1 - 2 * s + 1, fy0 + flap + s, fx1 - s, fy1 - s, "O")
    return grid


def scaled(grid, factor):
    return [[c for c in row for _ in range(factor)] for row in grid for _ in range(factor)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(grid):
    # An indexed picture: entry 0 is the transparent background, then the 16 colours.
    letters = ["."] + list(PALETTE)
    index = {letter: i for i, letter in enumerate(letters)}
    plte = b"".join(bytes(PALETTE[letter]) for letter in letters[1:])
    plte = bytes(3) + plte
    trns = bytes([0])  # only entry 0 is transparent; the rest stay opaque
    raw = b"".join(b"\x00" + bytes(index[c] for c in row) for row in grid)
    header = struct.pack(">IIBBBBB", len(grid[0]), len(grid), 8, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte) +
            chunk(b"tRNS", trns) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg():
    """The same picture as shapes on a 32-unit canvas: lines of one unit, on half units so that
    they fall on whole pixels at 32 and its multiples, and smooth at every other size."""
    c = {letter: "#%02x%02x%02x" % rgb for letter, rgb in PALETTE.items()}
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs>
    <linearGradient id="bar" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="{c["N"]}"/>
      <stop offset="0.3" stop-color="{c["B"]}"/>
    </linearGradient>
  </defs>
  <!-- The window: a silver face, raised by its light and dark edges, and its title bar. -->
  <rect x="1" y="2" width="22" height="20" fill="{c["S"]}"/>
  <path d="M1.5 21 V2.5 H22" fill="none" stroke="{c["W"]}"/>
  <path d="M2 20.5 H21.5 V3" fill="none" stroke="{c["G"]}"/>
  <path d="M1 21.5 H22.5 V2" fill="none" stroke="{c["K"]}"/>
  <rect x="3" y="4" width="17" height="4" fill="url(#bar)"/>
  <rect x="5" y="5" width="7" height="2" rx="0.5" fill="{c["W"]}"/>
  <rect x="16" y="5" width="3" height="2" rx="0.3" fill="{c["S"]}"/>
  <!-- The folder in front: its back with the tab, then the front flap. -->
  <path d="M10.5 29.5 V12.5 L11.5 11.5 H16.5 L18.5 13.5 V14.5 H30.5 V29.5 Z"
        fill="{c["Y"]}" stroke="{c["K"]}" stroke-linejoin="round"/>
  <path d="M11 17.5 H30" stroke="{c["O"]}"/>
  <path d="M11 18.5 H29" stroke="{c["W"]}"/>
  <path d="M11 28.5 H29.5 V19" fill="none" stroke="{c["O"]}"/>
  <path d="M10.5 29.5 V14.5 H30.5 V29.5 Z" fill="none" stroke="{c["K"]}" stroke-linejoin="round"/>
</svg>
'''


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    (root / "src/main").mkdir(parents=True, exist_ok=True)
    (root / "src/main/orvindel-icon.png").write_bytes(png(draw(32)))
    theme = root / "data/icons/hicolor"
    pictures = {size: draw(size) for size in LAYOUTS if size != 32}
    pictures.update({size: scaled(draw(32), size // 32) for size in SCALED_SIZES})
    for size, grid in pictures.items():
        folder = theme / f"{size}x{size}/apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{ICON_NAME}.png").write_bytes(png(grid))
    folder = theme / "scalable/apps"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"{ICON_NAME}.svg").write_text(svg())


if __name__ == "__main__":
    main()
