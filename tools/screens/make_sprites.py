#!/usr/bin/env python3
"""Draws the screens' own shapes as white, anti-aliased PNG sprites (tinted by the widgets).

    tools/screens/make_sprites.py [assets/Resources/UI/Sprites]
"""
import math
import os
import struct
import sys
import zlib

SUPER = 4  # samples per pixel side


def write_png(path, w, h, coverage):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            a = int(round(255 * max(0.0, min(1.0, coverage[y * w + x]))))
            rows += bytes((255, 255, 255, a))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(w, h, inside):
    cov = [0.0] * (w * h)
    step = 1.0 / SUPER
    for y in range(h):
        for x in range(w):
            n = 0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                        n += 1
            cov[y * w + x] = n / (SUPER * SUPER)
    return cov


def rounded(w, h, r):
    def inside(x, y):
        cx = min(max(x, r), w - r)
        cy = min(max(y, r), h - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def star(size, points=5, inner=0.45):
    c = size / 2
    R = size * 0.48
    verts = []
    for i in range(points * 2):
        a = -math.pi / 2 + i * math.pi / points
        rr = R if i % 2 == 0 else R * inner
        verts.append((c + rr * math.cos(a), c + rr * math.sin(a)))
    return polygon(verts)


def polygon(verts):
    def inside(x, y):
        hit = False
        j = len(verts) - 1
        for i in range(len(verts)):
            xi, yi = verts[i]
            xj, yj = verts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def sun(size):
    c = size / 2
    body = size * 0.27

    def inside(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if d <= body:
            return True
        a = math.atan2(dy, dx)
        ray = abs(((a / (2 * math.pi / 10)) % 1.0) - 0.5) < 0.17
        return ray and body + size * 0.05 < d < size * 0.48
    return inside


def moon(size):
    c = size / 2
    r = size * 0.44

    def inside(x, y):
        return (x - c) ** 2 + (y - c) ** 2 <= r * r and (x - c - r * 0.55) ** 2 + (
            y - c + r * 0.25) ** 2 > (r * 0.85) ** 2
    return inside


def ring(size, width):
    c = size / 2
    outer = size * 0.48

    def inside(x, y):
        d = math.hypot(x - c, y - c)
        return outer - width <= d <= outer
    return inside


# --- the adults' corner: the grown-ups' gear, the way home and the language globe -------------

def gear(size, teeth=8):
    c = size / 2
    body, outer, hole = size * 0.30, size * 0.46, size * 0.13

    def inside(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if d <= hole:
            return False
        if d <= body:
            return True
        a = math.atan2(dy, dx) % (2 * math.pi / teeth)
        tooth = abs(a - math.pi / teeth) < (math.pi / teeth) * 0.45
        return tooth and d <= outer
    return inside


def house(size):
    roof = polygon([(size * 0.5, size * 0.08), (size * 0.94, size * 0.50),
                    (size * 0.06, size * 0.50)])

    def inside(x, y):
        if roof(x, y):
            return True
        in_body = size * 0.18 <= x <= size * 0.82 and size * 0.46 <= y <= size * 0.90
        in_door = size * 0.42 <= x <= size * 0.58 and size * 0.62 <= y <= size * 0.90
        return in_body and not in_door
    return inside


def globe(size, width=None):
    c = size / 2
    r = size * 0.44
    w = width or size * 0.07

    def inside(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if abs(d - r) <= w / 2:
            return True
        if d > r:
            return False
        meridian = abs(math.hypot(dx / 0.45, dy) - r) <= w / 2
        return abs(dy) <= w / 2 or abs(dx) <= w / 2 or meridian or abs(abs(dy) - r * 0.5) <= w / 2
    return inside


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "assets", "Resources", "UI", "Sprites")
    os.makedirs(out, exist_ok=True)
    shapes = {
        "Circle": (96, 96, lambda: rounded(96, 96, 48)),
        "Ring": (96, 96, lambda: ring(96, 9)),
        "Pill": (336, 96, lambda: rounded(336, 96, 48)),
        "Panel": (240, 300, lambda: rounded(240, 300, 28)),
        "Card": (300, 200, lambda: rounded(300, 200, 26)),
        "Star": (96, 96, lambda: star(96)),
        "Sun": (128, 128, lambda: sun(128)),
        "Moon": (128, 128, lambda: moon(128)),
        "Gear": (128, 128, lambda: gear(128)),
        "House": (128, 128, lambda: house(128)),
        "Globe": (128, 128, lambda: globe(128)),
    }
    for name, (w, h, make) in shapes.items():
        write_png(os.path.join(out, name + ".png"), w, h, render(w, h, make()))


if __name__ == "__main__":
    main()
