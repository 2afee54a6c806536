#!/usr/bin/python3
"""Draws the product logo, a 1024 x 1024 RGB PNG: the monogram in a rose-to-coral gradient on a
near-black rounded tile over a blurred dark backdrop. Writes frontend/static/favicon.png and
frontend/static/logo-zelk.png (the same bytes). Output is byte-stable."""
import math
import os
import struct
import zlib

SIZE = 1024
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frontend", "static")

ROSE = (236, 72, 107)
CORAL = (255, 128, 92)
TILE = (20, 20, 24)
BACKDROP = (9, 9, 11)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth(edge, d):
    # 1 inside, 0 outside, a one-pixel ramp at the edge.
    return max(0.0, min(1.0, 0.5 - (d - edge)))


def rounded_box(x, y, half, radius):
    qx, qy = abs(x) - half + radius, abs(y) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


STROKES = [(-190, -210, 190, -210), (190, -210, -190, 210), (-190, 210, 190, 210)]
STROKE_HALF = 58


def pixel(ix, iy):
    x, y = ix + 0.5 - SIZE / 2, iy + 0.5 - SIZE / 2
    r = math.hypot(x, y) / (SIZE * 0.72)
    glow = max(0.0, 1 - r) ** 2 * 0.22
    colour = mix(BACKDROP, ROSE, glow)
    tile_d = rounded_box(x, y + 14, 392, 210)
    shadow = max(0.0, min(1.0, 1 - tile_d / 60)) * 0.55 if tile_d > 0 else 0.55
    colour = mix(colour, (0, 0, 0), shadow)
    d = rounded_box(x, y, 392, 210)
    inside = smooth(0, d)
    if inside > 0:
        shade = mix(TILE, (34, 34, 40), max(0.0, -y / 392) * 0.6)
        rim = smooth(0, abs(d + 2) - 1.5) * 0.35
        shade = mix(shade, (70, 70, 80), rim)
        colour = mix(colour, shade, inside)
        m = min(segment(x, y, *s) for s in STROKES)
        ink = smooth(STROKE_HALF, m)
        if ink > 0:
            t = max(0.0, min(1.0, (x + y + 400) / 800))
            colour = mix(colour, mix(ROSE, CORAL, t), ink)
    return bytes(int(round(max(0, min(255, c)))) for c in colour)


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    rows = [b"".join(pixel(ix, iy) for ix in range(SIZE)) for iy in range(SIZE)]
    data = png(SIZE, SIZE, rows)
    for name in ("favicon.png", "logo-zelk.png"):
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
