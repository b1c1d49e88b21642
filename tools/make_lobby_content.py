#!/usr/bin/env python3
"""Writes the new-game lobby's images: the row background, remove and close buttons, the portrait frame, the
race window's trait title bars and bodies (the sprite banks "Race_Name" and "Race_Description" of
Materials/materials.txt), and an icon per ship set; writes the ship set "neumon". Run from
anywhere; only the standard library."""
import os

import make_graphics_content as gc

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GUI = os.path.join(ROOT, "Images", "GUI")
SHIP_SETS = os.path.join(ROOT, "Game Data", "ShipSets")


def image(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    gc.write_png(path, width, height, [[pixel(x, y) for x in range(width)] for y in range(height)])


def framed(width, height, face, rim, border=1):
    """A plain face inside a rim `border` pixels wide."""
    def pixel(x, y):
        edge = min(x, y, width - 1 - x, height - 1 - y)
        return rim if edge < border else face
    return pixel


def cross(size_x, size_y, ink, field):
    """Two diagonal strokes on a field."""
    def pixel(x, y):
        u, v = x / (size_x - 1), y / (size_y - 1)
        return ink if min(abs(u - v), abs(u + v - 1)) < 0.09 and 0.15 < u < 0.85 else field
    return pixel


def strips(width, height, looks):
    """Tiles one above the other, each its own (face, rim) look, with a lighter top line."""
    def pixel(x, y):
        face, rim = looks[y // height]
        row = y % height
        if row == 0:
            return tuple(min(255, c + 40) for c in face[:3]) + (255,)
        return framed(width, height, face, rim)(x, row)
    return pixel


def trait_images():
    plain, chosen, conflict = (34, 46, 64, 240), (30, 70, 60, 240), (80, 30, 34, 240)
    lit = lambda c: tuple(min(255, v + 24) for v in c[:3]) + (c[3],)
    rim = (92, 122, 160, 255)
    # Title bars in sprite order: chosen, chosen lit, conflict, conflict lit, plain, plain lit.
    bars = [(chosen, rim), (lit(chosen), rim), (conflict, rim), (lit(conflict), rim), (plain, rim), (lit(plain), rim)]
    image(os.path.join(GUI, "race_win_name.png"), 564, 31 * 6, strips(564, 31, bars))
    bodies = [((20, 26, 36, 220), (46, 58, 78, 255)), ((18, 40, 36, 220), (40, 90, 80, 255)),
              ((44, 20, 24, 220), (120, 50, 56, 255))]
    image(os.path.join(GUI, "race_win_description.png"), 564, 81 * 3, strips(564, 81, bodies))


def row_images():
    image(os.path.join(GUI, "lobby_empire.png"), 877, 38, framed(877, 38, (26, 34, 48, 255), (70, 92, 122, 255)))
    image(os.path.join(GUI, "lobby_empire_remove.png"), 32, 28, cross(32, 28, (220, 60, 50, 255), (0, 0, 0, 0)))
    image(os.path.join(GUI, "planet_closewin.png"), 16, 16, cross(16, 16, (230, 230, 240, 255), (40, 50, 70, 255)))
    # White, so the empire's colour tints it; transparent where the portrait shows through.
    image(os.path.join(GUI, "portrait_frame.png"), 254, 226,
          framed(254, 226, (0, 0, 0, 0), (255, 255, 255, 255), border=6))


def ship_icon(path, wide):
    """A hull seen from above, pointing up, on a dark field."""
    def pixel(x, y):
        u, v = (x - 31.5) / 32, y / 63
        half = wide * v if v < 0.7 else wide * 0.7 - (v - 0.7) * 0.5
        inside = 0.1 < v < 0.92 and abs(u) < half
        return (200, 210, 225, 255) if inside else (16, 20, 30, 255)
    image(path, 64, 64, pixel)


NEUMON = """// The ship set "neumon": the common hulls by class and size, with its own interface icons. "Sprite" numbers the
// icon of the models that follow it (tiles of "neumon/icons.png", drawn by tools/make_graphics_content.py).
if class == Station || class == CivStation
	Sprite = 3
	Model = station
if class == Combat || class == Carrier {
	if scale > 4
		Sprite = 2
		Model = hull_large
	if scale > 1.5
		Sprite = 1
		Model = hull_medium
	Sprite = 0
	Model = hull_small
}
if class == ColonyShip || class == Transport
	Sprite = 1
	Model = hull_medium
if class == Cargo
	Sprite = 2
	Model = hull_large
Sprite = 0
Model = hull_small
"""


def ship_sets():
    with open(os.path.join(SHIP_SETS, "neumon.txt"), "w", newline="\n") as f:
        f.write(NEUMON)
    for i, name in enumerate(sorted(n[:-4] for n in os.listdir(SHIP_SETS) if n.lower().endswith(".txt"))):
        ship_icon(os.path.join(SHIP_SETS, name, "icon.png"), 0.35 + 0.1 * (i % 3))


def main():
    trait_images()
    row_images()
    ship_sets()


if __name__ == "__main__":
    main()
