#!/usr/bin/env python3
"""Draws the window icon, src/main/orvindel-icon.png: 32 x 32, the 16 standard Windows colours and
a transparent background; and the same picture for the desktop's icon theme, under data/icons/:
PNGs of the sizes below, each pixel taken from the nearest one of the 32 x 32 picture (so the
larger ones keep its blocky look), and a scalable SVG drawn as squares. Run it once after a
change and commit the pictures it writes."""

import pathlib
import struct
import sys
import zlib

SIZE = 32
THEME_SIZES = (16, 22, 24, 48, 64, 128, 256)  # and 32: the window icon itself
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


def draw():
    grid = [["."] * SIZE for _ in range(SIZE)]

    def fill(x0, y0, x1, y1, colour):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                grid[y][x] = colour

    # The window, upper left: a raised silver frame and face, a blue title bar with its caption
    # and close box.
    wx0, wy0, wx1, wy1 = 1, 2, 22, 21
    fill(wx0, wy0, wx1, wy1, "S")
    fill(wx0, wy0, wx1 - 1, wy0, "W")
    fill(wx0, wy0, wx0, wy1 - 1, "W")
    fill(wx0, wy1, wx1, wy1, "K")
    fill(wx1, wy0, wx1, wy1, "K")
    fill(wx0 + 1, wy1 - 1, wx1 - 1, wy1 - 1, "G")
    fill(wx1 - 1, wy0 + 1, wx1 - 1, wy1 - 1, "G")
    fill(wx0 + 2, wy0 + 2, wx1 - 3, wy0 + 5, "B")
    fill(wx0 + 2, wy0 + 2, wx0 + 5, wy0 + 5, "N")  # the bar darkens towards its left end
    fill(wx0 + 4, wy0 + 3, wx0 + 10, wy0 + 4, "W")  # the caption's text
    fill(wx1 - 6, wy0 + 3, wx1 - 4, wy0 + 4, "S")  # the close box

    # The folder in front, lower right: a tab, the back wall, the front flap, outlined in black
    # with olive shading on its lower and right edges.
    fx0, fy0, fx1, fy1 = 10, 14, 30, 29
    fill(fx0 + 1, fy0 - 2, fx0 + 7, fy0 - 2, "K")
    fill(fx0, fy0 - 1, fx0 + 8, fy0 - 1, "K")
    fill(fx0 + 1, fy0 - 1, fx0 + 7, fy0 - 1, "Y")
    fill(fx0, fy0, fx1, fy1, "K")
    fill(fx0 + 1, fy0 + 1, fx1 - 1, fy1 - 1, "Y")
    fill(fx0 + 1, fy0 + 3, fx1 - 1, fy0 + 3, "O")  # the front flap's upper edge
    fill(fx0 + 1, fy0 + 4, fx1 - 2, fy0 + 4, "W")  # light on the flap
    fill(fx0 + 1, fy1 - 1, fx1 - 1, fy1 - 1, "O")
    fill(fx1 - 1, fy0 + 4, fx1 - 1, fy1 - 1, "O")
    return grid


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def resampled(grid, size):
    """Nearest neighbour: each pixel takes the colour of the source pixel under its centre."""
    return [[grid[(y * 2 + 1) * SIZE // (size * 2)][(x * 2 + 1) * SIZE // (size * 2)]
             for x in range(size)] for y in range(size)]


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


def svg(grid):
    """One square a pixel, the squares of a row that share a colour joined into one rectangle."""
    rects = []
    for y, row in enumerate(grid):
        x = 0
        while x < SIZE:
            end = x
            while end < SIZE and row[end] == row[x]:
                end += 1
            if row[x] != ".":
                colour = "#%02x%02x%02x" % PALETTE[row[x]]
                rects.append(f'  <rect x="{x}" y="{y}" width="{end - x}" height="1" fill="{colour}"/>')
            x = end
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
            f'viewBox="0 0 {SIZE} {SIZE}" shape-rendering="crispEdges">\n'
            + "\n".join(rects) + "\n</svg>\n")


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    grid = draw()
    (root / "src/main").mkdir(parents=True, exist_ok=True)
    (root / "src/main/orvindel-icon.png").write_bytes(png(grid))
    theme = root / "data/icons/hicolor"
    for size in THEME_SIZES:
        folder = theme / f"{size}x{size}/apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{ICON_NAME}.png").write_bytes(png(resampled(grid, size)))
    folder = theme / "scalable/apps"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"{ICON_NAME}.svg").write_text(svg(grid))


if __name__ == "__main__":
    main()
