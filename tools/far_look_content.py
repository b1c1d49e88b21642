"""The far look of the galaxy and the ship sets' own pictures, for tools/make_graphics_content.py: the atlas of
distant icons with "Game Data/object_icons.xml" that cuts it, the fleet leader's marker, the still shield, the
atmosphere shells, and per ship set its sprite bank of interface icons (and the second set's hull texture).
Standard library only; every picture is drawn from shapes and fixed seeds."""
import math
import os

TILE = 32   # a large icon
MICRO = 16  # a micro icon

# Shapes in a unit square (u right, v down, both 0..1): True inside. White, so the owner's colour tints them.


def arrow(u, v):
    # A dart pointing up.
    half = 0.42 * v if v < 0.8 else 0.42 * 0.8 - (v - 0.8) * 1.2
    return 0.1 < v < 0.92 and abs(u - 0.5) < half


def colony(u, v):
    # A dart carrying a ring.
    ring = 0.16 < math.hypot(u - 0.5, v - 0.62) < 0.26
    return ring or (arrow(u, v) and v < 0.45)


def warship(u, v):
    # A dart with two gun bars along its flanks.
    bars = 0.2 < v < 0.85 and (0.08 < u < 0.18 or 0.82 < u < 0.92)
    return bars or arrow(u, v)


def station(u, v):
    # A square frame with a hub.
    d = max(abs(u - 0.5), abs(v - 0.5))
    return 0.3 < d < 0.44 or math.hypot(u - 0.5, v - 0.5) < 0.12


def planet(u, v):
    # A ring around a dot.
    d = math.hypot(u - 0.5, v - 0.5)
    return 0.32 < d < 0.44 or d < 0.2


ICONS = [("ship", arrow), ("colony", colony), ("warship", warship), ("station", station), ("planet", planet)]


def coverage(shape, x, y, size):
    """The part of pixel (x, y) the shape covers, from 4 x 4 samples."""
    inside = 0
    for i in range(4):
        for j in range(4):
            if shape((x + (i + 0.5) / 4) / size, (y + (j + 0.5) / 4) / size):
                inside += 1
    return inside / 16


def atlas(write_png, path):
    """Row 0: the large icons, TILE wide; row 1: the micro ones, MICRO wide, in the order of ICONS."""
    width, height = TILE * len(ICONS), TILE + MICRO
    rows = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for column, (_, shape) in enumerate(ICONS):
        for size, top, left in ((TILE, 0, column * TILE), (MICRO, TILE, column * MICRO)):
            for y in range(size):
                for x in range(size):
                    a = int(255 * coverage(shape, x, y, size))
                    rows[top + y][left + x] = (255, 255, 255, a)
    write_png(path, width, height, rows)


def rects(name):
    index = [n for n, _ in ICONS].index(name)
    large = "%d,0,%d,%d" % (index * TILE, (index + 1) * TILE, TILE)
    micro = "%d,%d,%d,%d" % (index * MICRO, TILE, (index + 1) * MICRO, TILE + MICRO)
    return large, micro


def icon_element(picture, conditions, size=0.3, micro_size=0.25):
    large, micro = rects(picture)
    lines = ["\t<icon>"] + ["\t\t%s" % c for c in conditions]
    lines.append('\t\t<texture mat="object_icons" rect="%s" size="%s"/>' % (large, size))
    lines.append('\t\t<microtexture mat="object_icons" rect="%s" size="%s"/>' % (micro, micro_size))
    lines.append("\t</icon>")
    return "\n".join(lines)


OBJECT_ICONS_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<!-- The icons far ships and planets show in place of their meshes: made by tools/make_graphics_content.py with the
     atlas "Materials/textures/object_icons.png" they cut by "rect" (pixels). The icon that meets the most
     conditions wins (the first of equals); an object none fits, and every planet, gets the last one. -->
<icons>
"""


def object_icons_xml():
    icons = [
        icon_element("colony", ['<class name="ColonyShip"/>', "<mobile/>"]),
        icon_element("warship", ["<mobile/>", '<tag has="Weapon"/>']),
        icon_element("station", ["<immobile/>"], size=0.4, micro_size=0.3),
        icon_element("ship", ["<mobile/>"]),
        icon_element("planet", ["<planet/>"], size=0.35, micro_size=0.3),
    ]
    return OBJECT_ICONS_HEAD + "\n".join(icons) + "\n</icons>\n"


def fleet_leader(write_png, path, size=32):
    """A chevron over a bar, pointing down at the leader."""
    def shape(u, v):
        chevron = abs(v - (0.25 + 0.5 * (0.5 - abs(u - 0.5)))) < 0.09 and 0.1 < u < 0.9
        return chevron or (0.12 < v < 0.22 and 0.2 < u < 0.8)
    rows = [[(255, 255, 255, int(255 * coverage(shape, x, y, size))) for x in range(size)] for y in range(size)]
    write_png(path, size, size, rows)


def still_shield(write_png, path, size=32):
    """An even haze, brighter toward the edges of the texture's wrap."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            v = int(140 + 60 * math.sin(2 * math.pi * y / size) * math.cos(2 * math.pi * x / size))
            row.append((v, v, v, 255))
        rows.append(row)
    write_png(path, size, size, rows)


ATMOSPHERES = {
    # name: tint of the haze
    "atmosphere_blue": (90, 150, 255),
    "atmosphere_amber": (255, 180, 90),
    "atmosphere_green": (120, 230, 150),
}


# The haze is dim: drawn as it is without shaders it only tints the planet below; the shader brightens its rim.
HAZE_LEVEL = 0.15


def haze(write_png, path, tint, seed, size=32):
    """Soft bands of cloud in the atmosphere's tint."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            w = 0.65 + 0.35 * math.sin(2 * math.pi * (y / size * 3 + seed * 0.37) + math.sin(2 * math.pi * x / size))
            w *= HAZE_LEVEL
            row.append(tuple(max(0, min(255, int(c * w))) for c in tint) + (255,))
        rows.append(row)
    write_png(path, size, size, rows)


MATERIALS = """
// A far object's icon, cut from the atlas by "Game Data/object_icons.xml" and tinted by its owner's colour.
Material: object_icons
RenderMode: Alpha
Texture: Materials/textures/object_icons.png
FlagOff: Lighting
FlagOff: ZWrite

// The marker above a fleet's leader, in its empire's colour.
Material: fleet_leader
RenderMode: Alpha
Texture: Materials/textures/fleet_leader.png
FlagOff: Lighting
FlagOff: ZWrite

// The shield bubble from afar: the same strength, a still pattern.
Material: shields_static
#if shaders
RenderMode: Shields
#else
RenderMode: Add
#end
Texture: Materials/textures/shield_static.png
FlagOff: Lighting
FlagOff: ZWrite

// The gas clouds of the galaxy, tinted by each cloud's colour and faded as the camera comes near.
Material: galaxy_gas
RenderMode: Add
Texture: Materials/textures/galaxy_gas.png
FlagOff: Lighting
FlagOff: ZWrite

// Atmosphere shells: a glowing rim where the light falls (a faint haze without shaders).
{atmospheres}"""

ATMOSPHERE_MATERIAL = """Material: {name}
#if shaders
RenderMode: Atmosphere
#else
RenderMode: Add
#end
Texture: Materials/textures/{name}.png
FlagOff: Lighting
FlagOff: ZWrite
"""


def gas_cloud(write_png, path, size=64):
    """A soft round cloud with lumps: white, so each cloud's colour tints it."""
    lumps = [(0.35, 0.4, 0.22), (0.62, 0.55, 0.25), (0.5, 0.3, 0.18), (0.45, 0.68, 0.2)]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = (x + 0.5) / size, (y + 0.5) / size
            density = sum(max(0.0, 1 - math.hypot(u - a, v - b) / r) ** 2 for a, b, r in lumps)
            edge = max(0.0, 1 - math.hypot(u - 0.5, v - 0.5) * 2)
            level = max(0, min(255, int(255 * min(1.0, density) * edge)))
            row.append((level, level, level, 255))
        rows.append(row)
    write_png(path, size, size, rows)


def far_look(write_png, textures, data_root):
    """Writes the pictures and "Game Data/object_icons.xml"; returns the materials' text."""
    gas_cloud(write_png, os.path.join(textures, "galaxy_gas.png"))
    atlas(write_png, os.path.join(textures, "object_icons.png"))
    fleet_leader(write_png, os.path.join(textures, "fleet_leader.png"))
    still_shield(write_png, os.path.join(textures, "shield_static.png"))
    for seed, (name, tint) in enumerate(sorted(ATMOSPHERES.items())):
        haze(write_png, os.path.join(textures, name + ".png"), tint, seed)
    with open(os.path.join(data_root, "Game Data", "object_icons.xml"), "w", newline="\n") as f:
        f.write(object_icons_xml())
    atmospheres = "\n".join(ATMOSPHERE_MATERIAL.format(name=n) for n in sorted(ATMOSPHERES))
    return MATERIALS.format(atmospheres=atmospheres)


# ---- ship sets ----

# Per set: the hull models in sprite order, each drawn as a silhouette in the set's interface icons.
SHIP_SETS = {
    "Default": ["hull_small", "hull_medium", "hull_large", "hull_huge", "station"],
    "Spindle": ["spindle_small", "spindle_medium", "spindle_large", "spindle_station"],
    "neumon": ["hull_small", "hull_medium", "hull_large", "station"],
}


def silhouette(model, index, count):
    """A side view growing with the hull's place in its set; stations are rings."""
    grow = 0.25 + 0.6 * index / max(1, count - 1)
    if "station" in model:
        return lambda u, v: 0.18 < math.hypot(u - 0.5, v - 0.5) < 0.4 or abs(v - 0.5) < 0.05
    if model.startswith("spindle"):
        return lambda u, v: abs(v - 0.5) < 0.08 + 0.18 * grow * (1 - abs(2 * u - 1)) and 0.05 < u < 0.95
    return lambda u, v: abs(v - 0.5) < 0.1 + 0.3 * grow * (1 - u) and 0.1 < u < 0.9


def sprite_sheet(write_png, path, models, tint):
    width = TILE * len(models)
    rows = [[(0, 0, 0, 0)] * width for _ in range(TILE)]
    for i, model in enumerate(models):
        shape = silhouette(model, i, len(models))
        for y in range(TILE):
            for x in range(TILE):
                a = int(255 * coverage(shape, x, y, TILE))
                rows[y][i * TILE + x] = tint + (a,)
    write_png(path, width, TILE, rows)


def spindle_hull(write_png, path, size=64):
    """Long steel plates with dark seams."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            seam = y % 16 in (0, 1) or (x + 8 * (y // 16)) % 32 in (0, 1)
            shade = 0.55 if seam else 0.85 + 0.15 * math.sin(x * 0.7 + y * 0.3)
            row.append((int(160 * shade), int(163 * shade), int(170 * shade), 255))
        rows.append(row)
    write_png(path, size, size, rows)


SET_MATERIALS_HEAD = """// The ship set "{name}": made by tools/make_graphics_content.py. Its interface icons, one {tile}-pixel tile per
// hull in the order of the set file's "Sprite" numbers. Texture paths start at "Game Data/ShipSets/".
"""

SPINDLE_HULL = """
// The set's own hulls.
Material: spindle_hull
RenderMode: Solid
Texture: Spindle/spindle_hull.png
Ambient: FFFFFFFF
Specular: FF606060
Shininess: 30
"""


def ship_sets(write_png, data_root):
    for name, models in SHIP_SETS.items():
        folder = os.path.join(data_root, "Game Data", "ShipSets", name)
        os.makedirs(folder, exist_ok=True)
        sprite_sheet(write_png, os.path.join(folder, "icons.png"), models,
                     {"Default": (200, 220, 255), "Spindle": (255, 200, 150)}.get(name, (180, 255, 200)))
        text = SET_MATERIALS_HEAD.format(name=name, tile=TILE)
        text += "SpriteBank: %s_shipset\nTexture: %s/icons.png\nAutoTile: RowMajor,%d,%d\n" % (
            name, name, TILE, TILE)
        if name == "Spindle":
            spindle_hull(write_png, os.path.join(folder, "spindle_hull.png"))
            text += SPINDLE_HULL
        with open(os.path.join(folder, "materials.txt"), "w", newline="\n") as f:
            f.write(text)
