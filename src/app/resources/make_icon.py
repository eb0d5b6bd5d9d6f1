#!/usr/bin/env python3
"""Draws the window icon, korekta-bloku.png: a receipt with a check mark on
a dark blue tile. Standard library only; run it again after a change and
commit the PNG it writes beside itself."""

import math
import os
import struct
import zlib

SIZE = 64
SAMPLES = 4  # per axis, for smooth edges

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


def pixel(px, py):
    acc = [0, 0, 0, 0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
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


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "korekta-bloku.png")
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
