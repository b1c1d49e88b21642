#!/usr/bin/env python3
"""Writes the GUI images of the default content: the nine pieces from which window backgrounds are drawn
(Images/GUI/winbg_*.png), the icon sheet of the sprite bank "gui_icons" (Images/GUI/gui_icons.png), and the
skin atlas (Images/GUI/gui_skin.png) that "Game Data/skin.txt" cuts into
buttons, frames and separators, and the mini view's planet and star (Images/GUI/miniview_planet.png,
Images/GUI/minimap_star.png). Run from the repository root; only the standard library."""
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

# The skin atlas. Each piece is a solid face inside a rim as thick as the border skin.txt gives it, so that a piece
# drawn on screen shows its rim colour at its corners and its face colour inside (the end-to-end tests look there).
# Keep the rectangles in step with "Game Data/skin.txt".
ATLAS = 256
CLEAR = (0, 0, 0, 0)
ATLAS_PIECES = [
    # (x1, y1, x2, y2, rim width, rim colour, face colour); a strip's rim is thinner than its caps
    (0, 0, 64, 32, 6, (120, 160, 210, 255), (40, 70, 110, 255)),         # Button, normal
    (64, 0, 128, 32, 6, (150, 190, 235, 255), (52, 88, 134, 255)),       # Button, lit
    (128, 0, 192, 32, 6, (210, 170, 80, 255), (24, 44, 72, 255)),        # Button, pressed
    (192, 0, 224, 16, 2, (230, 120, 110, 255), (160, 40, 40, 255)),      # close
    (224, 0, 256, 16, 2, (150, 190, 235, 255), (60, 96, 140, 255)),      # minimize
    (192, 16, 224, 32, 2, (150, 190, 235, 255), (60, 96, 140, 255)),     # restore
    (224, 16, 256, 32, 2, (230, 170, 160, 255), (110, 30, 30, 255)),     # title button, pressed
    (0, 32, 64, 64, 6, (120, 160, 210, 255), (30, 52, 80, 255)),         # toggle, off
    (64, 32, 128, 64, 6, (210, 170, 80, 255), (70, 100, 60, 255)),       # toggle, on
    (128, 32, 192, 56, 3, (100, 130, 170, 255), (44, 58, 80, 255)),      # section button strip
    (0, 64, 64, 128, 8, (92, 122, 160, 255), CLEAR),                     # dialog frame (centre shows through)
    (64, 64, 192, 88, 3, (120, 220, 210, 255), (40, 150, 140, 255)),    # title piece strip
    (192, 64, 256, 128, 6, (70, 90, 120, 255), CLEAR),                   # window frame
    (0, 128, 64, 144, 3, (92, 122, 160, 255), (36, 48, 66, 255)),        # horizontal frame strip
    (64, 128, 128, 132, 2, (92, 122, 160, 255), (60, 80, 108, 255)),     # horizontal separator
    (128, 128, 132, 192, 2, (92, 122, 160, 255), (60, 80, 108, 255)),    # vertical separator
    (136, 128, 138, 192, 0, (0, 0, 0, 0), (60, 80, 108, 255)),           # plain vertical separator
    (0, 160, 32, 192, 4, (20, 26, 38, 255), (12, 16, 24, 235)),          # dark background
    (32, 160, 64, 192, 4, (64, 80, 106, 255), (52, 66, 90, 240)),        # light background
]


def atlas():
    pixels = [[CLEAR] * ATLAS for _ in range(ATLAS)]
    for x1, y1, x2, y2, rim, rim_colour, face in ATLAS_PIECES:
        for y in range(y1, y2):
            for x in range(x1, x2):
                depth = min(x - x1, y - y1, x2 - 1 - x, y2 - 1 - y)
                pixels[y][x] = rim_colour if depth < rim else face
    return png(ATLAS, ATLAS, lambda x, y: pixels[y][x])


PIECES["gui_skin"] = atlas()

# The sprite bank "gui_icons" (Materials/materials.txt cuts it into 16-pixel tiles, row by row): for each icon its
# plain, pressed and lit states side by side. Icon 0 is a sort arrow, icon 1 a refresh ring.
ICON = 16
ICON_STATES = [((40, 70, 110, 255), (200, 220, 245, 255)),   # plain
               ((24, 44, 72, 255), (240, 200, 110, 255)),    # pressed
               ((60, 96, 140, 255), (255, 255, 255, 255))]   # lit


def sort_arrow(x, y):
    """A downward arrow: a stem over a widening head."""
    if 6 <= x <= 9 and 3 <= y <= 7:
        return True
    return 8 <= y <= 12 and abs(x - 7.5) <= 12 - y


def refresh_ring(x, y):
    """A ring open at its top right."""
    r = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    return 3.5 <= r <= 6 and not (x >= 8 and y <= 6)


def icons():
    shapes = [sort_arrow, refresh_ring]
    width = ICON * len(ICON_STATES)

    def pixel(x, y):
        shape = shapes[y // ICON]
        background, ink = ICON_STATES[x // ICON]
        lx, ly = x % ICON, y % ICON
        if min(lx, ly, ICON - 1 - lx, ICON - 1 - ly) == 0:
            return ink
        return ink if shape(lx, ly) else background
    return png(width, ICON * len(shapes), pixel)


PIECES["gui_icons"] = icons()


def disc(size, pixel_at):
    """A white picture of a round body for the mini view, which tints it; pixel_at(distance from the centre as a
    fraction of the radius) gives the brightness and the alpha."""
    centre = (size - 1) / 2

    def pixel(x, y):
        d = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 / (size / 2)
        light, alpha = pixel_at(d)
        return (light, light, light, alpha)
    return png(size, size, pixel)


# A planet: a solid disc, lit towards its rim's upper left edge, with a soft outer pixel.
PIECES["miniview_planet"] = disc(16, lambda d: (255 - int(60 * d), 255) if d < 0.85 else
                                 ((200, 128) if d < 1.0 else (0, 0)))
# A star: a bright core fading into a glow.
PIECES["minimap_star"] = disc(32, lambda d: (255, 255) if d < 0.3 else
                              ((255, max(0, int(255 * (1.0 - (d - 0.3) / 0.7)))) if d < 1.0 else (0, 0)))

os.makedirs("Images/GUI", exist_ok=True)
for name, data in PIECES.items():
    with open(f"Images/GUI/{name}.png", "wb") as out:
        out.write(data)
