#!/usr/bin/env python3
"""Writes the placeholder images of the stage wheel into
assets/ui/image/stagechoose/: the sky behind the wheel, the pieces its curved
layers are laid with (far mountains, clouds, hills, trees, the earth, the
road stones, grass) and the stand of the player's figure, with the drawing
helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_stage_choose_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, mix, png, rounded, triangle  # noqa: E402

CLEAR = (0, 0, 0, 0)


def sky(width, height):
    def pixel(x, y):
        return mix((30, 44, 92, 255), (210, 150, 110, 255), y / (height - 1))

    return pixel


def mound(width, height, top, bottom, peaks=1, sharp=False):
    """A filled ridge: one or more bumps along the top, flat bottom."""

    def pixel(x, y):
        u = (x + 0.5) / width
        wave = abs(math.sin(u * math.pi * peaks))
        if sharp:
            wave = 1.0 - abs((u * peaks) % 1.0 - 0.5) * 2.0
        ridge = height * (1.0 - 0.85 * wave)
        if y < ridge:
            return CLEAR
        return mix(top, bottom, (y - ridge) / max(1.0, height - ridge))

    return pixel


def band(width, height, top, bottom, edge):
    """A slab of earth with a grassy top edge and soft ends."""

    def pixel(x, y):
        fade = min(x, width - 1 - x) / 12.0
        if fade < 1.0 and y < height * (1.0 - fade):
            return CLEAR
        if y < 6:
            return edge
        return mix(top, bottom, y / (height - 1))

    return pixel


def cloud(width, height):
    blobs = [(0.3, 0.6, 0.3), (0.55, 0.45, 0.35), (0.78, 0.62, 0.25)]

    def pixel(x, y):
        u, v = (x + 0.5) / width, (y + 0.5) / height
        for cx, cy, r in blobs:
            if math.hypot((u - cx) * width / height, v - cy) < r:
                return mix((255, 255, 255, 210), (200, 210, 230, 210), v)
        return CLEAR

    return pixel


def tree(width, height):
    crown = triangle(width, int(height * 0.8), (40, 110, 60, 255))

    def pixel(x, y):
        if y < int(height * 0.8):
            return crown(x, y)
        return (100, 70, 40, 255) if abs(x + 0.5 - width / 2.0) < width * 0.1 else CLEAR

    return pixel


def main():
    out = os.path.join(OUT, "stagechoose")
    png(os.path.join(out, "sky.png"), 32, 128, sky(32, 128))
    png(os.path.join(out, "far.png"), 256, 160, mound(256, 160, (90, 100, 150, 255), (60, 70, 110, 255), 2, True))
    png(os.path.join(out, "cloud.png"), 128, 56, cloud(128, 56))
    png(os.path.join(out, "hill.png"), 256, 120, mound(256, 120, (80, 140, 80, 255), (50, 100, 60, 255)))
    png(os.path.join(out, "tree.png"), 48, 96, tree(48, 96))
    png(os.path.join(out, "earth.png"), 300, 360, band(300, 360, (120, 96, 60, 255), (70, 52, 34, 255),
                                                      (110, 170, 80, 255)))
    png(os.path.join(out, "road.png"), 72, 32,
        rounded(72, 32, 10, (210, 196, 160, 255), (170, 150, 120, 255), (120, 100, 80, 255), 2))
    png(os.path.join(out, "grass.png"), 96, 40, mound(96, 40, (90, 170, 80, 255), (60, 130, 60, 255), 3, True))
    png(os.path.join(out, "stand.png"), 200, 56,
        lambda x, y: circle(200, (150, 130, 100, 255), (90, 70, 50, 255), 4)(x, int(y * 200 / 56)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
