#!/usr/bin/env python3
"""Writes the sign-in screen's pictures under ui/image/sign/: the back of a
day card (card_back.png, the size of the card faces card_1..3.png), the
ribbon under a turned card's reward (ribbon.png), the "taken" stamp
(taken.png) and the frame of a series prize card (series_frame.png).

Run from the repository: python3 tools/art/make_landreward_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "sign")

CLEAR = (0, 0, 0, 0)
DARK = (40, 24, 14, 255)
GOLD = (250, 205, 40, 255)
RED = (200, 50, 40, 255)

W, H = 160, 220


def card_back():
    """A red card back with a gold border and a diamond lattice."""
    base = rounded(W, H, 16, (180, 50, 45, 255), (120, 25, 25, 255), GOLD, 4)

    def pixel(x, y):
        c = base(x, y)
        if c[3] == 0 or c == GOLD:
            return c
        inner = 14 <= x < W - 14 and 14 <= y < H - 14
        if not inner:
            return c
        # The lattice: two families of diagonal lines.
        if (x + y) % 24 < 2 or (x - y) % 24 < 2:
            return mix(c, GOLD, 0.55)
        # A medallion in the middle.
        d = math.hypot(x - W / 2.0, y - H / 2.0)
        if 26 <= d < 32:
            return GOLD
        if d < 26:
            return mix((250, 220, 120, 255), c, d / 26.0)
        return c

    return pixel


def ribbon(width, height):
    """A gold ribbon with notched ends."""

    def pixel(x, y):
        notch = height / 2.0 - abs(y - height / 2.0)
        if x < notch * 0.6 or width - 1 - x < notch * 0.6:
            return CLEAR
        t = y / max(1, height - 1)
        c = mix((255, 230, 120, 255), (210, 150, 30, 255), t)
        if y < 2 or y >= height - 2:
            return DARK
        return c

    return pixel


def stamp(size):
    """A red round stamp with a double ring and a tick."""
    r = size / 2.0 - 2

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        if d > r:
            return CLEAR
        if d > r - 5 or r - 10 < d <= r - 8:
            return RED
        # The tick: a short and a long stroke.
        u, v = x / size, y / size
        short = abs((v - 0.55) - (u - 0.3)) < 0.05 and 0.3 <= u <= 0.45
        long_ = abs((v - 0.7) + (u - 0.45)) < 0.05 and 0.45 <= u <= 0.72
        if short or long_:
            return RED
        return (255, 240, 230, 90)

    return pixel


def main():
    png(os.path.join(OUT, "card_back.png"), W, H, card_back())
    png(os.path.join(OUT, "ribbon.png"), 150, 64, ribbon(150, 64))
    png(os.path.join(OUT, "taken.png"), 96, 96, stamp(96))
    png(os.path.join(OUT, "series_frame.png"), 240, 250,
        rounded(240, 250, 18, (90, 60, 40, 235), (60, 38, 26, 235), GOLD, 3))


if __name__ == "__main__":
    main()
