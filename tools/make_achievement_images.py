#!/usr/bin/env python3
"""Writes the achievement pictures of the default content: a 32x32 badge per achievement, a coloured one for the
unlocked state and a grey one for the locked state. Run from the repository root; only the standard library."""
import struct
import zlib

SIZE = 32
BADGES = {
    "star": (250, 190, 60),
    "carrier": (90, 170, 240),
    "planet": (110, 210, 120),
    "fleet": (220, 90, 90),
    "treaty": (200, 140, 230),
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def badge(colour):
    """A filled disc with a darker rim on a transparent ground."""
    rows = []
    centre = (SIZE - 1) / 2
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            d = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5
            if d > SIZE / 2 - 1:
                row += bytes((0, 0, 0, 0))
            elif d > SIZE / 2 - 4:
                row += bytes(c // 2 for c in colour) + b"\xff"
            else:
                row += bytes(colour) + b"\xff"
        rows.append(bytes(row))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


for name, colour in BADGES.items():
    grey = sum(colour) // 3 // 2
    with open(f"Game Data/achievements/{name}.png", "wb") as out:
        out.write(badge(colour))
    with open(f"Game Data/achievements/{name}_locked.png", "wb") as out:
        out.write(badge((grey, grey, grey)))
