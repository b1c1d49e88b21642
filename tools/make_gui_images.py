#!/usr/bin/env python3
"""Writes the GUI images of the default content: the nine pieces from which window backgrounds are drawn
(Images/GUI/winbg_*.png). Run from the repository root; only the standard library."""
import os
import struct
import zlib

BORDER = 8          # corner size and edge thickness
EDGE_LENGTH = 16    # edges are stretched along the window's side
PANEL = (24, 31, 44, 235)
RIM = (92, 122, 160, 255)
GLOW = (52, 70, 96, 245)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives each pixel's four bytes."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def shade(depth):
    """The colour at `depth` pixels in from the window's outer edge: a rim, a glow, then the panel."""
    if depth < 1:
        return RIM
    if depth < 3:
        return GLOW
    return PANEL


def corner(flip_x, flip_y):
    def pixel(x, y):
        dx = BORDER - 1 - x if flip_x else x
        dy = BORDER - 1 - y if flip_y else y
        # Rounded: the distance from the corner's inner point decides the depth.
        r = ((BORDER - dx - 0.5) ** 2 + (BORDER - dy - 0.5) ** 2) ** 0.5
        if r > BORDER:
            return (0, 0, 0, 0)
        return shade(BORDER - r)
    return png(BORDER, BORDER, pixel)


def edge(horizontal, flip):
    width, height = (EDGE_LENGTH, BORDER) if horizontal else (BORDER, EDGE_LENGTH)

    def pixel(x, y):
        depth = y if horizontal else x
        if flip:
            depth = BORDER - 1 - depth
        return shade(depth)
    return png(width, height, pixel)


PIECES = {
    "winbg_tl": corner(False, False),
    "winbg_tr": corner(True, False),
    "winbg_bl": corner(False, True),
    "winbg_br": corner(True, True),
    "winbg_top": edge(True, False),
    "winbg_bottom": edge(True, True),
    "winbg_left": edge(False, False),
    "winbg_right": edge(False, True),
    "winbg_center": png(4, 4, lambda x, y: PANEL),
}

os.makedirs("Images/GUI", exist_ok=True)
for name, data in PIECES.items():
    with open(f"Images/GUI/{name}.png", "wb") as out:
        out.write(data)
