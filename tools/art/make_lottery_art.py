#!/usr/bin/env python3
"""Writes the lottery screen's art under ui/image/function/lottery/: the
wheel's board, a prize cell, the gold highlight frame that runs round the
cells, the gift box shown in every cell under its prize picture, the ticker
band and the points badge.

Run from the repository: python3 tools/art/make_lottery_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "function", "lottery")

GOLD = (250, 205, 60, 255)
DEEP_RED = (96, 20, 24, 255)
DARK_RED = (46, 10, 14, 255)


def board(width, height):
    """Lacquered red with a gold rim and faint rays from the centre."""
    box = rounded(width, height, 22, DEEP_RED, DARK_RED, GOLD, 5)
    cx, cy = width / 2.0, height / 2.0

    def pixel(x, y):
        c = box(x, y)
        if c[3] == 0 or c == GOLD:
            return c
        angle = math.atan2(y - cy, x - cx)
        ray = 0.5 + 0.5 * math.cos(angle * 16)
        return mix(c, (150, 40, 30, 255), 0.18 * ray)

    return pixel


def cell(size):
    return rounded(size, size, 14, (70, 46, 30, 255), (40, 26, 18, 255), (200, 160, 80, 255), 3)


def highlight(size):
    """A glowing gold frame with a clear middle."""
    r = 16

    def pixel(x, y):
        cx = min(max(x, r), size - 1 - r)
        cy = min(max(y, r), size - 1 - r)
        d = math.hypot(x - cx, y - cy)
        if d > r:
            return (0, 0, 0, 0)
        depth = r - d
        if depth < 4:
            return mix((255, 250, 180, 255), GOLD, depth / 4.0)
        if depth < 9:
            return mix(GOLD, (255, 180, 40, 0), (depth - 4) / 5.0)
        return (0, 0, 0, 0)

    return pixel


def gift(size):
    """A red box with a gold ribbon and bow."""
    def pixel(x, y):
        u, v = x / float(size), y / float(size)
        if 0.12 < u < 0.88 and 0.38 < v < 0.92:
            c = mix((210, 50, 40, 255), (140, 24, 20, 255), (v - 0.38) / 0.54)
            if abs(u - 0.5) < 0.07 or abs(v - 0.55) < 0.05:
                c = GOLD
            return c
        if 0.08 < u < 0.92 and 0.28 < v <= 0.38:
            return GOLD if abs(u - 0.5) < 0.07 else (230, 70, 55, 255)
        # The bow: two loops over the lid.
        for side in (-1, 1):
            dx, dy = u - (0.5 + side * 0.14), v - 0.2
            d = math.hypot(dx, dy * 1.4)
            if 0.05 < d < 0.11:
                return GOLD
        return (0, 0, 0, 0)

    return pixel


def band(width, height):
    return rounded(width, height, 12, (30, 16, 14, 230), (20, 10, 10, 230), (160, 110, 50, 255), 2)


def badge(width, height):
    return rounded(width, height, height // 2 - 1, (120, 70, 20, 255), (80, 40, 10, 255), GOLD, 2)


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "board.png"), 560, 560, board(560, 560))
    png(os.path.join(OUT, "cell.png"), 120, 120, cell(120))
    png(os.path.join(OUT, "highlight.png"), 136, 136, highlight(136))
    png(os.path.join(OUT, "gift.png"), 72, 72, gift(72))
    png(os.path.join(OUT, "band.png"), 120, 60, band(120, 60))
    png(os.path.join(OUT, "badge.png"), 200, 40, badge(200, 40))
    return 0


if __name__ == "__main__":
    sys.exit(main())
