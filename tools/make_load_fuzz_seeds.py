#!/usr/bin/env python3
"""Writes the seed saves of the load-game fuzz target for the older file versions: per version a small complete
game (one player empire, a galaxy with one system where that version can say so) in that version's layout, so that
the fuzzer starts inside every version branch of the load driver and the section owners. Run from the repository
root; only the standard library. The newest version's seeds come from the fuzz target itself (a real save), and
from mid_game.qvs: a headless game of four computer empires saved after 25 game minutes (fleets, research levels,
peace treaties), written by the program with QUORVANE_TEST_AI_PLAYER=1, QUORVANE_TEST_GAME_SPEED=10,
QUORVANE_TEST_GAME_SECONDS=1500 and QUORVANE_TEST_SAVE_AT_END=mid_game."""
import os
import struct

OUT = "fuzz/seeds/load_game_fuzz"
MARKER = struct.pack("<I", 0xDEADBEEF)
VERSIONS = [7, 8, 10, 11, 12, 16, 17, 19, 25, 29, 30, 31, 33, 34, 35, 37, 38, 39, 40, 42, 43, 44, 45, 46, 47, 48,
            49, 50, 51, 52]


def u8(v): return struct.pack("<B", v)
def u16(v): return struct.pack("<H", v)
def u32(v): return struct.pack("<I", v)
def i32(v): return struct.pack("<i", v)
def f32(v): return struct.pack("<f", v)
def f64(v): return struct.pack("<d", v)


def text(s):
    """A save string: the count, then (when not empty) the one-byte-per-unit flag and the bytes."""
    data = s.encode("latin-1")
    return u16(len(data)) + (u8(0) + data if data else b"")


def compact(v):
    flags, body = 0, b""
    for i in range(4):
        b = (v >> (8 * i)) & 0xFF
        if b:
            flags |= 1 << i
            body += u8(b)
    return u8(flags) + body


def save_byte(v, version):
    return u8(v) if version >= 12 else u32(v)


def table(v):
    """An empty settings table with its end marker."""
    return i32(0) + MARKER


def head(v):
    b = b"$qvs" + i32(v)
    if v >= 11:
        b += text("Vask") + text("1 Jan")
    if v >= 32:
        b += table(v) + table(v)
    b += f64(125.5) + MARKER
    b += i32(1) + text("misc") + MARKER
    if v >= 38:
        b += i32(1) + text("Damage") + MARKER
    if v == 31:
        b += table(v) + table(v)
    return b


def empire(v):
    b = text("Vask")
    if v >= 35:
        b += text("") * 3
    b += save_byte(1, v) + u8(3)  # player-controlled and valid
    if v >= 49:
        b += u32(0)
    b += u32(0xFF3366CC)
    if v >= 19:
        b += text("")
    if v >= 40:
        b += u32(0)
    if v >= 49:
        b += u32(0) + u32(0)
    if v >= 35:
        b += u32(2) + u32(2)
    if v >= 38:
        b += u32(0)
    if v >= 37:
        b += u32(2)
    b += f64(1.0) + u16(0) + u8(0)  # research: rate, no items, no target
    b += text("Oren")
    b += u16(0)  # stats
    if v >= 3:
        b += u16(0)  # settings
    b += u16(0)  # designs (and so no design links)
    if v > 28:
        b += u16(0)  # foreign hulls
    if v >= 7:
        b += u16(0)  # build lists
    b += u16(0)  # messages
    if v >= 49:
        b += u32(0)
    b += f64(0.0)
    b += u16(0)  # relations
    if v >= 35:
        b += u16(0)  # traits
    if v >= 50:
        b += u32(0) + u32(0)  # colonisation marks and claims
    b += u8(255) + u8(0)  # no treaties, no script AI
    return b


def record_head(kind, uid, name, radius, v):
    b = compact(kind) + compact(uid) + text(name)
    if v < 8:
        b += f32(radius) + f64(1.0) + f64(0.0) + f32(0.0) + u8(0) + u8(0)
    else:
        b += f32(radius) + f64(1.0) + u8(0) + u8(0)
    b += u8(0) if v < 43 else u16(0)  # presence flags: nothing optional
    if 38 <= v <= 44:
        b += u16(0)  # these versions always carry the timed-effect count
    return b


def system_part(v):
    b = b""
    if v > 34:
        b += u32(0)
    if v > 37:
        b += u32(0) + u32(0)
    if v > 38:
        b += u32(0)
    if v > 48:
        b += u32(0)
    b += u16(0)  # statistics
    if v > 46:
        b += u16(0) + u16(0)  # tags, effects
    return b


def children(n, v):
    return u16(n) if v < 8 else u8(n)


def render_group(v):
    """A system's render-group record: one planet seen, held by empire 1, not under attack; from version 48 the
    time of the last intelligence and one empire ring."""
    b = u32(1) + u32(0) + u32(0) + u32(1) + u8(0) + u8(1)
    if v >= 48:
        b += f32(3.5) + u8(1)
        b += u8(1) + f32(12.0) + u8(1)  # the first ring: strength 12, empire 1
        b += u8(0) * 3  # the other three slots empty
    return b


def tree(v):
    b = record_head(6, 1, "Galaxy", 200000.0, v) + system_part(v) + children(1, v)
    b += record_head(5, 2, "Vega", 500.0, v) + system_part(v)
    if v >= 48:
        b += u8(1)  # the render group's record follows
    if v >= 39:
        b += render_group(v)
    b += children(0, v)
    return b + MARKER


def camera(v):
    """The orbit camera's record: anchor, offset, destination, both orientations (identity), the four angles from
    version 52 on (the standard view: yaw -90, pitch -50), both modes normal, distance 600, no shake, nothing
    followed. Before version 17 only the followed object's UID."""
    if v < 17:
        return i32(0)
    identity = f32(0.0) * 3 + f32(1.0)
    angles = (f32(-90.0) + f32(-50.0)) * 2 if v >= 52 else b""
    return f32(0.0) * 9 + identity * 2 + angles + i32(1) * 2 + f32(600.0) + f32(0.0) + u32(0)


def seed(v):
    b = head(v) + i32(1) + empire(v) + i32(0) + MARKER + tree(v)
    if v >= 38:
        b += i32(3)
    return b + camera(v)


os.makedirs(OUT, exist_ok=True)
for version in VERSIONS:
    with open(os.path.join(OUT, "v%02d.qvs" % version), "wb") as f:
        f.write(seed(version))
