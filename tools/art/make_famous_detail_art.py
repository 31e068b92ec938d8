#!/usr/bin/env python3
"""Writes the placeholder images of the famous person's details and gift
dialogs into assets/ui/image/famous/: the obtained mark of a taught entry,
the likes heart, the mark before the obtaining way, the stage dots of the
four relation stages and the sparkle a taught entry shows, with the drawing
helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_famous_detail_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, mix, png  # noqa: E402

CLEAR = (0, 0, 0, 0)


def check_seal(size):
    """A green round seal with a light tick."""
    base = circle(size, (60, 160, 70, 255), (230, 250, 200, 255), ring=2)
    ink = (250, 255, 235, 255)

    def pixel(x, y):
        u = (x + 0.5) / size
        v = (y + 0.5) / size
        # The short stroke down to the bottom point, then the long one up.
        if 0.24 <= u <= 0.44 and abs(v - (0.50 + (u - 0.24))) < 0.07:
            return ink
        if 0.42 <= u <= 0.78 and abs(v - (0.70 - (u - 0.42) * 1.1)) < 0.07:
            return ink
        return base(x, y)
    return pixel


def heart(size, colour, edge):
    def inside(u, v):
        # The classic heart curve on [-1.2, 1.2].
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0

    def pixel(x, y):
        u = ((x + 0.5) / size - 0.5) * 2.6
        v = (0.5 - (y + 0.5) / size) * 2.6 + 0.15
        if not inside(u, v):
            return CLEAR
        if not inside(u * 1.14, v * 1.14 - 0.02):
            return edge
        return mix(colour, (255, 255, 255, 255), max(0.0, 0.4 - math.hypot(u + 0.4, v - 0.5) * 0.5))
    return pixel


def compass(size):
    """A round mark with a four-point star: where the person is found."""
    base = circle(size, (70, 90, 150, 255), (230, 210, 150, 255), ring=2)

    def pixel(x, y):
        u = abs(x + 0.5 - size / 2.0)
        v = abs(y + 0.5 - size / 2.0)
        if u + v * 3 < size * 0.42 or v + u * 3 < size * 0.42:
            return (255, 230, 140, 255)
        return base(x, y)
    return pixel


def sparkle(size):
    """A bright burst: a soft disc with eight rays, clear at the edge."""
    c = size / 2.0

    def pixel(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        d = math.hypot(dx, dy) / c
        a = math.atan2(dy, dx)
        ray = max(0.0, math.cos(a * 4)) ** 8 * max(0.0, 1 - d)
        disc = max(0.0, 1 - d * 1.8)
        t = min(1.0, ray * 1.6 + disc)
        if t <= 0.02:
            return CLEAR
        return (255, int(220 + 35 * disc), int(120 + 135 * disc), int(255 * t))
    return pixel


def stage_dot(size, fill):
    return circle(size, fill, (250, 230, 170, 255), ring=2)


def main():
    out = os.path.join(OUT, "famous")
    png(os.path.join(out, "mark_got.png"), 32, 32, check_seal(32))
    png(os.path.join(out, "like.png"), 24, 24, heart(24, (230, 70, 90, 255), (120, 20, 40, 255)))
    png(os.path.join(out, "way.png"), 26, 26, compass(26))
    png(os.path.join(out, "goods_glow.png"), 96, 96, sparkle(96))
    # The four relation stages: acquainted, familiar, close, sworn.
    for n, fill in enumerate([(120, 170, 120, 255), (90, 150, 210, 255), (180, 110, 210, 255),
                              (230, 150, 40, 255)], start=1):
        png(os.path.join(out, "stage_%d.png" % n), 22, 22, stage_dot(22, fill))
    return 0


if __name__ == "__main__":
    sys.exit(main())
