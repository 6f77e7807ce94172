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


def sheet(px, py, left, top, right, bottom, outline, fill=(255, 255, 255)):
    """A sheet of paper with its top-right corner folded, or None outside it."""
    if not (left <= px <= right and top <= py <= bottom):
        return None
    fold = 4
    if px > right - fold and py < top + fold:
        corner = (px - (right - fold)) + (top + fold - 1 - py)
        if corner > fold:
            return None
        return outline if corner == fold or px == right - fold or py == top + fold - 1 else (192, 192, 192)
    if px in (left, right) or py in (top, bottom):
        return outline
    return fill


def context_icon(index, px, py, selected):
    """One 28 x 21 picture of a context setting; the selected form draws its
    outlines white, so that the shape stays visible on the highlight colour."""
    ink = (255, 255, 255) if selected else (0, 0, 0)
    blue, green, red, orange = (0, 64, 200), (0, 140, 0), (200, 0, 0), (230, 140, 0)
    if index == 0:  # drawings: a sheet with a blue workpiece outline and a hole
        base = sheet(px, py, 5, 1, 20, 19, ink)
        if base == (255, 255, 255):
            if (px in (8, 17) and 6 <= py <= 16) or (py in (6, 16) and 8 <= px <= 17):
                return blue
            if (px - 12.5) ** 2 + (py - 11) ** 2 <= 4.5:
                return red
        return base
    if index == 1:  # machine programs: a sheet of program lines beside a drill
        base = sheet(px, py, 3, 1, 18, 19, ink)
        if base == (255, 255, 255):
            if py in (6, 9, 12, 15) and 6 <= px <= 6 + (py * 7) % 9 + 4:
                return green
        if base is not None:
            return base
        if 21 <= px <= 25 and 2 <= py <= 7:
            return (128, 128, 128) if 22 <= px <= 24 else ink
        if 22 <= px <= 24 and 8 <= py <= 16 and (px + py) % 3 != 0:
            return orange
        if px == 23 and 17 <= py <= 18:
            return orange
        return None
    if index == 2:  # macro elements: three stacked blocks
        for bx, by in ((3, 11), (13, 11), (8, 2)):
            if bx <= px <= bx + 10 and by <= py <= by + 8:
                return ink if px in (bx, bx + 10) or py in (by, by + 8) else orange
        return None
    if index == 3:  # profile: a sheet with rule rows, each with a coloured mark
        base = sheet(px, py, 5, 1, 22, 19, ink)
        if base == (255, 255, 255):
            for row, colour in ((5, blue), (9, green), (13, red)):
                if row <= py <= row + 1:
                    if 8 <= px <= 9:
                        return colour
                    if 12 <= px <= 18:
                        return (96, 96, 96)
        return base
    if index == 4:  # status dialog: a small window with a progress bar
        if 2 <= px <= 25 and 3 <= py <= 17:
            if py <= 5:
                return (0, 0, 128)
            if px in (2, 25) or py == 17:
                return ink
            if 5 <= px <= 22 and 10 <= py <= 12:
                return green if px <= 15 else (255, 255, 255) if px < 22 and 11 == py else (128, 128, 128)
            return (192, 192, 192)
        return None
    if index == 5:  # start the CAM program: a window with a green start triangle
        if 2 <= px <= 25 and 3 <= py <= 17:
            if py <= 5:
                return (0, 0, 128)
            if px in (2, 25) or py == 17:
                return ink
            if 10 <= px <= 18 and abs(py - 11) <= (px - 10) * -0.5 + 4.5:
                return green
            return (255, 255, 255)
        return None
    if index == 6:  # short names: a folder with an "8" on it
        if (3 <= px <= 24 and 6 <= py <= 18) or (3 <= px <= 10 and 4 <= py <= 5):
            if px in (3, 24) or py == 18 or (py == 4 and px <= 10) or (py == 6 and px >= 10):
                return ink
            dx, dy = px - 13, py - 12
            if 11 <= px <= 16 and 8 <= py <= 16:
                if (px in (11, 16) and py != 12 and py not in (8, 16)) or (py in (8, 12, 16) and 12 <= px <= 15):
                    return red
            return (240, 200, 60)
        return None
    return None


def context_icons(x, y):
    """Bitmap 209 of the post-processor interface module: per context setting
    index one row of 21 pixels in four columns of 28 (image, mask, image when
    selected, its mask; the mask black where the image shows). Rows 0 and 1
    (drawings, machine programs) are also the convert button's two pictures."""
    index, py = divmod(y, 21)
    column, px = divmod(x, 28)
    colour = context_icon(index, px, py, selected=column >= 2)
    if column % 2 == 0:
        return colour if colour else (255, 255, 255)
    return (0, 0, 0) if colour else (255, 255, 255)


bitmap("postproc/res/ContextIcons.bmp", 4 * 28, 7 * 21, context_icons)
