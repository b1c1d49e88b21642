#!/usr/bin/env python3
"""Writes the main menu's default content: the english image buttons (plain, "_ovr" while hovered, "_hit" while
pressed) lettered in a small pixel font, the title, the starfield backdrop and the sun's glow, four planet surfaces
with their lightmaps and the atmosphere shell, the station texture and the station model. Standard library only;
the output is committed, so run this again only to change the look. Every picture is drawn from a fixed seed."""
import math
import os
import random

import make_graphics_content as gc
import make_meshes

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# 5 x 7 capitals, one string of five "#"/"." per row.
FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    " ": ["....."] * 7,
}

BUTTONS = {
    "continue": "CONTINUE", "newgame": "NEW GAME", "quitgame": "QUIT", "quickstart": "QUICK START",
    "multiplayer": "MULTIPLAYER", "options": "OPTIONS", "loadgame": "LOAD GAME", "tutorial": "TUTORIAL",
}

# The button's face and letters in each state: plain, hovered, pressed.
BUTTON_LOOKS = {"": ((24, 48, 96), (220, 230, 255)), "_ovr": ((40, 80, 150), (255, 255, 255)),
                "_hit": ((12, 28, 60), (160, 180, 220))}


def lettered(width, height, text, scale, face, ink, border=None):
    """A panel of colour `face` with `text` centred in `ink` at `scale` pixels per font pixel."""
    rows = [[face + (255,)] * width for _ in range(height)]
    text_w = (len(text) * 6 - 1) * scale
    left, top = (width - text_w) // 2, (height - 7 * scale) // 2
    for i, ch in enumerate(text):
        for gy, line in enumerate(FONT[ch]):
            for gx, cell in enumerate(line):
                if cell != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        rows[top + gy * scale + dy][left + (i * 6 + gx) * scale + dx] = ink + (255,)
    if border:
        for x in range(width):
            rows[0][x] = rows[height - 1][x] = border + (255,)
        for y in range(height):
            rows[y][0] = rows[y][width - 1] = border + (255,)
    return rows


def out(*parts):
    path = os.path.join(ROOT, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def buttons():
    for stem, text in BUTTONS.items():
        for suffix, (face, ink) in BUTTON_LOOKS.items():
            gc.write_png(out("Images", "english", "Menu", stem + suffix + ".png"), 200, 32,
                         lettered(200, 32, text, 2, face, ink, border=(120, 150, 210)))


def starfield(size=1024):
    """As large as common screens, so the stars keep their size (a smaller image is stretched over the screen)."""
    rng = random.Random(7)
    rows = [[(2, 3, 10, 255)] * size for _ in range(size)]
    for _ in range(size * 2):
        x, y = rng.randrange(size), rng.randrange(size)
        v = rng.randrange(90, 256)
        rows[y][x] = (v, v, min(255, v + 20), 255)
    gc.write_png(out("Images", "menu", "menu_bg2.png"), size, size, rows)


def noise_picture(path, seed, palette, width=128, height=64, alpha=None):
    """A seamless map around the sphere: the noise picks a colour along the palette; alpha(v) gives transparency."""
    noise = gc.layered(seed, width)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            v = min(0.999, max(0.0, noise(x, y * width // height)))
            pos = v * (len(palette) - 1)
            i = int(pos)
            t = pos - i
            a, b = palette[i], palette[min(i + 1, len(palette) - 1)]
            rgb = tuple(gc.clamp(a[k] * (1 - t) + b[k] * t) for k in range(3))
            row.append(rgb + (alpha(v) if alpha else 255,))
        rows.append(row)
    gc.write_png(path, width, height, rows)


PLANETS = {
    "Orange": ([(120, 50, 10), (200, 110, 40), (240, 180, 90)], 101),
    "terran_01": ([(10, 40, 120), (20, 90, 160), (60, 130, 50), (160, 150, 110)], 102),
    "Cthrough": ([(60, 20, 80), (120, 60, 140), (200, 150, 220)], 103),
    "Artic": ([(170, 190, 210), (220, 235, 245), (255, 255, 255)], 104),
}
LIGHTMAPS = {"Orange": "Orange_lightmap", "terran_01": "terran_01_cities", "Cthrough": "Cthrough_lightmap",
             "Artic": "Artic_lightmap"}


def planets():
    for name, (palette, seed) in PLANETS.items():
        noise_picture(out("Images", "Planets", name + ".png"), seed, palette)
        noise_picture(out("Images", "Planets", LIGHTMAPS[name] + ".png"), seed + 50,
                      [(255, 255, 255), (200, 200, 200), (120, 120, 120)])
    noise_picture(out("Images", "Planets", "atmosphere.png"), 111, [(200, 220, 255), (255, 255, 255)],
                  alpha=lambda v: gc.clamp(40 + 150 * v))


def station_texture(size=64):
    rng = random.Random(121)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            seam = x % 16 == 0 or y % 16 == 0
            v = 90 if seam else 150 + rng.randrange(20)
            row.append((v, v, gc.clamp(v * 0.95), 255))
        rows.append(row)
    gc.write_png(out("Images", "Ships", "Spacestation.png"), size, size, rows)


def station_model():
    folder = out("Models", "Riravive", "Riravive_Station")
    big = [tuple(tuple(1.5 * c for c in p) for p in tri) for tri in make_meshes.station()]
    make_meshes.write_obj("riravive_station", big, folder=folder)


def main():
    buttons()
    gc.write_png(out("Images", "Menu", "title.png"), 360, 64,
                 lettered(360, 64, "QUORVANE", 6, (10, 14, 30), (250, 196, 60)))
    starfield()
    # The sun's billboard adds its colour: a white glow fading outwards (the path is absolute, so it lands here).
    gc.glow(out("Images", "menu", "Menu_star.png"), 64, 2)
    planets()
    station_texture()
    station_model()


if __name__ == "__main__":
    main()
