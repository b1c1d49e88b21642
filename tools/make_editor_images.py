#!/usr/bin/env python3
"""Writes the tool-bar images of the developer editors (Images/Editors/*.png): for each icon a plain button and a
pressed one (darker face, inset frame, the symbol one pixel down and right). Run from the repository root; only the
standard library."""
import math
import os
import struct
import zlib

SIZE = 24
FACE = (58, 66, 84, 255)
PRESSED_FACE = (30, 36, 50, 255)
LIGHT_EDGE = (120, 132, 156, 255)
DARK_EDGE = (18, 20, 28, 255)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives each pixel's four bytes."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


# Each symbol answers the colour at a point of the 24 x 24 square (centre 11.5, 11.5), or None where it leaves the face.
def disc(cx, cy, r, colour):
    return lambda x, y: colour if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else None


def rect(x0, y0, x1, y1, colour):
    return lambda x, y: colour if x0 <= x <= x1 and y0 <= y <= y1 else None


def ring(cx, cy, r, width, colour, gap=None):
    def at(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return None
        if gap and gap[0] <= math.degrees(math.atan2(cy - y, x - cx)) % 360 <= gap[1]:
            return None
        return colour
    return at


def triangle(points, colour):
    (ax, ay), (bx, by), (cx, cy) = points

    def side(px, py, qx, qy, x, y):
        return (qx - px) * (y - py) - (qy - py) * (x - px)

    def at(x, y):
        s = [side(ax, ay, bx, by, x, y), side(bx, by, cx, cy, x, y), side(cx, cy, ax, ay, x, y)]
        return colour if all(v >= 0 for v in s) or all(v <= 0 for v in s) else None
    return at


def layers(*symbols):
    """The last symbol that covers a point wins."""
    def at(x, y):
        found = None
        for symbol in symbols:
            c = symbol(x, y)
            if c is not None:
                found = c
        return found
    return at


WHITE = (240, 240, 240, 255)
ORANGE = (255, 170, 40, 255)
RED = (230, 60, 50, 255)
GREEN = (90, 220, 90, 255)
CYAN = (90, 200, 240, 255)
YELLOW = (250, 220, 80, 255)


def rays(cx, cy, inner, outer, count, colour):
    def at(x, y):
        d = math.hypot(x - cx, y - cy)
        if not inner <= d <= outer:
            return None
        a = math.degrees(math.atan2(y - cy, x - cx)) % (360 / count)
        return colour if a < 12 or a > 360 / count - 12 else None
    return at


SYMBOLS = {
    "ship_facing": layers(rect(10, 9, 13, 20, WHITE), triangle([(11.5, 2), (5, 10), (18, 10)], WHITE)),
    "light_white": layers(rays(11.5, 11.5, 7, 10.5, 8, WHITE), disc(11.5, 11.5, 5, WHITE)),
    "orange_light": layers(rays(11.5, 11.5, 7, 10.5, 8, ORANGE), disc(11.5, 11.5, 5, ORANGE)),
    "firing_points": layers(ring(11.5, 11.5, 7, 1.6, RED), rect(11, 2, 12, 21, RED), rect(2, 11, 21, 12, RED),
                            disc(11.5, 11.5, 2, YELLOW)),
    "impact_points": layers(rays(11.5, 11.5, 3, 10.5, 6, CYAN), disc(11.5, 11.5, 3.5, WHITE)),
    "ed_save": layers(rect(4, 4, 19, 19, CYAN), rect(7, 4, 16, 9, WHITE), rect(7, 13, 16, 19, (30, 40, 60, 255))),
    "ed_new": layers(rect(5, 3, 18, 20, WHITE), triangle([(13, 3), (18, 8), (13, 8)], (150, 150, 150, 255))),
    "ed_open": layers(rect(3, 7, 20, 19, YELLOW), rect(3, 5, 10, 7, YELLOW), rect(5, 11, 21, 19, ORANGE)),
    "ed_play": triangle([(7, 4), (7, 19), (19, 11.5)], GREEN),
    "ed_stop": rect(6, 6, 17, 17, RED),
    "ed_toggle": layers(rect(3, 8, 20, 15, (130, 130, 130, 255)), disc(15.5, 11.5, 5, GREEN)),
    "ed_reset": layers(ring(11.5, 11.5, 7, 2.2, WHITE, gap=(60, 110)),
                       triangle([(13, 1.5), (13, 9.5), (18, 5)], WHITE)),
}


def button(symbol, pressed):
    face = PRESSED_FACE if pressed else FACE
    shift = 1 if pressed else 0

    def pixel(x, y):
        if x == 0 or y == 0:
            return DARK_EDGE if pressed else LIGHT_EDGE
        if x == SIZE - 1 or y == SIZE - 1:
            return LIGHT_EDGE if pressed else DARK_EDGE
        c = symbol(x - shift, y - shift)
        return c if c is not None else face
    return png(SIZE, SIZE, pixel)


def main():
    folder = os.path.join("Images", "Editors")
    os.makedirs(folder, exist_ok=True)
    for name, symbol in sorted(SYMBOLS.items()):
        for pressed in (False, True):
            path = os.path.join(folder, name + ("_pressed" if pressed else "") + ".png")
            with open(path, "wb") as out:
                out.write(button(symbol, pressed))


if __name__ == "__main__":
    main()
