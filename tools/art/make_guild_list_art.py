#!/usr/bin/env python3
"""Writes the guild screen's and guild list's art under ui/image/guild/: the
medals of the first three ranked guilds (rank_0 gold, rank_1 silver, rank_2
bronze), the list row and its header bar, the two faces of a tab, the
emblem beside the no-guild hint, and the opaque panel and name box of the
create dialog.

Run from the repository: python3 tools/art/make_guild_list_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded, star  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "guild")


def medal(size, fill, edge):
    """A round medal with a raised rim, a star in the middle and two ribbon
    tails showing below."""
    r = size / 2.0 - 1
    centre = star(int(size * 0.56), mix(fill, (255, 255, 255, 255), 0.45), edge)
    offset = (size - int(size * 0.56)) // 2

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 2:
            return edge
        if d > r - 6:
            return mix(fill, (255, 255, 255, 255), 0.25)
        sx, sy = x - offset, y - offset
        if 0 <= sx < int(size * 0.56) and 0 <= sy < int(size * 0.56):
            c = centre(sx, sy)
            if c[3]:
                return c
        return mix(fill, (0, 0, 0, 255), 0.12 * d / r)

    return pixel


def tab(width, height, top, bottom, border):
    """A tab face: rounded at the top, square at the bottom."""
    body = rounded(width, height + 14, 12, top, bottom, border, 2)
    return lambda x, y: body(x, y)


def emblem(size):
    """A guild banner: a pole with a swallow-tailed flag."""
    pole, flag, edge = (120, 84, 50, 255), (190, 50, 40, 255), (250, 210, 120, 255)

    def pixel(x, y):
        if size * 0.18 <= x < size * 0.24 and size * 0.06 <= y < size * 0.96:
            return pole
        fx = x - size * 0.24
        if 0 <= fx < size * 0.62 and size * 0.10 <= y < size * 0.58:
            notch = size * 0.62 - abs(y - size * 0.34) * 0.9
            if fx > notch:
                return (0, 0, 0, 0)
            inner = fx < notch - 3 and size * 0.13 <= y < size * 0.55
            return flag if inner else edge
        return (0, 0, 0, 0)

    return pixel


def main():
    medals = [((240, 190, 60, 255), (150, 100, 20, 255)),
              ((205, 210, 220, 255), (110, 115, 130, 255)),
              ((205, 130, 80, 255), (120, 70, 40, 255))]
    for rank, (fill, edge) in enumerate(medals):
        png(os.path.join(OUT, "rank_%d.png" % rank), 44, 44, medal(44, fill, edge))
    png(os.path.join(OUT, "list_row.png"), 120, 60,
        rounded(120, 60, 10, (92, 68, 48, 255), (64, 46, 34, 255), (170, 130, 84, 255), 2))
    png(os.path.join(OUT, "list_header.png"), 120, 40,
        rounded(120, 40, 8, (150, 60, 40, 255), (110, 40, 28, 255), (220, 170, 90, 255), 2))
    png(os.path.join(OUT, "tab_on.png"), 150, 52,
        tab(150, 52, (246, 214, 140, 255), (214, 164, 84, 255), (120, 70, 30, 255)))
    png(os.path.join(OUT, "tab_off.png"), 150, 52,
        tab(150, 52, (120, 88, 62, 255), (88, 62, 44, 255), (60, 40, 26, 255)))
    png(os.path.join(OUT, "emblem.png"), 96, 96, emblem(96))
    png(os.path.join(OUT, "dialog_bg.png"), 120, 120,
        rounded(120, 120, 18, (52, 44, 66, 255), (36, 30, 46, 255), (226, 186, 112, 255), 3))
    png(os.path.join(OUT, "name_box.png"), 120, 56,
        rounded(120, 56, 10, (40, 30, 24, 255), (56, 42, 32, 255), (200, 160, 100, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
