#!/usr/bin/env python3
"""Writes the placeholder images of the feature screens' list cells into
assets/ui/image/: the attention glow of a main-screen function button and
the three option pictures of the guild contribution dialog, with the
drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_feature_cells_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, png, rounded  # noqa: E402


def glow(size, color):
    """A soft ring, brightest at 80 % of the radius."""
    c = (size - 1) / 2.0

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / c
        a = max(0.0, 1.0 - abs(d - 0.8) / 0.2)
        return color[0], color[1], color[2], int(round(255 * a))
    return pixel


def main():
    # The main-screen function button's attention effect (template
    # "mainbtn_effect").
    png(os.path.join(OUT, "effect/mainbtn_glow.png"), 96, 96, glow(96, (255, 220, 90)))
    # Guild contribution options 0 to 2 (proposed PathFormat 9).
    options = (((150, 110, 60, 255), (90, 60, 30, 255)), ((90, 120, 170, 255), (40, 60, 100, 255)),
               ((200, 160, 50, 255), (130, 90, 20, 255)))
    for kind, (top, bottom) in enumerate(options):
        png(os.path.join(OUT, "guild/contribution_%d.png" % kind), 80, 80,
            rounded(80, 80, 12, top, bottom, bottom, 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
