#!/usr/bin/env python3
"""Draws the icons and cursors of the resource scripts as .ico / .cur files
(32-bit images with an AND mask, as the resource compiler takes them).

    scripts/make_icons.py     # rewrites every file listed below
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def image(size, draw):
    """One icon image: info header (height doubled), BGRA pixels bottom-up, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    row = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        bits = 0
        line = bytearray(row)
        for x in range(size):
            c = draw(x * 32 // size, y * 32 // size)
            if c is None:
                pixels += b"\0\0\0\0"
                line[x // 8] |= 0x80 >> (x % 8)
            else:
                pixels += bytes((c[2], c[1], c[0], 255))
        mask += line
    return header + bytes(pixels) + bytes(mask)


def write(path, draw, sizes, hotspot=None):
    images = [image(s, draw) for s in sizes]
    kind = 2 if hotspot else 1
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        a, b = hotspot if hotspot else (1, 32)
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, a, b, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(os.path.join(ROOT, path), "wb") as f:
        f.write(out)


def checker(x, y):
    # The installation checker: a white sheet with a green tick.
    if 5 <= x <= 26 and 3 <= y <= 28:
        if x in (5, 26) or y in (3, 28):
            return (0, 0, 0)
        if (y - 17 == x - 9 and 9 <= x <= 13) or (y - 21 == 13 - x and 13 <= x <= 22):
            return (0, 128, 0)
        if (y - 17 == x - 8 and 9 <= x <= 13) or (y - 21 == 14 - x and 13 <= x <= 22):
            return (0, 128, 0)
        return (255, 255, 255)
    return None


def sample_icon(x, y):
    # The language tests' icon: a red square on transparent ground.
    return (200, 0, 0) if 8 <= x < 24 and 8 <= y < 24 else None


def sample_cursor(x, y):
    # The language tests' cursor: a cross with its hot spot in the middle.
    return (0, 0, 0) if x == 16 or y == 16 else None


write("install/checker/DrMox.ico", checker, [32, 16])
write("base/ui/tests/data/Sample.ico", sample_icon, [32, 16])
write("base/ui/tests/data/Sample.cur", sample_cursor, [32], hotspot=(16, 16))


def bitmap(path, width, height, draw):
    """A 24-bit bitmap file (BITMAP resources)."""
    row = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            c = draw(x, y)
            line += bytes((c[2], c[1], c[0]))
        pixels += line + b"\0" * (row - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(os.path.join(ROOT, path), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + header + pixels)


bitmap("base/ui/tests/data/Sample.bmp", 8, 4, lambda x, y: (0, 0, 255) if x < 4 else (255, 255, 0))


def row_types(x, y):
    """The translation tool's type icons (bitmap 1002): per row type one row of
    16 pixels, the image left and its mask right (black where the image shows)."""
    kind, py = divmod(y, 16)
    px = x % 16
    shape = None
    if kind == 0:  # module: a blue block
        shape = (0, 0, 160) if 2 <= px <= 13 and 3 <= py <= 12 else None
    elif kind == 1:  # resource type: a yellow folder
        shape = (224, 192, 0) if (2 <= px <= 13 and 5 <= py <= 12) or (2 <= px <= 6 and py == 4) else None
    elif kind == 2:  # menu: a grey bar with a drop-down
        shape = (96, 96, 96) if (1 <= px <= 14 and 2 <= py <= 4) or (4 <= px <= 11 and 5 <= py <= 12 and px in (4, 11) or (4 <= px <= 11 and py in (5, 12))) else None
    elif kind == 3:  # string block: lines of text
        shape = (0, 0, 0) if 2 <= px <= 13 and py in (3, 6, 9, 12) else None
    elif kind == 4:  # dialog: a window with a blue title
        if 1 <= px <= 14 and 2 <= py <= 13:
            shape = (0, 0, 128) if py <= 4 else (0, 0, 0) if px in (1, 14) or py == 13 else (255, 255, 255)
    elif kind == 5:  # text: a red T
        shape = (192, 0, 0) if (3 <= px <= 12 and py in (3, 4)) or (7 <= px <= 8 and 3 <= py <= 12) else None
    if x < 16:
        return shape if shape else (255, 255, 255)
    return (0, 0, 0) if shape else (255, 255, 255)


bitmap("translate/RowTypes.bmp", 32, 6 * 16, row_types)
