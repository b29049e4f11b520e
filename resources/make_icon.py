#!/usr/bin/env python3
"""Draws the program's icon, tembrel.ico: a folder with a listing sheet in
front of it. Kept beside the icon so it can be redrawn; needs only Python.

    python3 resources/make_icon.py resources/tembrel.ico
"""
import struct
import sys

FOLDER_BACK = (214, 160, 40)
FOLDER_FRONT = (245, 196, 70)
FOLDER_EDGE = (150, 100, 20)
SHEET = (255, 255, 255)
SHEET_EDGE = (90, 90, 110)
LINE = (40, 80, 170)
BRANCH = (120, 120, 140)


def draw(size):
    """Pixels of one image, rows from the top, as (r, g, b, a) tuples."""
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    u = size / 32.0

    def rect(x0, y0, x1, y1, colour):
        for y in range(int(round(y0 * u)), int(round(y1 * u))):
            for x in range(int(round(x0 * u)), int(round(x1 * u))):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = colour + (255,)

    def frame(x0, y0, x1, y1, fill, edge):
        rect(x0, y0, x1, y1, edge)
        t = max(1.0 / u, 1.0)
        rect(x0 + t, y0 + t, x1 - t, y1 - t, fill)

    # The folder: its tab and back, then the front flap.
    frame(1, 5, 13, 10, FOLDER_BACK, FOLDER_EDGE)
    frame(1, 8, 31, 29, FOLDER_BACK, FOLDER_EDGE)
    # The listing sheet standing in the folder.
    frame(8, 2, 29, 24, SHEET, SHEET_EDGE)
    # Its lines, indented like a tree.
    for row, indent in enumerate((0, 3, 3, 6, 3)):
        y = 5 + row * 3.6
        rect(11 + indent, y, 12.5 + indent, y + 1.6, BRANCH)
        rect(13.5 + indent, y, 27 - (row % 2) * 3, y + 1.6, LINE)
    frame(1, 16, 31, 30, FOLDER_FRONT, FOLDER_EDGE)
    return px


def bitmap(size):
    """One icon image: a 32-bit bottom-up DIB and its AND mask."""
    px = draw(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b''.join(struct.pack('BBBB', b, g, r, a) for row in reversed(px) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colours + bytes(mask)


def main(path):
    sizes = (16, 32, 48)
    images = [bitmap(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b''.join(images)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'tembrel.ico')
