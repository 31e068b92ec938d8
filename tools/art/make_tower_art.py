#!/usr/bin/env python3
"""Writes the tower screen's art under ui/image/function/tower/: the
backdrop, the back of a floor unit, four floor pictures (gate, stairs, lamp,
seal), the current-floor arrow and the back of a ranking row.

Run from the repository: python3 tools/art/make_tower_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded, triangle  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "function", "tower")

GOLD = (250, 205, 40, 255)
BRONZE = (170, 120, 60, 255)
CLEAR = (0, 0, 0, 0)


def backdrop(width, height):
    """A night sky over a dark tower whose storeys climb to the right."""
    def pixel(x, y):
        t = y / float(height - 1)
        c = mix((24, 20, 48, 255), (70, 44, 60, 255), t)
        if (x * 7 + y * 13) % 97 == 0 and t < 0.5:
            c = (230, 230, 250, 255)
        cx = width * 0.5
        half = width * (0.12 + 0.1 * t)
        if abs(x - cx) < half and t > 0.1:
            c = mix((40, 30, 40, 255), (20, 16, 24, 255), t)
            if int(y) % 28 < 3:
                c = BRONZE
        return c

    return pixel


def floor_picture(kind, size):
    """A square vignette: 0 a gate, 1 stairs, 2 a lamp, 3 a seal."""
    fills = [(70, 50, 90, 255), (50, 70, 90, 255), (90, 60, 40, 255), (60, 80, 60, 255)]

    def pixel(x, y):
        u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
        edge = min(x, y, size - 1 - x, size - 1 - y)
        if edge < 3:
            return GOLD
        c = mix(fills[kind], (10, 10, 20, 255), (v + 1) / 3)
        if kind == 0 and abs(u) < 0.45 and v > -0.3 and not (abs(u) < 0.25 and v > 0.0):
            return (150, 40, 30, 255)
        if kind == 1 and v > -0.6 and (u + 1) * 0.9 > (1 - v) and int((v + 1) * 5) % 2 == 0:
            return (200, 190, 160, 255)
        if kind == 2 and math.hypot(u, v + 0.1) < 0.35:
            return mix((255, 220, 120, 255), (220, 80, 30, 255), math.hypot(u, v + 0.1) / 0.35)
        if kind == 3 and abs(math.hypot(u, v) - 0.5) < 0.08:
            return (220, 200, 90, 255)
        return c

    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "backdrop.png"), 320, 180, backdrop(320, 180))
    png(os.path.join(OUT, "floor_back.png"), 64, 64,
        rounded(64, 64, 12, (70, 50, 40, 235), (40, 28, 24, 235), BRONZE, 2))
    for i in range(4):
        png(os.path.join(OUT, "floor_%d.png" % (i + 1)), 96, 96, floor_picture(i, 96))
    png(os.path.join(OUT, "current.png"), 40, 32, triangle(40, 32, (255, 90, 60, 255), up=False))
    png(os.path.join(OUT, "rank_row.png"), 64, 64,
        rounded(64, 64, 10, (74, 56, 42, 240), (52, 38, 30, 240), (200, 160, 90, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
