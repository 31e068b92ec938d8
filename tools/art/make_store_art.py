#!/usr/bin/env python3
"""Writes the gold store's art under ui/image/store/: the goods cell (a warm
rounded card with a lighter band where the item icon sits), the two corner
ribbons of the hot and time-limited marks, the red stroke laid over a price
that a discount replaces, and the tab faces of the store's pages.
Texts are drawn by the layouts' labels on top of them.

Run from the repository: python3 tools/art/make_store_art.py
The output is committed; run again only after changing it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, png, mix, rounded  # noqa: E402

STORE = os.path.join(OUT, "store")
CELL_W, CELL_H = 236, 196


def cell(width, height):
    """The card, with a soft band behind the icon and name."""
    card = rounded(width, height, 14, (96, 70, 52, 255), (58, 42, 32, 255), (190, 150, 90, 255), 3)

    def pixel(x, y):
        c = card(x, y)
        if c[3] == 0:
            return c
        if 10 <= y < 98 and 8 <= x < width - 8:
            c = mix(c, (255, 230, 180, 255), 0.12)
        return c

    return pixel


def ribbon(width, height, colour):
    """A corner ribbon: a slanted band from the left edge to the top edge."""
    dark = mix(colour, (0, 0, 0, 255), 0.35)

    def pixel(x, y):
        s = x + y
        if height * 0.45 <= s < height * 0.95:
            return colour if s < height * 0.9 else dark
        return (0, 0, 0, 0)

    return pixel


def strike(width, height):
    def pixel(x, y):
        mid = height // 2
        return (230, 50, 40, 255) if abs(y - mid) <= 1 else (0, 0, 0, 0)

    return pixel


def main():
    png(os.path.join(STORE, "cell.png"), CELL_W, CELL_H, cell(CELL_W, CELL_H))
    png(os.path.join(STORE, "mark_hot.png"), 64, 64, ribbon(64, 64, (220, 50, 40, 255)))
    png(os.path.join(STORE, "mark_limit.png"), 64, 64, ribbon(64, 64, (40, 150, 60, 255)))
    png(os.path.join(STORE, "strike.png"), 90, 6, strike(90, 6))
    png(os.path.join(STORE, "tab_on.png"), 150, 52,
        rounded(150, 52, 12, (250, 210, 110, 255), (200, 140, 50, 255), (255, 240, 190, 255), 3))
    png(os.path.join(STORE, "tab_off.png"), 150, 52,
        rounded(150, 52, 12, (110, 84, 64, 255), (70, 52, 40, 255), (160, 130, 90, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
