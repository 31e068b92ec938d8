#!/usr/bin/env python3
"""Writes the friends screen's art under ui/image/society/: the tabs, the
column header, the list's well, a friend's row, the frame around a head,
the small badge beside the level and the dark card of the row actions.

Run from the repository: python3 tools/art/make_society_art.py
The output is committed; run again only after changing it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded, circle  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "society")


def tab(width, height, top, bottom, border):
    """A tab rounded on top only: its lower edge sits on the list."""
    box = rounded(width, height + 14, 12, top, bottom, border, 2)

    def pixel(x, y):
        return box(x, y)

    return pixel


def row(width, height):
    """A friend's row: warm dark wood with a thin light line along its top."""
    box = rounded(width, height, 10, (74, 54, 40, 255), (52, 38, 28, 255), (150, 112, 70, 255), 2)

    def pixel(x, y):
        c = box(x, y)
        if c[3] and 3 <= y < 5 and 10 < x < width - 10:
            return mix(c, (255, 230, 180, 255), 0.25)
        return c

    return pixel


def head_frame(size):
    """A round gold ring, clear inside, laid over the head icon."""
    r = size / 2.0 - 1

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2.0, y + 0.5 - size / 2.0
        d = (dx * dx + dy * dy) ** 0.5
        if d > r or d < r - 5:
            return (0, 0, 0, 0)
        return mix((255, 224, 140, 255), (170, 120, 50, 255), (d - (r - 5)) / 5.0)

    return pixel


def main():
    png(os.path.join(OUT, "tab_on.png"), 160, 52,
        tab(160, 52, (255, 226, 150, 255), (224, 170, 80, 255), (120, 70, 20, 255)))
    png(os.path.join(OUT, "tab_off.png"), 160, 52,
        tab(160, 52, (96, 80, 66, 255), (66, 54, 44, 255), (150, 120, 86, 255)))
    png(os.path.join(OUT, "header.png"), 120, 36,
        rounded(120, 36, 8, (110, 70, 40, 255), (86, 52, 30, 255), (190, 140, 80, 255), 2))
    png(os.path.join(OUT, "well.png"), 120, 120,
        rounded(120, 120, 14, (30, 24, 20, 255), (40, 32, 26, 255), (120, 92, 60, 255), 2))
    png(os.path.join(OUT, "row.png"), 120, 64, row(120, 64))
    png(os.path.join(OUT, "head_frame.png"), 60, 60, head_frame(60))
    png(os.path.join(OUT, "badge.png"), 36, 36,
        circle(36, (60, 120, 170, 255), (200, 230, 255, 255), 2))
    png(os.path.join(OUT, "card.png"), 120, 80,
        rounded(120, 80, 12, (34, 26, 22, 235), (20, 14, 12, 235), (230, 190, 110, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
