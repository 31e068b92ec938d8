#!/usr/bin/env python3
"""Writes the equipment panel's art under ui/image/equip/: the stand the
character's figure is shown on and the frame of an equipment cell.

Run from the repository: python3 tools/art/make_equip_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "equip")


def figure_stand(width, height):
    """A dusky hall with a round stone dais near the bottom."""
    top, bottom = (30, 36, 58, 255), (70, 62, 84, 255)
    cx, cy = width / 2.0, height - 34.0

    def pixel(x, y):
        c = mix(top, bottom, y / (height - 1))
        # Light falling on the dais.
        d = abs(x + 0.5 - cx) / (width * 0.32)
        if d < 1:
            c = mix(c, (230, 220, 255, 255), 0.14 * (1 - d) * (y / height))
        e = math.hypot((x + 0.5 - cx) / (width * 0.34), (y + 0.5 - cy) / 22.0)
        if e < 1:
            c = mix(c, (150, 160, 190, 255), 0.65 if e > 0.84 else 0.35)
        edge = min(x, y, width - 1 - x, height - 1 - y)
        if edge < 3:
            c = (150, 130, 90, 255)
        return c

    return pixel


def cell_frame(size):
    """A dark recessed square with a bronze rim and a faint inner glow."""

    def pixel(x, y):
        edge = min(x, y, size - 1 - x, size - 1 - y)
        if edge < 3:
            return (176, 140, 86, 255)
        if edge < 5:
            return (90, 70, 48, 255)
        t = min(1.0, (edge - 5) / 14.0)
        return mix((70, 62, 80, 255), (34, 30, 44, 255), t)

    return pixel


def main():
    png(os.path.join(OUT, "figure_stand.png"), 300, 320, figure_stand(300, 320))
    png(os.path.join(OUT, "cell_frame.png"), 96, 96, cell_frame(96))
    return 0


if __name__ == "__main__":
    sys.exit(main())
