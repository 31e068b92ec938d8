#!/usr/bin/env python3
"""Writes the placeholder images of the skill and buff widgets into
assets/ui/image/ (skill icons, the skill lock and can-learn marks, the key
frame, the potion key's icon, the ready flash and a buff icon), with the
drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_skill_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, png, ring, rounded, star  # noqa: E402


def bolt(size, fill, back):
    """A slanted bar across a rounded tile: a skill's picture."""
    tile = rounded(size, size, 12, back[0], back[1], (230, 220, 190, 255), 2)

    def pixel(x, y):
        d = abs((x - size / 2.0) + (y - size / 2.0) * 0.6) / size
        if 0.15 * size < y < 0.85 * size and d < 0.09:
            return fill
        return tile(x, y)
    return pixel


def padlock(size):
    """A padlock over a dark veil (the mark of a locked skill)."""
    c = size / 2.0

    def pixel(x, y):
        body = abs(x - c) < size * 0.22 and size * 0.48 < y < size * 0.78
        r = math.hypot(x - c, y - size * 0.46)
        shackle = size * 0.12 < r < size * 0.18 and y < size * 0.48
        if body or shackle:
            return 230, 200, 90, 255
        return 0, 0, 0, 130
    return pixel


def main():
    # Skill icons (two) and the key's round frame.
    png(os.path.join(OUT, "skill/icon_slash.png"), 72, 72,
        bolt(72, (255, 240, 160, 255), ((200, 70, 40, 255), (110, 30, 20, 255))))
    png(os.path.join(OUT, "skill/icon_frost.png"), 72, 72,
        bolt(72, (220, 250, 255, 255), ((60, 120, 200, 255), (20, 50, 110, 255))))
    png(os.path.join(OUT, "skill/lock_skill.png"), 72, 72, padlock(72))
    png(os.path.join(OUT, "skill/can_learn.png"), 72, 72, star(72, (120, 240, 120, 255), (30, 110, 30, 255)))
    png(os.path.join(OUT, "skill/key_frame.png"), 88, 88,
        rounded(88, 88, 14, (0, 0, 0, 0), (0, 0, 0, 0), (210, 180, 110, 255), 4))
    png(os.path.join(OUT, "skill/key_shade.png"), 72, 72,
        rounded(72, 72, 12, (0, 0, 0, 170), (0, 0, 0, 170), (0, 0, 0, 170), 1))
    png(os.path.join(OUT, "skill/ready_flash.png"), 96, 96, ring(96, (255, 250, 200, 255), 10))
    png(os.path.join(OUT, "function/fight/xueping.png"), 72, 72, circle(72, (220, 40, 60, 255), (120, 20, 30, 255)))
    # A buff's icon.
    png(os.path.join(OUT, "skill/buff_power.png"), 48, 48,
        rounded(48, 48, 8, (240, 160, 40, 255), (150, 80, 20, 255), (255, 230, 170, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
