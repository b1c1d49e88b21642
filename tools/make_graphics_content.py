#!/usr/bin/env python3
"""Writes the default textures, "Materials/materials.txt" (texture paths start at the data root, the parent of
the file's folder): planets of each planet type (shaded when shaders are on; the large pictures deferred), stars,
corona, the distant-star and flag icons, comets, hulls, asteroids, shields, a locale banner, the selection ring, the
system plane, icons and overlay lines, and the empire flags, portraits and
backgrounds with their three lists in "Game Data/", and the designer's part icons and research badges
(design_icons_content.py). Standard library only (our own PNG writer); the output is
committed, so run this again only to change the look. Every picture is drawn from a fixed seed."""
import math
import os
import random
import struct
import zlib

import design_icons_content
import far_look_content
import interface_icons

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "Materials")


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 8 bits each."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(v)))


def value_noise(seed, size, cells):
    """Smooth noise in [0, 1] over a size x size grid, tiling horizontally."""
    rng = random.Random(seed)
    grid = [[rng.random() for _ in range(cells + 1)] for _ in range(cells + 1)]
    for row in grid:
        row[cells] = row[0]

    def at(x, y):
        fx, fy = x / size * cells, y / size * cells
        ix, iy = int(fx), int(fy)
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        a = grid[iy][ix] * (1 - tx) + grid[iy][ix + 1] * tx
        b = grid[iy + 1][ix] * (1 - tx) + grid[iy + 1][ix + 1] * tx
        return a * (1 - ty) + b * ty
    return at


def layered(seed, size):
    octaves = [value_noise(seed + i, size, 4 << i) for i in range(3)]
    return lambda x, y: sum(o(x, y) / (2 ** i) for i, o in enumerate(octaves)) / 1.75


def surface(name, seed, palette, size=64):
    """A planet or star surface: the noise picks a colour along the palette. Answers the rows written."""
    noise = layered(seed, size)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            v = min(0.999, max(0.0, noise(x, y)))
            pos = v * (len(palette) - 1)
            i = int(pos)
            t = pos - i
            a, b = palette[i], palette[min(i + 1, len(palette) - 1)]
            row.append(tuple(clamp(a[k] * (1 - t) + b[k] * t) for k in range(3)) + (255,))
        rows.append(row)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)
    return rows


def bands(name, seed, palette, size=64):
    """A gas giant: bands along the latitude, wobbled by noise."""
    noise = value_noise(seed, size, 8)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            v = (math.sin(y * 0.45 + noise(x, y) * 3.0) + 1) / 2
            a, b = palette[0], palette[1]
            row.append(tuple(clamp(a[k] * (1 - v) + b[k] * v) for k in range(3)) + (255,))
        rows.append(row)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)
    return rows


def colonised(name, rows, seed):
    """A settled surface: the planet's own picture under a lattice of bright, warm city blocks and the roads
    between them, so a colony shows from orbit."""
    rng = random.Random(seed)
    size = len(rows)
    out = [list(row) for row in rows]
    for by in range(0, size, 8):
        for bx in range(0, size, 8):
            if rng.random() < 0.45:
                continue
            for y in range(by + 2, by + 6):
                for x in range(bx + 2, bx + 6):
                    out[y][x] = (255, 214, 120, 255)
            for x in range(bx, bx + 8):
                r, g, b, a = out[by][x]
                out[by][x] = (clamp(r * 0.5 + 110), clamp(g * 0.5 + 100), clamp(b * 0.5 + 70), a)
    write_png(os.path.join(OUT, "textures", name), size, size, out)


def ring_bands(name, seed, colour, size=64):
    """A planet ring's strip, inner edge on the left: bands of dust and gaps, their opacity in the alpha channel."""
    rng = random.Random(seed)
    density = [rng.uniform(0.25, 1.0) if rng.random() > 0.15 else 0.0 for _ in range(size // 4)]
    row = []
    for x in range(size):
        edge = min(x, size - 1 - x) / 6.0
        a = clamp(255 * density[x // 4] * min(1.0, edge))
        shade = 0.75 + 0.25 * density[x // 4]
        row.append(tuple(clamp(c * shade) for c in colour) + (a,))
    write_png(os.path.join(OUT, "textures", name), size, 4, [row] * 4)


def glow(name, size, falloff, core=0.0):
    """A white radial glow whose alpha fades outward (tinted by the billboard's colour)."""
    rows = []
    c = (size - 1) / 2
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x - c, y - c) / c
            a = 0 if d >= 1 else (1 - d) ** falloff
            if d < core:
                a = 1
            v = clamp(255 * a)
            row.append((v, v, v, v))
        rows.append(row)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)


def band(name, size=32):
    """A white band across the texture's height, bright in the middle and clear at both edges: beams run along u."""
    rows = []
    for y in range(size):
        d = abs(2 * y / (size - 1) - 1)
        v = clamp(255 * (1 - d) ** 1.5)
        rows.append([(v, v, v, v)] * size)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)


# Shots, sparks and engine glows: additive, tinted by the effector's or the source's colour.
EFFECT_MATERIALS = """
// Weapon fire, engines and the galaxy view's helper lines: additive glows tinted by their vertex colours.
Material: beam
RenderMode: Add
Texture: Materials/textures/beam.png
FlagOff: Lighting
FlagOff: ZWrite

Material: bullet
RenderMode: Add
Texture: Materials/textures/beam.png
FlagOff: Lighting
FlagOff: ZWrite

Material: engine_glow
RenderMode: Add
Texture: Materials/textures/beam.png
FlagOff: Lighting
FlagOff: ZWrite

Material: spark
RenderMode: Add
Texture: Materials/textures/spark.png
FlagOff: Lighting
FlagOff: ZWrite
"""


def effect_textures():
    band("beam.png")
    glow("spark.png", 16, 1.2, core=0.1)


def panels(name, seed, base, size=64):
    """Hull plating: grey panels with darker seams."""
    rng = random.Random(seed)
    shades = [[rng.uniform(0.8, 1.1) for _ in range(8)] for _ in range(8)]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            s = shades[y * 8 // size][x * 8 // size]
            if x % 8 == 0 or y % 8 == 0:
                s *= 0.6
            row.append(tuple(clamp(base[k] * s) for k in range(3)) + (255,))
        rows.append(row)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)


def flag_icon(name, size=32):
    """A plain pennant: white so the owner's colour tints it."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = 4 <= x <= 6 or (7 <= x < 28 and 4 <= y < 16 - (x - 7) * 12 // 42)
            row.append((255, 255, 255, 255) if inside and y < 28 else (0, 0, 0, 0))
        rows.append(row)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)


def select_ring(name, size=64):
    """Corner brackets of a square, white so the owner's colour tints it; clear inside."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            corner = min(x, size - 1 - x) < size // 4 and min(y, size - 1 - y) < size // 4
            row.append((255, 255, 255, 255) if edge < 3 and corner else (0, 0, 0, 0))
        rows.append(row)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)


def plane_disc(name, size=64):
    """Clear inside, a soft rim at the edge, so the plane reads as the system's boundary."""
    rows = []
    c = (size - 1) / 2
    for y in range(size):
        row = []
        for x in range(size):
            r = math.hypot(x - c, y - c) / c
            a = 0 if r > 1 or r < 0.85 else clamp(110 * (r - 0.85) / 0.15)
            row.append((255, 255, 255, a))
        rows.append(row)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)


def range_ring(name, size=128):
    """A thin circle touching the picture's edges."""
    rows = []
    c = (size - 1) / 2
    for y in range(size):
        row = []
        for x in range(size):
            d = abs(math.hypot(x - c, y - c) - (c - 2))
            g = clamp(255 * max(0.0, 1 - d / 1.5))
            row.append((g, g, g, 255))
        rows.append(row)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)


ICON_ROWS = ["empty", "scout", "army"]          # ships of the leading empire: none, some, 50 or more
ICON_COLUMNS = ["Empty", "Fringe", "Colony", "Sector"]  # its planets: none, one, several, all


def system_icon(row, column, size=32):
    """A ring, dotted for each planet held (filled when all are); chevrons above for the ships."""
    rows = []
    c = (size - 1) / 2
    dots = [(0.5, 0.78), (0.3, 0.62), (0.7, 0.62)][:[0, 1, 3, 0][column]]
    for y in range(size):
        out = []
        for x in range(size):
            u, v = x / (size - 1), y / (size - 1)
            r = math.hypot(x - c, y - c) / c
            lit = abs(r - 0.62) < 0.08 or (column == 3 and r < 0.62)
            lit = lit or any(math.hypot(u - du, v - dv) < 0.07 for du, dv in dots)
            for k in range(row if row < 2 else 3):
                top = 0.06 + 0.1 * k
                lit = lit or (abs(v - top - abs(u - 0.5) * 0.5) < 0.035 and abs(u - 0.5) < 0.2)
            out.append((255, 255, 255, 255) if lit else (0, 0, 0, 0))
        rows.append(out)
    write_png(os.path.join(OUT, "textures", "system_%s%s.png" % (ICON_ROWS[row], ICON_COLUMNS[column])),
              size, size, rows)


SYSTEM_ICON = """Material: {name}
RenderMode: Alpha
Texture: Materials/textures/system_{name}.png
FlagOff: Lighting
FlagOff: ZWrite
"""


def system_icons():
    names = []
    for row in range(len(ICON_ROWS)):
        for column in range(len(ICON_COLUMNS)):
            system_icon(row, column)
            names.append(ICON_ROWS[row] + ICON_COLUMNS[column])
    return "\n".join(SYSTEM_ICON.format(name=n) for n in names)


PLANETS = {
    # type name: (palette from deep to high, seed)
    "barren": ([(70, 66, 60), (120, 112, 100), (170, 160, 145)], 11),
    "temperate": ([(20, 50, 140), (30, 90, 170), (40, 130, 60), (90, 150, 70), (230, 230, 230)], 12),
    "volcanic": ([(30, 10, 5), (90, 30, 10), (200, 70, 20), (250, 170, 40)], 13),
    "ring_station": ([(90, 95, 105), (140, 145, 155), (190, 195, 205)], 15),
}

MATERIALS = """// The default materials: made by tools/make_graphics_content.py, which writes this file and its textures.

// Planets: one material per planet type for its far and empty looks, and a settled one with city lights.
{planets}
// Stars: the surface glows in the star's colour; the corona and the distant icon are tinted billboards.
// Lit, so that the emissive colour the star gives them shows; the light at the star's centre never reaches them.
Material: star_static
RenderMode: Solid
Texture: Materials/textures/star.png

// Near stars boil when shaders are on.
Material: star_animated
#if shaders
RenderMode: StarSurface
#else
RenderMode: Solid
#end
Texture: Materials/textures/star.png

Material: corona
RenderMode: Add
Texture: Materials/textures/corona.png
FlagOff: Lighting
FlagOff: ZWrite

Material: distantStar
RenderMode: Add
Texture: Materials/textures/distant_star.png
FlagOff: Lighting
FlagOff: ZWrite

Material: flagIcon
RenderMode: Alpha
Texture: Materials/textures/flag_icon.png
FlagOff: Lighting

// Moons and planet rings, each a numbered run of variants; a built ring of hull plating.
{moons}
{rings}
Material: space_ring
RenderMode: Solid
Texture: Materials/textures/space_ring.png
Ambient: FFFFFFFF
FlagOff: BackfaceCulling

// Comets and their tails.
Material: comet
RenderMode: Solid
Texture: Materials/textures/comet.png

Material: comet_tail
RenderMode: Add
Texture: Materials/textures/distant_star.png
FlagOff: Lighting
FlagOff: ZWrite

Material: comet_sun_tail
RenderMode: Add
Texture: Materials/textures/distant_star.png
FlagOff: Lighting
FlagOff: ZWrite

// Hulls and rocks.
Material: hull
RenderMode: Solid
Texture: Materials/textures/hull.png
Ambient: FFFFFFFF
Specular: FF606060
Shininess: 20

Material: station_hull
RenderMode: Solid
Texture: Materials/textures/station_hull.png
Ambient: FFFFFFFF

Material: asteroid
RenderMode: Solid
Texture: Materials/textures/asteroid.png

// A shield bubble, as strong as its object's "Shields" state; a plain additive glow without shaders.
Material: shields
#if shaders
RenderMode: Shields
#else
RenderMode: Add
#end
Texture: Materials/textures/shield_pattern.png
FlagOff: Lighting
FlagOff: ZWrite

// A picture with words on it comes in the player's language, English when there is none.
Material: locale_banner
RenderMode: Alpha
Texture: Materials/textures/<Locale>/banner.png
FlagOff: Lighting

// The ring under a selected object, tinted by its owner's colour through the vertex colours.
Material: selectRing
RenderMode: Alpha
Texture: Materials/textures/select_ring.png
FlagOff: Lighting
FlagOff: ZWrite

// The disc under a solar system: the plane shader draws its colour and the empires' arcs; without shaders only a
// faint rim marks the system's edge, leaving the star and what lies in the system untinted.
Material: planeDisc
#if shaders
RenderMode: PlaneDisc
#else
RenderMode: Alpha
#end
Texture: Materials/textures/plane_disc.png
FlagOff: Lighting
FlagOff: ZWrite
FlagOff: BackfaceCulling

// The reach ring shown while Alt is held, tinted by its vertex colours (the helper lines use "beam").
Material: rangeRing
RenderMode: Add
Texture: Materials/textures/range_ring.png
FlagOff: Lighting
FlagOff: ZWrite

// A system's icon: its column tells how many planets the leading empire holds, its row how many ships.
{system_icons}
// The interface's skin atlas: only its texture is read (the skin file cuts it into 2-D pieces).
Material: gui_skin
RenderMode: Alpha
Texture: Images/GUI/gui_skin.png
FlagOff: Lighting

// Icons of the interface's image buttons: each row of 16-pixel tiles is one icon in its plain, pressed and lit
// states (tools/make_gui_images.py draws the sheet).
SpriteBank: gui_icons
Texture: Images/GUI/gui_icons.png
AutoTile: RowMajor,16,16

// The race window's trait panels: title bars (plain, lit, in conflict, each with its lit state) and bodies (plain,
// chosen, in conflict), one tile per row (tools/make_lobby_content.py draws them).
SpriteBank: Race_Name
Texture: Images/GUI/race_win_name.png
AutoTile: RowMajor,564,31

SpriteBank: Race_Description
Texture: Images/GUI/race_win_description.png
AutoTile: RowMajor,564,81

// The mini view's planets and stars: white pictures tinted by each item's colour (tools/make_gui_images.py).
Material: miniview_planet
RenderMode: Alpha
Texture: Images/GUI/miniview_planet.png
FlagOff: Lighting

Material: minimap_star
RenderMode: Alpha
Texture: Images/GUI/minimap_star.png
FlagOff: Lighting

// Pictures that rich text shows by material name ("#img:msg_info#").
Material: msg_info
RenderMode: Alpha
Texture: Materials/textures/msg_info.png
FlagOff: Lighting
"""

# Particles: white pictures tinted by each particle's colour; fire and sparks add light, smoke covers.
PARTICLE_MATERIALS = """
// Particles of explosions, weapon fire and hits.
Material: particle_spark
RenderMode: Add
Texture: Materials/textures/particle_spark.png
FlagOff: Lighting
FlagOff: ZWrite

Material: particle_flare
RenderMode: Add
Texture: Materials/textures/flare.png
FlagOff: Lighting
FlagOff: ZWrite

Material: particle_smoke
RenderMode: Alpha
Texture: Materials/textures/smoke.png
FlagOff: Lighting
FlagOff: ZWrite

// The particle editor's own palette (its default thrust is smoke and dust): fire adds light, smoke and dust cover.
Material: explosion
RenderMode: Add
Texture: Materials/textures/flare.png
FlagOff: Lighting
FlagOff: ZWrite

Material: smoke
RenderMode: Alpha
Texture: Materials/textures/smoke.png
FlagOff: Lighting
FlagOff: ZWrite

Material: dust
RenderMode: Alpha
Texture: Materials/textures/dust.png
FlagOff: Lighting
FlagOff: ZWrite
"""


def smoke(name, seed, size=32):
    """A soft grey puff: noise inside a round glow, alpha fading outward."""
    noise = value_noise(seed, size, 4)
    rows = []
    c = (size - 1) / 2
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x - c, y - c) / c
            n = noise(x, y)
            a = 0 if d >= 1 else (1 - d) ** 1.2 * (0.55 + 0.45 * n)
            v = clamp(200 + 55 * n)
            row.append((v, v, v, clamp(255 * a)))
        rows.append(row)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)


def particle_textures():
    glow("particle_spark.png", 16, 2.5, core=0.1)
    glow("flare.png", 32, 1.0)
    smoke("smoke.png", 71)
    smoke("dust.png", 73, size=16)


PLANET_MATERIAL = """Material: planet_{name}{suffix}
#if shaders
RenderMode: PlanetSurface
#else
RenderMode: Solid
#end
{texture}Ambient: FFFFFFFF
"""

# The larger planet pictures stream in on the texture loader's thread when deferred textures are on.
LARGE_PLANETS = {"temperate"}

# Moons: grey and brown rock; rings: ice and dust.
MOONS = [[(60, 60, 62), (120, 118, 115), (170, 168, 165)], [(70, 55, 45), (130, 105, 85), (175, 150, 120)],
         [(90, 95, 105), (150, 155, 165), (215, 220, 230)]]
RING_COLOURS = [(220, 210, 190), (170, 150, 125)]


# Planet types whose settled surface shows the city lattice.
COLONY_PLANETS = ["barren", "gas_giant", "temperate", "volcanic"]


def planet_material(name, suffix=""):
    if suffix:
        texture = "Texture: Materials/textures/planet_%s%s.png\n" % (name, suffix)
    elif name in LARGE_PLANETS:
        texture = "Defer: High\nTexture: Materials/textures/planet_%s_large.png\n" % name
    else:
        texture = "Texture: Materials/textures/planet_%s.png\n" % name
    return PLANET_MATERIAL.format(name=name, suffix=suffix, texture=texture)


def moon_materials():
    return "\n".join("Material: moon_%d\nRenderMode: Solid\nTexture: Materials/textures/moon_%d.png\n"
                     "Ambient: FFFFFFFF\n" % (i + 1, i + 1) for i in range(len(MOONS)))


def ring_materials():
    """Seen from above and below, drawn over what lies behind them where their bands are thin."""
    return "\n".join("Material: planet_ring_tex%d\nRenderMode: Alpha\nTexture: Materials/textures/planet_ring_%d.png\n"
                     "Ambient: FFFFFFFF\nFlagOff: BackfaceCulling\nFlagOff: ZWrite\n" % (i, i)
                     for i in range(len(RING_COLOURS)))


def banner(name, size=(64, 16)):
    """A plain banner with a row of dark marks standing for its words."""
    w, h = size
    rows = [[(30, 30, 30, 255) if 4 <= y < h - 4 and (x // 6) % 2 == 0 and 4 <= x < w - 4 else (200, 190, 150, 255)
             for x in range(w)] for y in range(h)]
    write_png(os.path.join(OUT, "textures", name), w, h, rows)


EMPIRES = os.path.join(OUT, "empires")
GAME_DATA = os.path.join(ROOT, "Game Data")


def flag(index, size=32):
    """Eight heraldic patterns in white and grey, so the empire's colour tints them."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = x / (size - 1), y / (size - 1)
            light = [
                (y * 3) // size != 1,                           # a band across
                (x * 3) // size != 1,                           # a band down
                abs(u - 0.5) < 0.12 or abs(v - 0.5) < 0.12,     # a cross
                u > v,                                          # split on the diagonal
                (u - 0.5) ** 2 + (v - 0.5) ** 2 < 0.09,         # a disc
                ((x // 8) + (y // 8)) % 2 == 0,                 # a chequer
                abs(u - 0.5) + abs(v - 0.5) < 0.4,              # a lozenge
                (y // 4) % 2 == 0,                              # stripes
            ][index]
            g = 255 if light else 110
            row.append((g, g, g, 255))
        rows.append(row)
    write_png(os.path.join(EMPIRES, "flag_%d.png" % (index + 1)), size, size, rows)


def portrait(index, size=32):
    """A head and shoulders in silhouette against a plain field, six head shapes."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = x / (size - 1) - 0.5, y / (size - 1)
            wide = [0.16, 0.2, 0.13, 0.18, 0.22, 0.15][index]
            tall = [0.2, 0.17, 0.24, 0.2, 0.15, 0.22][index]
            head = (u / wide) ** 2 + ((v - 0.38) / tall) ** 2 < 1
            shoulders = v > 0.7 and abs(u) < 0.42 - (1 - v) * 0.6
            crest = (index == 3 and abs(u) < 0.03 and 0.1 < v < 0.2) or \
                (index == 5 and abs(abs(u) - 0.1) < 0.03 and 0.08 < v < 0.2)
            inside = head or shoulders or crest
            row.append((40, 40, 48, 255) if inside else (150 + 20 * index, 160, 175, 255))
        rows.append(row)
    write_png(os.path.join(EMPIRES, "portrait_%d.png" % (index + 1)), size, size, rows)


def pool_colours():
    """The colours after the first line of Game Data/EmpireColors.txt, in file order, as (r, g, b)."""
    colours = []
    with open(os.path.join(GAME_DATA, "EmpireColors.txt"), encoding="utf-8") as f:
        for line in f:
            parts = line.split("//")[0].split()
            if len(parts) == 4:
                colours.append(tuple(int(p, 16) for p in parts[1:]))
    return colours[1:]


def background(index, colour, size=32):
    """The empire's colour, dark at the top and full at the foot."""
    rows = []
    for y in range(size):
        s = 0.25 + 0.75 * y / (size - 1)
        rows.append([tuple(clamp(c * s) for c in colour) + (255,)] * size)
    write_png(os.path.join(EMPIRES, "background_%02d.png" % (index + 1)), size, size, rows)


def write_list(file_name, what, lines):
    with open(os.path.join(GAME_DATA, file_name), "w", newline="\n") as f:
        f.write("// The empire %s: one \"name: image path\" per line, made by tools/make_graphics_content.py.\n"
                % what)
        f.write("".join(line + "\n" for line in lines))


FLAG_NAMES = ["Banded", "Paled", "Crossed", "Parted", "Roundel", "Chequy", "Lozenge", "Barry"]
PORTRAIT_NAMES = ["Envoy", "Marshal", "Sage", "Warden", "Elder", "Herald"]


def empire_images():
    os.makedirs(EMPIRES, exist_ok=True)
    for i in range(len(FLAG_NAMES)):
        flag(i)
    for i in range(len(PORTRAIT_NAMES)):
        portrait(i)
    colours = pool_colours()
    for i, colour in enumerate(colours):
        background(i, colour)
    write_list("EmpireFlags.txt", "flags",
               ["%s: Materials/empires/flag_%d.png" % (n, i + 1) for i, n in enumerate(FLAG_NAMES)])
    write_list("EmpirePortraits.txt", "portraits",
               ["%s: Materials/empires/portrait_%d.png" % (n, i + 1) for i, n in enumerate(PORTRAIT_NAMES)])
    # The i-th line takes the i-th pool colour as its key: one background per colour, in the colours' order.
    write_list("EmpireBackgrounds.txt", "backgrounds, one per colour of EmpireColors.txt after its first line",
               ["Field %02d: Materials/empires/background_%02d.png" % (i + 1, i + 1) for i in range(len(colours))])


def info_icon(name, size=12):
    """A blue disc with a white 'i', for notes in rich text."""
    rows = []
    c = (size - 1) / 2
    for y in range(size):
        row = []
        for x in range(size):
            inside = (x - c) ** 2 + (y - c) ** 2 <= (size / 2) ** 2
            stem = abs(x - c) < 1 and (y == 2 or 4 <= y <= size - 3)
            row.append((255, 255, 255, 255) if inside and stem else (40, 110, 220, 255) if inside else (0, 0, 0, 0))
        rows.append(row)
    write_png(os.path.join(OUT, "textures", name), size, size, rows)


def main():
    os.makedirs(os.path.join(OUT, "textures"), exist_ok=True)
    surfaces = {}
    for name, (palette, seed) in PLANETS.items():
        surfaces[name] = surface("planet_%s.png" % name, seed, palette)
    surfaces["gas_giant"] = bands("planet_gas_giant.png", 14, [(200, 140, 80), (240, 210, 160)])
    for i, name in enumerate(COLONY_PLANETS):
        colonised("planet_%s_colony.png" % name, surfaces[name], 70 + i)
    for i, palette in enumerate(MOONS):
        surface("moon_%d.png" % (i + 1), 81 + i, palette, size=32)
    for i, colour in enumerate(RING_COLOURS):
        ring_bands("planet_ring_%d.png" % i, 91 + i, colour)
    panels("space_ring.png", 95, (185, 185, 175), size=32)
    surface("star.png", 21, [(255, 210, 150), (255, 245, 220), (255, 255, 255)])
    glow("corona.png", 64, 0.6)
    glow("distant_star.png", 16, 1.5, core=0.2)
    flag_icon("flag_icon.png")
    surface("comet.png", 31, [(150, 170, 190), (220, 230, 240)], size=32)
    panels("hull.png", 41, (170, 175, 185))
    panels("station_hull.png", 42, (150, 150, 130))
    surface("asteroid.png", 51, [(60, 55, 50), (110, 100, 90)], size=32)
    select_ring("select_ring.png")
    plane_disc("plane_disc.png")
    range_ring("range_ring.png")
    info_icon("msg_info.png")
    surface("shield_pattern.png", 61, [(0, 0, 0), (255, 255, 255)], size=32)
    for name in LARGE_PLANETS:
        palette, seed = PLANETS[name]
        surface("planet_%s_large.png" % name, seed, palette, size=256)
    os.makedirs(os.path.join(OUT, "textures", "english"), exist_ok=True)
    banner(os.path.join("english", "banner.png"))
    empire_images()
    effect_textures()
    particle_textures()
    names = list(PLANETS) + ["gas_giant"]
    planets = "\n".join(planet_material(n) for n in sorted(names))
    planets += "\n" + "\n".join(planet_material(n, "_colony") for n in COLONY_PLANETS)
    far_look = far_look_content.far_look(write_png, os.path.join(OUT, "textures"), ROOT)
    far_look_content.ship_sets(write_png, ROOT)
    far_look += interface_icons.interface_icons(write_png, os.path.join(OUT, "textures"))
    far_look += design_icons_content.write_icons(write_png, ROOT)
    with open(os.path.join(OUT, "materials.txt"), "w", newline="\n") as f:
        f.write(MATERIALS.format(planets=planets, moons=moon_materials(), rings=ring_materials(),
                                 system_icons=system_icons()) + EFFECT_MATERIALS + PARTICLE_MATERIALS + far_look)


if __name__ == "__main__":
    main()
