#!/usr/bin/env python3
"""Writes the placeholder images of the gem view into assets/ui/image/gem/:
the hole picture of an empty hole that may be dug, the socket behind each
hole cell, the two panel cards (holes, compose), the arrow between the gem
and its result and the spark that runs along the compose bar, with the
drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_gem_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import arrow, mix, OUT, png, rounded  # noqa: E402


def hole(size):
    """A dark round pit with a lit lower rim and a small plus mark."""
    r = size / 2.0 - 2

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2.0, y + 0.5 - size / 2.0
        d = math.hypot(dx, dy)
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 4:
            # The rim is lighter towards the bottom, as if lit from below.
            return mix((90, 70, 50, 255), (200, 160, 100, 255), (dy / r + 1) / 2)
        c = mix((20, 14, 10, 255), (54, 40, 30, 255), d / r)
        arm = size // 10
        if (abs(dx) < 2 and abs(dy) < arm) or (abs(dy) < 2 and abs(dx) < arm):
            return (230, 200, 120, 255)
        return c

    return pixel


def spark(size):
    """A soft bright dot."""
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0)
        if d >= 1:
            return (0, 0, 0, 0)
        a = int(255 * (1 - d) ** 1.5)
        return (255, 240, 170, a)

    return pixel


def main():
    out = os.path.join(OUT, "gem")
    png(os.path.join(out, "hole.png"), 64, 64, hole(64))
    png(os.path.join(out, "socket.png"), 120, 150,
        rounded(120, 150, 14, (58, 44, 36, 235), (36, 28, 22, 235), (150, 112, 64, 255), 2))
    png(os.path.join(out, "panel.png"), 120, 120,
        rounded(120, 120, 16, (44, 36, 30, 230), (28, 22, 18, 230), (176, 132, 70, 255), 3))
    png(os.path.join(out, "arrow.png"), 72, 48, arrow(72, 48, (110, 210, 250, 255), (30, 80, 120, 255)))
    png(os.path.join(out, "spark.png"), 32, 32, spark(32))
    return 0


if __name__ == "__main__":
    sys.exit(main())
