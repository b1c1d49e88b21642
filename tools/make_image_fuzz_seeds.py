#!/usr/bin/env python3
"""Writes the seeds of the image fuzz target: one small valid file of each accepted layout (PNG grey, colour,
paletted and interlaced; a baseline JPEG; BMP of 1, 4, 8 (plain and run-length), 16, 24 and 32 bits; TGA of types
1, 2, 3, 9, 10 and 11) and one refused PCX. Each seed's first byte picks the name the target gives the bytes (0 png,
1 jpg, 2 bmp, 3 tga, 4 pcx). Run from the repository root; only the standard library."""
import os
import struct
import zlib

OUT = "fuzz/seeds/image_files_fuzz"
PNG, JPG, BMP, TGA, PCX = 0, 1, 2, 3, 4
W, H = 5, 3


def colour(x, y):
    return (40 + x * 40, 30 + y * 70, 200 - x * 20 - y * 10, 255 - x * 50)


def png(colour_type, bits, interlace=False):
    """Rows of the sample picture as the PNG colour type wants them (filter 0 on every row)."""
    def row(y):
        out = b""
        for x in range(W):
            r, g, b, a = colour(x, y)
            out += {0: bytes([g]), 2: bytes([r, g, b]), 3: bytes([(x + y) % 4]), 6: bytes([r, g, b, a])}[colour_type]
        return b"\0" + out

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    if interlace:
        # Adam7 on a 5x3 picture: pass 1 (0,0), pass 2 (4,0), pass 4 (2,0), pass 5 rows 2 (0,2 2,2 4,2),
        # pass 6 (1,0 3,0 1,2 3,2), pass 7 row 1 (all). Greyscale, so each pixel is one byte.
        passes = [[(0, 0)], [(4, 0)], [], [(2, 0)], [(0, 2), (2, 2), (4, 2)], [(1, 0), (3, 0), (1, 2), (3, 2)],
                  [(x, 1) for x in range(W)]]
        raw = b""
        for pixels in passes:
            rows = {}
            for x, y in pixels:
                rows.setdefault(y, b"")
                rows[y] += bytes([colour(x, y)[1]])
            for y in sorted(rows):
                raw += b"\0" + rows[y]
    else:
        raw = b"".join(row(y) for y in range(H))
    ihdr = struct.pack(">IIBBBBB", W, H, bits, colour_type, 0, 0, 1 if interlace else 0)
    body = chunk(b"IHDR", ihdr)
    if colour_type == 3:
        body += chunk(b"PLTE", bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255]))
        body += chunk(b"tRNS", bytes([255, 128, 0]))
    return b"\x89PNG\r\n\x1a\n" + body + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def jpeg():
    """A baseline 8x8 grey JPEG by hand: unit quantisation, one-code Huffman tables, one block of mid grey."""
    def segment(marker, data):
        return bytes([0xFF, marker]) + struct.pack(">H", len(data) + 2) + data

    dqt = bytes([0]) + bytes([1] * 64)
    sof = struct.pack(">BHHB", 8, 8, 8, 1) + bytes([1, 0x11, 0])
    one_code = bytes([1] + [0] * 15) + bytes([0])  # one code of length 1, for symbol 0
    dht = bytes([0x00]) + one_code + bytes([0x10]) + one_code
    sos = bytes([1, 1, 0x00, 0, 63, 0])
    scan = bytes([0x3F])  # DC difference 0, end of block, padding ones
    return (b"\xFF\xD8" + segment(0xDB, dqt) + segment(0xC0, sof) + segment(0xC4, dht) + segment(0xDA, sos) +
            scan + b"\xFF\xD9")


def bmp(bits, rle=False):
    colours = 1 << bits if bits <= 8 else 0
    masked = bits in (16, 32)
    header = 56 if masked else 40
    stride = (W * bits + 31) // 32 * 4
    rows = []
    for y in reversed(range(H)):
        line = bytearray(stride)
        for x in range(W):
            r, g, b, a = colour(x, y)
            if bits <= 8:
                bit = x * bits
                line[bit // 8] |= ((x + y) % colours) << (8 - bits - bit % 8)
            elif bits == 16:
                v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                line[x * 2:x * 2 + 2] = struct.pack("<H", v)
            else:
                px = bytes([b, g, r, a])[:bits // 8]
                line[x * bits // 8:x * bits // 8 + bits // 8] = px
        rows.append(bytes(line))
    if rle:
        pixels = b""
        for y in reversed(range(H)):
            # a run of two, three stored pixels (padded to an even count of bytes), the end of the row
            pixels += bytes([2, y % colours, 0, 3, (y + 1) % colours, 1, 2, 0, 0, 0])
        pixels += b"\0\1"
    else:
        pixels = b"".join(rows)
    offset = 14 + header + colours * 4
    out = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    out += struct.pack("<IiiHHIIiiII", header, W, H, 1, bits, 1 if rle else (3 if masked else 0), len(pixels),
                       2835, 2835, colours, 0)
    if masked:
        masks = (0xF800, 0x07E0, 0x001F, 0) if bits == 16 else (0xFF0000, 0xFF00, 0xFF, 0xFF000000)
        out += struct.pack("<IIII", *masks)
    for i in range(colours):
        out += bytes([i * 16 % 256, 255 - i * 16 % 256, i * 7 % 256, 0])
    return out + pixels


def tga(image_type, bits):
    kind = image_type & 7
    out = struct.pack("<BBBHHBHHHHBB", 0, 1 if kind == 1 else 0, image_type, 0, 4 if kind == 1 else 0,
                      24 if kind == 1 else 0, 0, 0, W, H, bits, 0x28 if bits == 32 else 0x20)
    if kind == 1:
        out += bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
    pixels = []
    for y in range(H):
        for x in range(W):
            r, g, b, a = colour(x // 2 * 2, y)
            pixels.append({1: bytes([(x // 2 + y) % 4]), 3: bytes([g])}.get(kind, bytes([b, g, r, a])[:bits // 8]))
    if not image_type & 8:
        return out + b"".join(pixels)
    i = 0
    while i < len(pixels):
        if i + 1 < len(pixels) and pixels[i] == pixels[i + 1]:
            out += bytes([0x81]) + pixels[i]
            i += 2
        else:
            out += bytes([0]) + pixels[i]
            i += 1
    return out


def pcx():
    header = struct.pack("<BBBBHHHH", 10, 5, 1, 8, 0, 0, W - 1, H - 1) + bytes(116)
    return header + bytes([0xC5, 7] * H)


SEEDS = {
    "png_grey": (PNG, png(0, 8)),
    "png_rgb": (PNG, png(2, 8)),
    "png_palette": (PNG, png(3, 8)),
    "png_rgba": (PNG, png(6, 8)),
    "png_interlaced": (PNG, png(0, 8, True)),
    "jpeg_grey": (JPG, jpeg()),
    "bmp_1": (BMP, bmp(1)),
    "bmp_4": (BMP, bmp(4)),
    "bmp_8": (BMP, bmp(8)),
    "bmp_8_rle": (BMP, bmp(8, True)),
    "bmp_16": (BMP, bmp(16)),
    "bmp_24": (BMP, bmp(24)),
    "bmp_32": (BMP, bmp(32)),
    "tga_1": (TGA, tga(1, 8)),
    "tga_2_24": (TGA, tga(2, 24)),
    "tga_2_32": (TGA, tga(2, 32)),
    "tga_3": (TGA, tga(3, 8)),
    "tga_9": (TGA, tga(9, 8)),
    "tga_10": (TGA, tga(10, 32)),
    "tga_11": (TGA, tga(11, 8)),
    "pcx": (PCX, pcx()),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, (kind, data) in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(bytes([kind]) + data)
