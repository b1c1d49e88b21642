"""The icons of the ship designer and the research window: one 32-pixel tile per ship part of
"Game Data/Sub Systems/ship_systems.txt" (material "part_<name>", Images/GUI/parts/) drawn from the part's tags, and
one 20-pixel badge per technology of "Game Data/Technologies/technologies.txt" (the material its "Icon:" line names,
Images/GUI/techs/). make_graphics_content.py calls write_icons with its PNG writer and puts the returned materials
into Materials/materials.txt; run on its own, this writes the pictures only. Standard library only."""
import colorsys
import math
import os
import zlib

PART_SIZE = 32
TECH_SIZE = 20
CLEAR = (0, 0, 0, 0)
TILE = (30, 40, 58, 255)
RIM = (96, 128, 170, 255)

MATERIAL = """Material: {name}
RenderMode: Alpha
Texture: {path}
FlagOff: Lighting
"""


def blocks(path, key, field):
    """The names after "key:" at the start of the file's blocks, with each block's comma-separated "field:" line."""
    found, values = [], {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + ":"):
                found.append(line.split(":", 1)[1].strip())
            elif line.startswith(field + ":") and found:
                values[found[-1]] = [t.strip() for t in line.split(":", 1)[1].split(",")]
    return found, values


def tile(size, inside):
    """A rounded tile with a rim; inside(x, y) gives the symbol's colour or None for the tile."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            corner = (min(x, size - 1 - x) < 3 and min(y, size - 1 - y) < 3 and
                      math.hypot(min(x, size - 1 - x) - 3, min(y, size - 1 - y) - 3) > 3)
            if corner:
                row.append(CLEAR)
            elif edge < 1:
                row.append(RIM)
            else:
                row.append(inside(x, y) or TILE)
        rows.append(row)
    return rows


def symbol(tags):
    """The shape of a part, by the first tag that has one: a test of a point of the 32-pixel tile."""
    c = PART_SIZE / 2
    shapes = {
        "Hull": lambda x, y: 6 <= x <= 25 and 10 <= y <= 21 and (x in (6, 7, 24, 25) or y in (10, 11, 20, 21)),
        "Engine": lambda x, y: 6 <= x <= 24 and abs(y - c) <= (x - 6) * 0.45,
        "Weapon": lambda x, y: (abs(y - c) <= 2 and 6 <= x <= 26) or math.hypot(x - 10, y - c) <= 5,
        "Armor": lambda x, y: 7 <= x <= 24 and 6 <= y <= 25 and (y - 6) % 6 < 4,
        "Cargo": lambda x, y: 8 <= x <= 23 and 9 <= y <= 23 and not (10 <= x <= 21 and 11 <= y <= 21 and y != 16),
        "ShipBay": lambda x, y: 7 <= x <= 24 and 8 <= y <= 24 and not (11 <= x <= 20 and y >= 14),
        "Colonizer": lambda x, y: math.hypot(x - c, y - 20) <= 9 and y <= 20 or (8 <= x <= 23 and 21 <= y <= 23),
        "Sensors": lambda x, y: abs(math.hypot(x - 9, y - 22) - 11) <= 1.5 or math.hypot(x - 9, y - 22) <= 4,
    }
    for tag in tags:
        if tag in shapes:
            return shapes[tag]
    return lambda x, y: math.hypot(x - c, y - c) <= 7


def hue_of(name):
    return (zlib.crc32(name.encode()) % 360) / 360.0


def rgb(hue, saturation, value):
    r, g, b = colorsys.hsv_to_rgb(hue, saturation, value)
    return (int(r * 255), int(g * 255), int(b * 255), 255)


def part_icon(name, tags):
    inside = symbol(tags)
    ink = rgb(hue_of(name), 0.45, 0.95)
    return tile(PART_SIZE, lambda x, y: ink if inside(x, y) else None)


def tech_icon(name):
    """A round badge in the technology's own colour with a lighter core."""
    c = (TECH_SIZE - 1) / 2
    outer, inner = rgb(hue_of(name), 0.7, 0.75), rgb(hue_of(name), 0.3, 1.0)

    def pixel(x, y):
        d = math.hypot(x - c, y - c)
        if d > c:
            return CLEAR
        if d > c - 1.5:
            return RIM
        return inner if d < c * 0.4 else outer
    return [[pixel(x, y) for x in range(TECH_SIZE)] for y in range(TECH_SIZE)]


def write_icons(write_png, root):
    """Writes every icon under root; returns their materials' text."""
    text = "\n// The designer's part icons and the research window's technology badges (tools/design_icons_content.py).\n"
    parts, tags = blocks(os.path.join(root, "Game Data", "Sub Systems", "ship_systems.txt"), "System", "Tags")
    os.makedirs(os.path.join(root, "Images", "GUI", "parts"), exist_ok=True)
    for name in parts:
        path = "Images/GUI/parts/%s.png" % name
        write_png(os.path.join(root, path), PART_SIZE, PART_SIZE, part_icon(name, tags.get(name, [])))
        text += MATERIAL.format(name="part_" + name, path=path)
    techs, icons = blocks(os.path.join(root, "Game Data", "Technologies", "technologies.txt"), "Technology", "Icon")
    os.makedirs(os.path.join(root, "Images", "GUI", "techs"), exist_ok=True)
    for tech in techs:
        icon = icons.get(tech, ["tech_" + tech.lower()])[0]
        path = "Images/GUI/techs/%s.png" % icon
        write_png(os.path.join(root, path), TECH_SIZE, TECH_SIZE, tech_icon(tech))
        text += MATERIAL.format(name=icon, path=path)
    return text


if __name__ == "__main__":
    import make_graphics_content
    write_icons(make_graphics_content.write_png, make_graphics_content.ROOT)
