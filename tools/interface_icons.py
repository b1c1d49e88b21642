"""The in-game interface's icons: one per resource that the top bar shows (16 pixels) and one per top-bar button
(22 pixels), drawn from simple shapes. make_graphics_content.py calls interface_icons() with its PNG writer and
writes the returned material entries into "Materials/materials.txt". Standard library only."""
import math
import os

CLEAR = (0, 0, 0, 0)


def inside_polygon(x, y, points):
    """Even-odd test of the pixel centre against a polygon of (x, y) corners."""
    px, py = x + 0.5, y + 0.5
    hit = False
    for i, (ax, ay) in enumerate(points):
        bx, by = points[i - 1]
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def disc(cx, cy, r):
    return lambda x, y: (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r


def box(left, top, right, bottom):
    return lambda x, y: left <= x < right and top <= y < bottom


def poly(*points):
    return lambda x, y: inside_polygon(x, y, points)


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner < (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= outer * outer


def cog(cx, cy, r, teeth):
    def shape(x, y):
        dx, dy = x + 0.5 - cx, y + 0.5 - cy
        d = math.hypot(dx, dy)
        tooth = math.cos(teeth * math.atan2(dy, dx)) > 0.2
        return (d <= r * 0.75 or (tooth and d <= r)) and d > r * 0.3
    return shape


# Resource icons: (shapes with their colours, drawn in order; later ones on top).
RESOURCES = {
    "Metals": [(poly((2, 11), (5, 5), (14, 5), (13, 11)), (170, 176, 188)), (box(5, 6, 13, 7), (220, 226, 236))],
    "Electronics": [(box(3, 3, 13, 13), (40, 150, 80)), (box(5, 5, 11, 11), (20, 70, 40)),
                    (lambda x, y: (x in (1, 14) and y % 3 == 1 and 3 <= y <= 12)
                     or (y in (1, 14) and x % 3 == 1 and 3 <= x <= 12), (200, 200, 160))],
    "AdvParts": [(cog(8, 8, 7.5, 6), (230, 140, 40))],
    "Food": [(disc(8, 9, 6), (90, 190, 60)), (box(7, 1, 9, 5), (120, 90, 40))],
    "Fuel": [(lambda x, y: disc(8, 10, 5)(x, y) or poly((8, 1), (3, 9), (13, 9))(x, y), (220, 70, 50))],
    "Ammo": [(box(5, 5, 11, 15), (200, 160, 60)), (poly((5, 5), (8, 0), (11, 5)), (180, 180, 190))],
    "Workers": [(disc(8, 4.5, 3), (120, 170, 240)), (poly((3, 15), (5, 8), (11, 8), (13, 15)), (120, 170, 240))],
}

LIGHT = (230, 236, 250)

BUTTONS = {
    "pause": [(box(6, 5, 10, 17), LIGHT), (box(13, 5, 17, 17), LIGHT)],
    "slower": [(poly((11, 5), (3, 11), (11, 17)), LIGHT), (poly((19, 5), (11, 11), (19, 17)), LIGHT)],
    "faster": [(poly((3, 5), (11, 11), (3, 17)), LIGHT), (poly((11, 5), (19, 11), (11, 17)), LIGHT)],
    "designer": [(poly((2, 11), (8, 6), (17, 8), (20, 11), (17, 14), (8, 16)), (150, 190, 230)),
                 (box(8, 10, 17, 12), (40, 60, 90))],
    "research": [(poly((9, 3), (13, 3), (13, 9), (18, 18), (4, 18), (9, 9)), (120, 220, 200)),
                 (box(8, 2, 14, 4), LIGHT)],
    "diplomacy": [(ring(8, 11, 6, 3.5), (240, 200, 90)), (ring(14, 11, 6, 3.5), (240, 200, 90))],
    "fleets": [(poly((2, 8), (8, 11), (2, 14)), LIGHT), (poly((8, 3), (15, 6), (8, 9)), LIGHT),
               (poly((8, 13), (15, 16), (8, 19)), LIGHT), (poly((13, 8), (20, 11), (13, 14)), LIGHT)],
    "system": [(ring(11, 11, 8.5, 7.3), LIGHT), (disc(11, 11, 3.5), (250, 210, 110)),
               (disc(17, 6, 2), (120, 170, 240))],
}

BUTTON_FACE = (36, 52, 78, 255)
BUTTON_RIM = (92, 122, 160, 255)

MATERIAL = """Material: {name}
RenderMode: Alpha
Texture: Materials/textures/{name}.png
FlagOff: Lighting
FlagOff: ZWrite
"""


def draw(size, shapes, background):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            pixel = background(x, y)
            for shape, colour in shapes:
                if shape(x, y):
                    pixel = colour + (255,)
            row.append(pixel)
        rows.append(row)
    return rows


def button_face(size):
    def background(x, y):
        edge = min(x, y, size - 1 - x, size - 1 - y)
        return BUTTON_RIM if edge == 0 else BUTTON_FACE
    return background


def interface_icons(write_png, textures):
    """Writes the icons into the textures folder and returns their material entries."""
    names = []
    for resource, shapes in RESOURCES.items():
        name = "ui_res_" + resource
        write_png(os.path.join(textures, name + ".png"), 16, 16, draw(16, shapes, lambda x, y: CLEAR))
        names.append(name)
    for button, shapes in BUTTONS.items():
        name = "ui_btn_" + button
        write_png(os.path.join(textures, name + ".png"), 22, 22, draw(22, shapes, button_face(22)))
        names.append(name)
    return "\n// The in-game interface's icons (tools/interface_icons.py).\n" + \
        "\n".join(MATERIAL.format(name=n) for n in names)
