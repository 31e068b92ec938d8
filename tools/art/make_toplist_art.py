#!/usr/bin/env python3
"""Writes the placeholder images of the arena top list into
assets/ui/image/toplist/: the place badges 4 to 9 (1 to 3 come from
make_placeholder_art.py) with their number, and the stamp behind the
received mark of a rank award, with the drawing helpers of
make_placeholder_art.py.

Run from the repository: python3 tools/art/make_toplist_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, mix, png  # noqa: E402

CLEAR = (0, 0, 0, 0)

# 3 x 5 digits, one string of rows per digit.
DIGITS = {
    "4": ("101", "101", "111", "001", "001"),
    "5": ("111", "100", "111", "001", "111"),
    "6": ("111", "100", "111", "101", "111"),
    "7": ("111", "001", "010", "010", "010"),
    "8": ("111", "101", "111", "101", "111"),
    "9": ("111", "101", "111", "001", "111"),
}


def badge(size, fill, border, digit, ink):
    """A round medal with a blocky digit in the middle."""
    r = size / 2.0 - 1
    cell = 4
    width, height = 3 * cell, 5 * cell
    left, top = (size - width) // 2, (size - height) // 2
    rows = DIGITS[digit]

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        if d > r:
            return CLEAR
        if d > r - 3:
            return border
        gx, gy = x - left, y - top
        if 0 <= gx < width and 0 <= gy < height and rows[gy // cell][gx // cell] == "1":
            return ink
        return mix(fill, (255, 255, 255, 255), max(0.0, 0.35 - d / r * 0.35))

    return pixel


def stamp(width, height, ink, paper):
    """A seal: a rounded box with a double red edge on a pale ground."""
    radius = 10

    def pixel(x, y):
        cx = min(max(x, radius), width - 1 - radius)
        cy = min(max(y, radius), height - 1 - radius)
        d = radius - math.hypot(x - cx, y - cy)
        if d < 0:
            return CLEAR
        edge = min(d, x, y, width - 1 - x, height - 1 - y) if d >= radius else d
        if edge < 3 or 5 <= edge < 7:
            return ink
        return paper

    return pixel


def main():
    steel = (120, 150, 190, 255)
    dark = (40, 50, 70, 255)
    for place in range(4, 10):
        png(os.path.join(OUT, "toplist/rank_%d.png" % place), 48, 48,
            badge(48, steel, dark, str(place), (250, 250, 255, 255)))
    png(os.path.join(OUT, "toplist/received.png"), 110, 56, stamp(110, 56, (200, 40, 30, 255), (255, 236, 210, 215)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
