#!/usr/bin/env python3
"""Writes the guild info and applicant tabs' art under ui/image/guild/: the
plate behind the guild's values, the paper of the announcement, the trough
and fill of the experience bar, the dark strip behind the social buttons
and the seal of the member management dialog.

Run from the repository: python3 tools/art/make_guild_info_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded, star  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "guild")


def paper(width, height):
    """Warm paper with a brown border and a faint red ribbon along its top."""
    inner = rounded(width, height, 12, (250, 238, 206, 255), (232, 214, 176, 255), (140, 96, 52, 255), 3)

    def pixel(x, y):
        c = inner(x, y)
        if c[3] == 0 or c == (140, 96, 52, 255):
            return c
        if 6 <= y < 12 and 10 < x < width - 10:
            return mix(c, (170, 50, 40, 255), 0.45)
        return c

    return pixel


def bar_fill(width, height):
    """A jade bar, lighter along its upper half."""

    def pixel(x, y):
        t = y / max(1, height - 1)
        base = mix((120, 230, 170, 255), (30, 140, 90, 255), t)
        if y < height * 0.35:
            base = mix(base, (255, 255, 255, 255), 0.25)
        return base

    return pixel


def strip(width, height):
    """A see-through dark band with a thin gold edge."""
    inner = rounded(width, height, 10, (30, 22, 18, 215), (18, 12, 10, 215), (220, 180, 100, 255), 2)
    return inner


def seal(size):
    """A round red seal with a pale star, like the guild's stamp."""
    r = size / 2.0 - 1
    centre = star(int(size * 0.5), (250, 226, 180, 255), (150, 40, 30, 255))
    offset = (size - int(size * 0.5)) // 2

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 4:
            return (120, 30, 24, 255)
        sx, sy = x - offset, y - offset
        if 0 <= sx < int(size * 0.5) and 0 <= sy < int(size * 0.5):
            c = centre(sx, sy)
            if c[3]:
                return c
        return mix((200, 60, 44, 255), (150, 36, 28, 255), d / r)

    return pixel


def main():
    png(os.path.join(OUT, "info_plate.png"), 120, 80,
        rounded(120, 80, 12, (70, 52, 40, 255), (48, 36, 28, 255), (196, 150, 90, 255), 2))
    png(os.path.join(OUT, "announce_paper.png"), 120, 80, paper(120, 80))
    png(os.path.join(OUT, "exp_trough.png"), 120, 28,
        rounded(120, 28, 8, (24, 18, 14, 255), (44, 34, 26, 255), (150, 116, 70, 255), 2))
    png(os.path.join(OUT, "exp_fill.png"), 430, 22, bar_fill(430, 22))
    png(os.path.join(OUT, "strip_bg.png"), 120, 50, strip(120, 50))
    png(os.path.join(OUT, "seal.png"), 72, 72, seal(72))
    return 0


if __name__ == "__main__":
    sys.exit(main())
