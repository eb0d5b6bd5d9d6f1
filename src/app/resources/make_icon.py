#!/usr/bin/env python3
"""Draws the window icon: a receipt with a check mark on a dark blue tile.
Writes korekta-bloku.png (64 x 64, for the Qt window) and korekta-bloku.ico
(16 to 256 pixels, for the Windows program) beside itself. Standard library
only; run it again after a change and commit both files."""

import math
import os
import struct
import zlib

SIZE = 64  # the drawing's own units; the PNG is drawn at this size
SAMPLES = 4  # per axis, for smooth edges
# Windows asks for these at 100 % to 200 % scaling; 256 is stored as PNG.
ICO_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)

TILE = (27, 45, 74)
TILE_EDGE = (61, 123, 217)
PAPER = (244, 246, 250)
INK = (120, 134, 156)
CHECK = (46, 184, 114)


def rounded_rect(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def receipt(x, y):
    if not (18 <= x <= 46 and 8 <= y <= 56):
        return False
    # Torn bottom edge: a zigzag of 4 teeth.
    tooth = (x - 18) % 7
    edge = 56 - (3.5 - abs(tooth - 3.5))
    return y <= edge


def text_line(x, y):
    for row in (16, 22, 28, 34):
        if 23 <= x <= (41 if row != 34 else 33) and row <= y <= row + 2:
            return True
    return False


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2


def check(x, y):
    return near_segment(x, y, 30, 44, 37, 51, 5.5) or near_segment(x, y, 37, 51, 52, 34, 5.5)


def colour_at(x, y):
    if check(x, y):
        return CHECK + (255,)
    if receipt(x, y):
        return (INK if text_line(x, y) else PAPER) + (255,)
    if rounded_rect(x, y, 2, 2, 62, 62, 10):
        inner = rounded_rect(x, y, 4, 4, 60, 60, 8)
        return (TILE if inner else TILE_EDGE) + (255,)
    return (0, 0, 0, 0)


def pixel(px, py, size=SIZE):
    unit = SIZE / size
    acc = [0, 0, 0, 0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            c = colour_at((px + (sx + 0.5) / SAMPLES) * unit, (py + (sy + 0.5) / SAMPLES) * unit)
            for i in range(3):
                acc[i] += c[i] * c[3]
            acc[3] += c[3]
    n = SAMPLES * SAMPLES
    alpha = acc[3] / n
    if alpha == 0:
        return (0, 0, 0, 0)
    return tuple(round(acc[i] / acc[3]) for i in range(3)) + (round(alpha),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw(size):
    return [[pixel(x, y, size) for x in range(size)] for y in range(size)]


def dib(size, rows):
    """An icon image as Windows stores it: a 32-bit BGRA bitmap, bottom row
    first, twice as high as the image, then an all-clear AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(rows) for p in row)
    mask_row = ((size + 31) // 32) * 4
    return header + colour + bytes(mask_row * size)


def ico(images):
    """images: (size, bytes) pairs; a size of 256 is written as 0."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        edge = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return head + entries + data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "korekta-bloku.png"), "wb") as f:
        f.write(png(SIZE, SIZE, draw(SIZE)))
    images = []
    for size in ICO_SIZES:
        rows = draw(size)
        images.append((size, png(size, size, rows) if size >= 256 else dib(size, rows)))
    with open(os.path.join(here, "korekta-bloku.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
