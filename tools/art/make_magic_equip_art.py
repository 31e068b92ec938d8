#!/usr/bin/env python3
"""Writes the placeholder images of the magic equipment screen into
assets/ui/image/magicequip/: the boards behind its sections, the arrow from a
piece to its next step, the ghost crystal mark and the guide arrow, with the
drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_magic_equip_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import arrow, OUT, png, rounded  # noqa: E402


def crystal(size, light, dark, border):
    """A violet diamond, lighter on its upper left."""
    c = (size - 1) / 2.0

    def pixel(x, y):
        d = abs(x - c) / (c * 0.7) + abs(y - c) / c
        if d > 1.0:
            return (0, 0, 0, 0)
        if d > 0.86:
            return border
        t = (x + y) / (2.0 * size)
        return tuple(int(light[i] + (dark[i] - light[i]) * t) for i in range(4))

    return pixel


def glow(size, color):
    """A soft round glow, clear at the edge."""
    c = (size - 1) / 2.0

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / c
        if d >= 1.0:
            return (0, 0, 0, 0)
        return (color[0], color[1], color[2], int(color[3] * (1.0 - d) ** 1.5))

    return pixel


def main():
    out = os.path.join(OUT, "magicequip")
    png(os.path.join(out, "board.png"), 96, 96,
        rounded(96, 96, 16, (52, 40, 70, 235), (30, 24, 44, 235), (150, 110, 200, 255), 2))
    png(os.path.join(out, "card.png"), 96, 96,
        rounded(96, 96, 14, (70, 52, 92, 240), (44, 32, 62, 240), (210, 170, 255, 255), 2))
    png(os.path.join(out, "band.png"), 96, 40,
        rounded(96, 40, 10, (40, 32, 56, 220), (28, 22, 40, 220), (120, 96, 160, 230), 1))
    png(os.path.join(out, "arrow.png"), 72, 48, arrow(72, 48, (200, 150, 255, 255), (90, 50, 140, 255)))
    png(os.path.join(out, "crystal.png"), 32, 32,
        crystal(32, (230, 200, 255, 255), (120, 60, 200, 255), (70, 30, 120, 255)))
    png(os.path.join(out, "guide.png"), 64, 64, glow(64, (255, 230, 120, 220)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
