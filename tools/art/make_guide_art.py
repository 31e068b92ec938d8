#!/usr/bin/env python3
"""Writes the placeholder images of the newbie guide overlay (ui/image/guide/)
and of the level-up notice (ui/image/levelup/) into assets/ui/image/, with
the drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_guide_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, mix, png, rounded, star  # noqa: E402

GOLD = (255, 214, 90, 255)
DARK_GOLD = (150, 100, 20, 255)


def arrow(width, height, direction):
    """A solid arrow whose tip points 'down', 'up', 'left' or 'right'."""

    def down(x, y, w, h):
        head = h * 0.5
        if y >= h - head:  # the head: a triangle whose tip is the bottom row
            t = (h - 1 - y) / head
            inside = abs(x + 0.5 - w / 2.0) <= (w / 2.0) * t
        else:  # the shaft
            inside = abs(x + 0.5 - w / 2.0) <= w * 0.18
        if not inside:
            return (0, 0, 0, 0)
        return mix(GOLD, (255, 250, 220, 255), max(0.0, 0.5 - abs(x + 0.5 - w / 2.0) / w))

    def pixel(x, y):
        if direction == "down":
            return down(x, y, width, height)
        if direction == "up":
            return down(x, height - 1 - y, width, height)
        # Sideways arrows are the down arrow turned.
        if direction == "right":
            return down(y, width - 1 - x, height, width)
        return down(y, x, height, width)

    return pixel


def frame(size, colour, width):
    """A square frame with a clear middle, for nine-slice stretching."""

    def pixel(x, y):
        edge = min(x, y, size - 1 - x, size - 1 - y)
        if edge < width:
            return mix(colour, (255, 255, 255, 255), 0.3 if edge == width - 1 else 0.0)
        return (0, 0, 0, 0)

    return pixel


def glow(size, colour):
    c = size / 2.0

    def pixel(x, y):
        d = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
        if d >= 1:
            return (0, 0, 0, 0)
        a = int(colour[3] * (1 - d) ** 2)
        return (colour[0], colour[1], colour[2], a)

    return pixel


def main():
    out = OUT
    png(os.path.join(out, "guide/arrow_down.png"), 40, 56, arrow(40, 56, "down"))
    png(os.path.join(out, "guide/arrow_up.png"), 40, 56, arrow(40, 56, "up"))
    png(os.path.join(out, "guide/arrow_left.png"), 56, 40, arrow(56, 40, "left"))
    png(os.path.join(out, "guide/arrow_right.png"), 56, 40, arrow(56, 40, "right"))
    png(os.path.join(out, "guide/highlight.png"), 24, 24, frame(24, GOLD, 4))
    png(os.path.join(out, "guide/shade.png"), 8, 8, lambda x, y: (0, 0, 0, 160))
    png(os.path.join(out, "guide/talk.png"), 96, 96,
        rounded(96, 96, 18, (250, 244, 226, 235), (226, 212, 180, 235), DARK_GOLD, 3))
    png(os.path.join(out, "guide/newfunc.png"), 96, 96,
        rounded(96, 96, 18, (60, 70, 110, 235), (30, 34, 60, 235), GOLD, 3))
    png(os.path.join(out, "levelup/inner.png"), 48, 48,
        rounded(48, 48, 10, (30, 26, 40, 220), (22, 20, 30, 220), (110, 90, 60, 255), 2))
    png(os.path.join(out, "levelup/banner.png"), 320, 56,
        rounded(320, 56, 20, (200, 60, 50, 255), (140, 30, 30, 255), GOLD, 3))
    png(os.path.join(out, "levelup/star.png"), 64, 64, star(64, GOLD, DARK_GOLD))
    # A wide glow: the round one stretched sideways.
    wide = glow(96, (255, 220, 120, 150))
    png(os.path.join(out, "levelup/glow.png"), 256, 96, lambda x, y: wide(int(x * 96 / 256), y))
    png(os.path.join(out, "levelup/skill_frame.png"), 80, 80, circle(80, (70, 90, 140, 255), GOLD, 4))


if __name__ == "__main__":
    main()
