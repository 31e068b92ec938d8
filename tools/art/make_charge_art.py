#!/usr/bin/env python3
"""Writes the charge screens' art: the VIP badges vip0.png .. vip12.png the
charge screen shows for the current and the next level, three gold product
pictures and the corner ribbon of a marked product, under
ui/image/function/vip/ and ui/image/function/charge/, and the picture of a
store product that names no item of its own (ui/image/function/iap/gold.png).

Run from the repository: python3 tools/art/make_charge_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, mix, png, rounded  # noqa: E402

CLEAR = (0, 0, 0, 0)
VIP_DIR = os.path.join(OUT, "function", "vip")
CHARGE_DIR = os.path.join(OUT, "function", "charge")

# 3 x 5 glyphs, one string of rows each.
GLYPHS = {
    "0": ("111", "101", "101", "101", "111"),
    "1": ("010", "110", "010", "010", "111"),
    "2": ("111", "001", "111", "100", "111"),
    "3": ("111", "001", "111", "001", "111"),
    "4": ("101", "101", "111", "001", "001"),
    "5": ("111", "100", "111", "001", "111"),
    "6": ("111", "100", "111", "101", "111"),
    "7": ("111", "001", "010", "010", "010"),
    "8": ("111", "101", "111", "101", "111"),
    "9": ("111", "101", "111", "001", "111"),
    "V": ("101", "101", "101", "101", "010"),
    "I": ("111", "010", "010", "010", "111"),
    "P": ("111", "101", "111", "100", "100"),
}


def text_mask(text, cell):
    """Set of (x, y) pixels of the text in blocky glyphs, one cell gap apart."""
    pixels = set()
    for i, ch in enumerate(text):
        rows = GLYPHS[ch]
        left = i * 4 * cell
        for gy, row in enumerate(rows):
            for gx, bit in enumerate(row):
                if bit == "1":
                    for dx in range(cell):
                        for dy in range(cell):
                            pixels.add((left + gx * cell + dx, gy * cell + dy))
    return pixels, (len(text) * 4 - 1) * cell, 5 * cell


def badge(level):
    """A gilded plate with "VIP" and the level; higher levels glow warmer."""
    width, height = 112, 44
    t = level / 12.0
    fill = mix((150, 150, 160, 255), (250, 190, 50, 255), t)
    box = rounded(width, height, 12, mix(fill, (255, 255, 255, 255), 0.35), fill, (70, 40, 20, 255), 3)
    mask, tw, th = text_mask("VIP" + str(level), 3)
    left, top = (width - tw) // 2, (height - th) // 2

    def pixel(x, y):
        base = box(x, y)
        if base[3] == 0:
            return base
        if (x - left, y - top) in mask:
            return (110, 20, 20, 255)
        if (x - left - 1, y - top - 1) in mask:
            return (255, 250, 220, 255)
        return base

    return pixel


def ingot(size, count):
    """A pile of gold ingots on a dark round plate; bigger products pile more."""
    c = size / 2.0
    plate = (60, 40, 30, 255)

    def one(x, y, ox, oy, s):
        dx, dy = (x - ox) / s, (y - oy) / s
        if -1 <= dx <= 1 and -0.2 <= dy <= 0.5 and abs(dx) <= 1 - (dy + 0.2) * 0.4:
            return mix((255, 230, 120, 255), (200, 140, 30, 255), (dy + 0.2) / 0.7)
        if math.hypot(dx, (dy + 0.25) * 1.6) < 0.5 and dy < -0.05:
            return (255, 214, 80, 255)
        return None

    spots = [(c, c + 8, 22), (c - 22, c + 22, 18), (c + 22, c + 22, 18), (c, c - 14, 16)][:count]

    def pixel(x, y):
        d = math.hypot(x + 0.5 - c, y + 0.5 - c)
        if d > c - 1:
            return CLEAR
        colour = plate if d < c - 4 else (180, 140, 70, 255)
        for ox, oy, s in sorted(spots, key=lambda p: p[1]):
            hit = one(x + 0.5, y + 0.5, ox, oy, s)
            if hit:
                colour = hit
        return colour

    return pixel


def ribbon(size):
    """A red corner ribbon for the top left of a cell."""

    def pixel(x, y):
        s = x + y
        if size * 0.35 <= s <= size * 0.75:
            return (220, 50, 40, 255) if size * 0.4 <= s <= size * 0.7 else (255, 210, 90, 255)
        return CLEAR

    return pixel


def main():
    for level in range(13):
        png(os.path.join(VIP_DIR, "vip%d.png" % level), 112, 44, badge(level))
    for i in range(1, 4):
        png(os.path.join(CHARGE_DIR, "gold_%d.png" % i), 96, 96, ingot(96, i + 1))
    png(os.path.join(CHARGE_DIR, "mark.png"), 64, 64, ribbon(64))
    png(os.path.join(OUT, "function", "iap", "gold.png"), 96, 96, ingot(96, 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
