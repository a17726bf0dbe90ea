#!/usr/bin/env python3
"""Draws the propagation pictures shipped in data/prop: three suns for the
overall condition (quiet, disturbed, storm) and three trend arrows (rising,
steady, falling), each 16 x 16 pixels. Run it again after changing a drawing."""

import math
import os
import struct
import sys
import zlib

SIZE = 16


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def blank():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def sun(core, rays, ray_len):
    p = blank()
    c = (SIZE - 1) / 2
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - c, y - c)
            a = math.atan2(y - c, x - c)
            if d <= 4.2:
                p[y][x] = core + (255,)
            elif d <= 4.2 + ray_len and abs(math.sin(a * 4)) < 0.35:
                p[y][x] = rays + (255,)
    return p


def arrow(direction):
    p = blank()
    colour = {1: (0, 150, 0, 255), 0: (60, 60, 60, 255), -1: (200, 0, 0, 255)}[direction]
    for y in range(SIZE):
        for x in range(SIZE):
            if direction == 0:
                body = 6 <= y <= 9 and 2 <= x <= 9
                head = x >= 10 and abs(y - 7.5) <= (14 - x)
            else:
                yy = y if direction == 1 else SIZE - 1 - y
                body = 6 <= x <= 9 and 6 <= yy <= 14
                head = yy <= 6 and abs(x - 7.5) <= yy + 1.5
            if body or head:
                p[y][x] = colour
    return p


def main(out):
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "sun0.png"), sun((255, 215, 0), (255, 170, 0), 3))
    png(os.path.join(out, "sun1.png"), sun((255, 140, 0), (200, 60, 0), 3))
    png(os.path.join(out, "sun2.png"), sun((230, 0, 0), (255, 90, 0), 4))
    png(os.path.join(out, "trend0.png"), arrow(1))
    png(os.path.join(out, "trend1.png"), arrow(0))
    png(os.path.join(out, "trend2.png"), arrow(-1))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "prop"))
