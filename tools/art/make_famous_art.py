#!/usr/bin/env python3
"""Writes the famous-person roster's art under ui/image/famous/: the card
frame of each quality (green, blue, purple, yellow, red), the relation bar
of each colour with its trough and the roster backdrop. The formation frames
are made by make_famous_formation_art.py. The persons' heads are made by make_famous_heads.py.

Run from the repository: python3 tools/art/make_famous_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "famous")

# Quality colours: border and the glow at the card's top.
QUALITIES = [
    ("green", (110, 200, 70, 255)),
    ("blue", (80, 170, 245, 255)),
    ("purple", (200, 80, 220, 255)),
    ("yellow", (250, 205, 40, 255)),
    ("red", (235, 60, 50, 255)),
]

CARD_W, CARD_H = 200, 250
BAR_W, BAR_H = 160, 14


def card_frame(colour):
    """A dark card with a coloured border and a glow of its colour at the top."""
    box = rounded(CARD_W, CARD_H, 14, (58, 44, 36, 255), (34, 26, 22, 255), colour, 4)

    def pixel(x, y):
        c = box(x, y)
        if c[3] == 0 or c == colour:
            return c
        glow = max(0.0, 1.0 - y / 120.0)
        return mix(c, colour, 0.35 * glow)

    return pixel


def bar(colour):
    """A relation bar: its colour with a light stripe along the top."""
    light = mix(colour, (255, 255, 255, 255), 0.45)
    dark = mix(colour, (0, 0, 0, 255), 0.3)

    def pixel(x, y):
        if y < 4:
            return light
        return mix(colour, dark, (y - 4) / float(BAR_H - 4))

    return pixel


def trough(x, y):
    edge = min(x, y, BAR_W + 3 - x, BAR_H + 3 - y)
    return (20, 14, 10, 255) if edge >= 1 else (120, 96, 60, 255)


def backdrop(width, height):
    """Old paper over dark wood: the roster's page."""
    top, bottom = (72, 52, 38, 255), (40, 28, 22, 255)

    def pixel(x, y):
        c = mix(top, bottom, y / float(height - 1))
        # Grain across the wood.
        c = mix(c, (0, 0, 0, 255), 0.08 * (0.5 + 0.5 * math.sin(y * 0.21 + math.sin(x * 0.013) * 3)))
        # Scroll ends at the sides.
        if x < 14 or x >= width - 14:
            c = mix(c, (150, 110, 50, 255), 0.5)
        edge = min(x, y, width - 1 - x, height - 1 - y)
        if edge < 3:
            c = (190, 150, 80, 255)
        return c

    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, colour in QUALITIES:
        png(os.path.join(OUT, "card_%s.png" % name), CARD_W, CARD_H, card_frame(colour))
        png(os.path.join(OUT, "bar_%s.png" % name), BAR_W, BAR_H, bar(colour))
    png(os.path.join(OUT, "bar_trough.png"), BAR_W + 4, BAR_H + 4, trough)
    png(os.path.join(OUT, "backdrop.png"), 568, 320, backdrop(568, 320))
    return 0


if __name__ == "__main__":
    sys.exit(main())
