#!/usr/bin/env python3
"""Writes the default low-poly meshes as .obj files and "Models/models.txt": ship hulls of four sizes, a station,
the asteroid "asteroid1_lodx", and the planet rings "planet_ring" (natural) and "spaceRing" (built), each with two
coarser models in its detail chain. Standard library only; the output is committed. Every mesh fits a sphere of
radius about 1 around its origin, so a ship's scale sets its size in the world; ships face +z."""
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "Models")


def planar_uv(p):
    return ((p[0] + 1) / 2, (p[2] + 1) / 2)


def write_obj(name, triangles, uv=planar_uv, folder=OUT):
    """triangles: lists of three (x, y, z) points, counter-clockwise seen from outside. Flat normals; texture
    co-ordinates from `uv` of each point, by default a planar projection, enough for a panel texture."""
    lines = ["# %s: made by tools/make_meshes.py" % name]
    for i, (a, b, c) in enumerate(triangles):
        ux, uy, uz = (b[k] - a[k] for k in range(3))
        vx, vy, vz = (c[k] - a[k] for k in range(3))
        n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
        length = math.sqrt(sum(x * x for x in n)) or 1.0
        for p in (a, b, c):
            lines.append("v %.4f %.4f %.4f" % p)
            lines.append("vt %.4f %.4f" % uv(p))
        lines.append("vn %.4f %.4f %.4f" % tuple(x / length for x in n))
        base = 3 * i
        lines.append("f %d/%d/%d %d/%d/%d %d/%d/%d" % (base + 1, base + 1, i + 1, base + 2, base + 2, i + 1,
                                                       base + 3, base + 3, i + 1))
    with open(os.path.join(folder, name + ".obj"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def hull(points):
    """A closed solid from a ring of (x, y) cross-section points swept between a nose and a tail profile.
    points: list of (z, half width, half height) stations from the nose to the tail."""
    tris = []
    sides = 6
    rings = []
    for z, w, h in points:
        ring = []
        for s in range(sides):
            angle = 2 * math.pi * s / sides
            ring.append((w * math.cos(angle), h * math.sin(angle), z))
        rings.append(ring)
    for r in range(len(rings) - 1):
        a, b = rings[r], rings[r + 1]
        for s in range(sides):
            t = (s + 1) % sides
            tris.append((a[s], b[s], b[t]))
            tris.append((a[s], b[t], a[t]))
    nose, tail = rings[0], rings[-1]
    nose_tip = (0.0, 0.0, points[0][0] + 0.15)
    tail_mid = (0.0, 0.0, points[-1][0])
    for s in range(sides):
        t = (s + 1) % sides
        tris.append((nose[t], nose[s], nose_tip))
        tris.append((tail[s], tail[t], tail_mid))
    return tris


def station():
    """A squat drum with a hub: a ring of boxes would cost more triangles for the same look from afar."""
    tris = []
    sides = 12
    for y0, y1, r0, r1 in ((-0.3, 0.3, 0.95, 0.95), (0.3, 0.6, 0.95, 0.3), (-0.6, -0.3, 0.3, 0.95)):
        for s in range(sides):
            a0, a1 = 2 * math.pi * s / sides, 2 * math.pi * (s + 1) / sides
            p = lambda r, a, y: (r * math.cos(a), y, r * math.sin(a))
            tris.append((p(r0, a0, y0), p(r1, a0, y1), p(r1, a1, y1)))
            tris.append((p(r0, a0, y0), p(r1, a1, y1), p(r0, a1, y0)))
    return tris


def asteroid():
    """A lumpy octahedron subdivided once, each vertex pushed in or out by a seeded amount."""
    rng = random.Random(7)
    faces = []
    top, bottom = (0, 1, 0), (0, -1, 0)
    ring = [(1, 0, 0), (0, 0, 1), (-1, 0, 0), (0, 0, -1)]
    for i in range(4):
        a, b = ring[i], ring[(i + 1) % 4]
        faces.append((top, b, a))
        faces.append((bottom, a, b))
    pushed = {}

    def lump(p):
        length = math.sqrt(sum(x * x for x in p))
        key = tuple(round(x / length, 4) for x in p)
        if key not in pushed:
            pushed[key] = rng.uniform(0.75, 1.0)
        return tuple(x * pushed[key] for x in key)

    tris = []
    for a, b, c in faces:
        ab, bc, ca = [tuple((p[k] + q[k]) / 2 for k in range(3)) for p, q in ((a, b), (b, c), (c, a))]
        for t in ((a, ab, ca), (ab, b, bc), (ca, bc, c), (ab, bc, ca)):
            tris.append(tuple(lump(p) for p in t))
    return tris


def annulus(inner, outer, sides, y0=0.0, y1=None):
    """A flat ring in the planet's equator plane, faces up and down so it shows from both sides; with y1 a band of
    that height, its outer wall added (a built ring)."""
    tris = []
    for s in range(sides):
        a0, a1 = 2 * math.pi * s / sides, 2 * math.pi * (s + 1) / sides
        p = lambda r, a, y: (r * math.cos(a), y, r * math.sin(a))
        i0, i1, o0, o1 = p(inner, a0, y0), p(inner, a1, y0), p(outer, a0, y0), p(outer, a1, y0)
        tris += [(i0, o1, o0), (i0, i1, o1), (i0, o0, o1), (i0, o1, i1)]
        if y1 is not None:
            top0, top1 = p(outer, a0, y1), p(outer, a1, y1)
            tris += [(o0, o1, top1), (o0, top1, top0)]
    return tris


def ring_uv(inner, outer):
    """u runs from the inner edge (0) to the outer (1): the ring texture is a strip of bands."""
    return lambda p: ((math.hypot(p[0], p[2]) - inner) / (outer - inner), 0.5)


# name: (inner, outer, band height or None, material, [(suffix, sides, LOD distance to the next)])
RINGS = {
    "planet_ring": (1.3, 2.3, None, "planet_ring_tex0", [("", 96, 0.004), ("_md", 32, 0.04), ("_lo", 12, None)]),
    "spaceRing": (1.35, 1.5, 0.06, "space_ring", [("", 64, 0.004), ("_md", 24, 0.04), ("_lo", 10, None)]),
}


def ring_models():
    """Writes each ring's meshes and answers its model blocks, coarsest first: a model named in a LOD line must be
    defined before the model that names it."""
    blocks = []
    for name, (inner, outer, height, material, levels) in RINGS.items():
        uv = ring_uv(inner, outer)
        for i in reversed(range(len(levels))):
            suffix, sides, distance = levels[i]
            write_obj(name + suffix, annulus(inner, outer, sides, 0.0, height), uv)
            block = "Model: %s%s\nFile: %s%s.obj\nMaterial: %s\n" % (name, suffix, name, suffix, material)
            if distance is not None:
                block += "LOD: %s%s, %s\n" % (name, levels[i + 1][0], distance)
            blocks.append(block)
    return "\n".join(blocks)


HULLS = {
    # name: stations (z, half width, half height) from the nose to the tail
    "hull_small": [(0.9, 0.1, 0.08), (0.2, 0.35, 0.15), (-0.8, 0.3, 0.15)],
    "hull_medium": [(0.95, 0.12, 0.1), (0.4, 0.3, 0.2), (-0.3, 0.45, 0.25), (-0.9, 0.35, 0.2)],
    "hull_large": [(0.95, 0.2, 0.15), (0.5, 0.4, 0.3), (-0.5, 0.45, 0.35), (-0.95, 0.5, 0.25)],
    "hull_huge": [(0.95, 0.3, 0.25), (0.3, 0.55, 0.4), (-0.6, 0.6, 0.45), (-0.95, 0.4, 0.3)],
}

MODELS = """// The default models: made by tools/make_meshes.py, which writes this file and its meshes.
{hulls}
Model: station
File: station.obj
Material: station_hull
Firing Point: bank, 0, 0.35, 0, 0, 1, 0, 180, 0.9, 0, 0, -0.9, 0, 0, 0, 0, 0.9, 0, 0, -0.9
Impact Point: point, 0, 0, 0, 0, 1, 0, 180
// A plume of sparks rising from the hub.
ParticleSystem:
ParticleStreamer:
Position: 0, 0.6, 0
Velocity: 0, 0.6, 0
Rate: 4
Life: 2
Size: 0.15, 0.02
Color: #ffa0d0ff, #00204060
Material: spark
EndParticleSystem

Model: asteroid1_lodx
File: asteroid1_lodx.obj
Material: asteroid

// Planet rings: each model names the next coarser one and the relative distance beyond which it is shown.
{rings}"""


# The second ship set's hulls: long needles that swell amidships, and a station of two crossed needles.
SPINDLE = os.path.join(ROOT, "Game Data", "ShipSets", "Spindle")
SPINDLE_HULLS = {
    "spindle_small": [(0.95, 0.05, 0.05), (0.1, 0.32, 0.14), (-0.95, 0.08, 0.06)],
    "spindle_medium": [(0.95, 0.05, 0.05), (0.3, 0.2, 0.14), (-0.3, 0.3, 0.18), (-0.95, 0.08, 0.08)],
    "spindle_large": [(0.95, 0.06, 0.06), (0.4, 0.3, 0.2), (-0.4, 0.42, 0.26), (-0.95, 0.12, 0.1)],
}


def spindle_station():
    """Two needles crossed at right angles: the second is the first turned a quarter about the vertical."""
    needle = hull([(0.95, 0.05, 0.05), (0.0, 0.3, 0.3), (-0.95, 0.05, 0.05)])
    turned = [tuple((p[2], p[1], -p[0]) for p in tri) for tri in needle]
    return needle + turned


def spindle_models():
    """The set's "models.txt" (its files beside it), and its meshes."""
    os.makedirs(SPINDLE, exist_ok=True)
    blocks = ["// The ship set \"Spindle\": made by tools/make_meshes.py, which writes this file and its meshes."]
    for name, stations in SPINDLE_HULLS.items():
        write_obj(name, hull(stations), folder=SPINDLE)
        blocks.append(hull_lines(name, stations).replace("Material: hull", "Material: spindle_hull", 1))
    write_obj("spindle_station", spindle_station(), folder=SPINDLE)
    blocks.append("Model: spindle_station\nFile: spindle_station.obj\nMaterial: spindle_hull\n"
                  "Firing Point: bank, 0, 0.3, 0, 0, 1, 0, 180, 0.9, 0, 0, -0.9, 0, 0, 0, 0, 0.9, 0, 0, -0.9\n"
                  "Impact Point: point, 0, 0, 0, 0, 1, 0, 180\n")
    with open(os.path.join(SPINDLE, "models.txt"), "w", newline="\n") as f:
        f.write("\n".join(blocks))


def hull_lines(name, stations):
    """A hull's model block: guns along the spine that fire any way, impact lines down both flanks, and an engine
    glow behind the tail that shows while the ship moves."""
    nose, tail = stations[0][0], stations[-1][0]
    width = max(w for _, w, _ in stations)
    return "\n".join([
        "Model: %s" % name,
        "File: %s.obj" % name,
        "Material: hull",
        "Firing Point: bank, 0, 0, %.2f, 0, 0, 1, 180, 0, 0, 0, 0, 0, %.2f" % (nose * 0.6, tail * 0.5),
        "Impact Point: line, %.2f, 0, %.2f, %.2f, 0, %.2f, 1, 0, 0, 90" % (width * 0.6, nose * 0.7, width * 0.6,
                                                                            tail * 0.7),
        "Impact Point: line, %.2f, 0, %.2f, %.2f, 0, %.2f, -1, 0, 0, 90" % (-width * 0.6, nose * 0.7, -width * 0.6,
                                                                             tail * 0.7),
        "ParticleSystem:",
        "Engine:",
        "Start: 0, 0, %.2f" % tail,
        "End: 0, 0, %.2f" % (tail - 0.7),
        "Width: %.2f" % width,
        "Color: #ff80c0ff",
        "Material: engine_glow",
        "EndParticleSystem",
        "",
    ])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, stations in HULLS.items():
        write_obj(name, hull(stations))
    write_obj("station", station())
    write_obj("asteroid1_lodx", asteroid())
    hulls = "\n".join(hull_lines(n, stations) for n, stations in HULLS.items())
    with open(os.path.join(OUT, "models.txt"), "w", newline="\n") as f:
        f.write(MODELS.format(hulls=hulls, rings=ring_models()))
    spindle_models()


if __name__ == "__main__":
    main()
