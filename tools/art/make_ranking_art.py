#!/usr/bin/env python3
"""Writes the placeholder art of the rankings dialog into
assets/ui/image/function/athletics/: the rank badges of the first three
places (combat1-3 with a sword, level1-3 with a star; gold, silver, bronze),
the parchment of the lists and the own-info box, the rows, the dialog's
backdrop and the leader's stand, with the helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_ranking_art.py
The output is committed; run again only after changing the drawing below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, mix, png, rounded  # noqa: E402

CLEAR = (0, 0, 0, 0)
DIR = os.path.join(OUT, "function", "athletics")
METALS = [
    ((255, 226, 110, 255), (196, 140, 30, 255), (120, 80, 10, 255)),
    ((240, 244, 250, 255), (160, 170, 185, 255), (90, 96, 110, 255)),
    ((236, 170, 120, 255), (170, 100, 50, 255), (100, 56, 24, 255)),
]


def medal(size, light, dark, edge, glyph):
    """A round medal with a ribbon notch below and a glyph in the middle."""
    c = (size - 1) / 2.0
    r = size * 0.42

    def pixel(x, y):
        d = math.hypot(x - c, y - c * 0.92)
        if d > r:
            # Two ribbon tails under the medal.
            if y > c and abs(abs(x - c) - size * 0.18) < size * 0.08 and y < size - 2:
                return (190, 40, 40, 255)
            return CLEAR
        if d > r - 3:
            return edge
        colour = mix(light, dark, (y / size) * 0.9)
        if glyph(x - c, y - c * 0.92, r):
            return mix(edge, (60, 30, 10, 255), 0.3)
        return colour

    return pixel


def sword(dx, dy, r):
    """A diagonal blade with a cross guard."""
    u = (dx + dy) / math.sqrt(2)
    v = (dx - dy) / math.sqrt(2)
    blade = abs(v) < r * 0.1 and -r * 0.65 < u < r * 0.45
    guard = abs(u - r * 0.3) < r * 0.08 and abs(v) < r * 0.32
    return blade or guard


def star_glyph(dx, dy, r):
    """A five-pointed star."""
    a = math.atan2(dy, dx) + math.pi / 2
    d = math.hypot(dx, dy)
    k = (a / (2 * math.pi / 5)) % 1.0
    edge = r * (0.28 + 0.34 * abs(k - 0.5) * 2)
    return d < edge


def parchment(width, height, top, bottom, border, radius=12):
    inner = rounded(width, height, radius, top, bottom, border, 3)

    def pixel(x, y):
        p = inner(x, y)
        if p[3] == 0 or p == border:
            return p
        # Faint fibres so a large piece does not look flat.
        if (x * 7 + y * 13) % 97 < 2:
            return mix(p, (120, 90, 50, 255), 0.12)
        return p

    return pixel


def backdrop(width, height):
    def pixel(x, y):
        c = mix((46, 30, 22, 255), (18, 12, 10, 255), y / (height - 1))
        d = math.hypot((x - width * 0.2) / (width * 0.3), (y - height * 0.55) / (height * 0.5))
        if d < 1:
            c = mix(c, (140, 90, 40, 255), (1 - d) * 0.35)
        return c

    return pixel


def stand(width, height):
    cx, cy = width / 2.0, height / 2.0

    def pixel(x, y):
        d = ((x - cx) / (width / 2.0 - 1)) ** 2 + ((y - cy) / (height / 2.0 - 1)) ** 2
        if d > 1:
            return CLEAR
        if d > 0.8:
            return (200, 160, 80, 255)
        return mix((120, 90, 60, 255), (70, 50, 35, 255), y / height)

    return pixel


def main():
    for i, (light, dark, edge) in enumerate(METALS, start=1):
        png(os.path.join(DIR, "combat%d.png" % i), 56, 56, medal(56, light, dark, edge, sword))
        png(os.path.join(DIR, "level%d.png" % i), 56, 56, medal(56, light, dark, edge, star_glyph))
    png(os.path.join(DIR, "sort_bg.png"), 320, 180, backdrop(320, 180))
    png(os.path.join(DIR, "sort_list_bg.png"), 96, 96,
        parchment(96, 96, (238, 224, 192, 255), (222, 202, 160, 255), (140, 100, 50, 255)))
    png(os.path.join(DIR, "sort_row_bg.png"), 96, 48,
        parchment(96, 48, (214, 186, 138, 255), (196, 164, 112, 255), (150, 110, 60, 255), radius=8))
    png(os.path.join(DIR, "sort_stand.png"), 220, 60, stand(220, 60))
    png(os.path.join(DIR, "sort_title_bg.png"), 96, 40,
        rounded(96, 40, 10, (150, 40, 30, 255), (100, 24, 18, 255), (230, 190, 90, 255)))


if __name__ == "__main__":
    main()
