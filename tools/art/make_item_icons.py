#!/usr/bin/env python3
"""Writes the sample items' icons (db/ItemAttribute.xml "IconPath"), 64 x 64
pictures of the item on a clear ground, under ui/image/icon/item/.

Run from the repository: python3 tools/art/make_item_icons.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "icon", "item")
SIZE = 64
CLEAR = (0, 0, 0, 0)
OUTLINE = (40, 28, 20, 255)


def inside_polygon(x, y, points):
    hit = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def shaded(colour, x, y):
    """The colour lit from the top left."""
    t = (x + y) / (2.0 * SIZE)
    return mix(mix(colour, (255, 255, 255, 255), 0.35), mix(colour, (0, 0, 0, 255), 0.35), t)


def shape(parts):
    """parts: (test(x, y) -> bool, colour) drawn in order, each with a dark rim."""

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        out = CLEAR
        for test, colour in parts:
            if test(px, py):
                rim = not all(test(px + dx, py + dy) for dx, dy in ((1.5, 0), (-1.5, 0), (0, 1.5), (0, -1.5)))
                out = OUTLINE if rim else (CLEAR if colour[3] == 0 else shaded(colour, x, y))
        return out

    return pixel


def poly(points):
    return lambda x, y: inside_polygon(x, y, points)


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


STEEL = (190, 200, 215, 255)
BRONZE = (200, 140, 70, 255)
CLOTH = (120, 150, 90, 255)
LEATHER = (150, 100, 60, 255)
JADE = (90, 200, 150, 255)
RED = (220, 60, 60, 255)
GOLD = (240, 200, 80, 255)
PAPER = (235, 220, 180, 255)

ICONS = {
    # 1 bronze sword
    "sword": [(poly([(30, 6), (36, 6), (36, 42), (30, 42)]), BRONZE),
              (poly([(33, 2), (37, 8), (29, 8)]), BRONZE),
              (box(20, 42, 46, 47), GOLD), (box(30, 47, 36, 58), LEATHER), (disc(33, 60, 3), GOLD)],
    # 2 healing pill
    "pill": [(disc(32, 34, 20), RED), (disc(25, 27, 6), (255, 170, 170, 255))],
    # 3 pet egg, 12 fire fox egg
    "egg": [(ellipse(32, 34, 18, 24), (235, 225, 200, 255)), (disc(26, 26, 4), (150, 200, 120, 255)),
            (disc(38, 40, 5), (150, 200, 120, 255))],
    "fox_egg": [(ellipse(32, 34, 18, 24), (250, 180, 110, 255)), (disc(26, 26, 4), RED), (disc(38, 40, 5), RED)],
    # 4 ruby
    "ruby": [(poly([(32, 8), (54, 28), (32, 58), (10, 28)]), RED), (poly([(32, 8), (42, 28), (22, 28)]),
                                                                     (255, 140, 140, 255))],
    # 5 skill scroll
    "scroll": [(box(14, 14, 50, 50), PAPER), (box(10, 10, 18, 54), LEATHER), (box(46, 10, 54, 54), LEATHER),
               (box(24, 24, 40, 27), (120, 80, 50, 255)), (box(24, 34, 40, 37), (120, 80, 50, 255))],
    # 6 charm fragment, 14 sword fragment
    "charm_fragment": [(poly([(16, 20), (40, 10), (50, 34), (30, 52), (20, 40)]), JADE)],
    "sword_fragment": [(poly([(18, 40), (40, 12), (48, 18), (26, 48)]), BRONZE), (box(14, 42, 26, 52), GOLD)],
    # 7 cloth armour
    "armour": [(poly([(14, 16), (26, 10), (38, 10), (50, 16), (46, 30), (44, 56), (20, 56), (18, 30)]), CLOTH),
               (box(30, 12, 34, 56), (90, 110, 70, 255))],
    # 8 refined iron
    "iron": [(poly([(10, 40), (22, 24), (54, 24), (54, 40), (42, 54), (10, 54)]), (140, 150, 165, 255))],
    # 9 arena chest, 11 treasure box
    "chest": [(box(10, 26, 54, 54), (170, 110, 50, 255)), (ellipse(32, 26, 22, 12), (190, 130, 60, 255)),
              (box(28, 32, 36, 42), GOLD)],
    "box": [(box(12, 22, 52, 54), (150, 70, 160, 255)), (box(8, 16, 56, 26), (180, 100, 190, 255)),
            (box(29, 16, 35, 54), GOLD)],
    # 10 stamina pill
    "stamina": [(disc(32, 34, 20), (90, 170, 240, 255)), (disc(25, 27, 6), (200, 230, 255, 255))],
    # 13 wild core
    "core": [(disc(32, 32, 18), (160, 60, 200, 255)), (disc(32, 32, 8), (255, 200, 120, 255))],
    # 15 iron helmet
    "helmet": [(ellipse(32, 34, 22, 20), STEEL), (box(10, 34, 54, 44), STEEL), (box(28, 12, 36, 20), RED)],
    # 16 bracer
    "bracer": [(poly([(18, 14), (46, 18), (44, 50), (20, 54)]), LEATHER), (box(18, 26, 46, 30), GOLD),
               (box(18, 40, 46, 44), GOLD)],
    # 17 cloth boots
    "boots": [(poly([(20, 8), (36, 8), (36, 40), (54, 44), (54, 56), (20, 56)]), (110, 90, 70, 255))],
    # 18 jade pendant
    "pendant": [(ellipse(32, 12, 3, 8), (200, 40, 40, 255)), (disc(32, 38, 18), JADE), (disc(32, 38, 6), CLEAR)],
    # 19 rename card
    "rename_card": [(box(10, 14, 54, 50), PAPER), (box(14, 18, 50, 24), (200, 60, 60, 255)),
                    (box(16, 32, 48, 34), (120, 80, 50, 255)), (box(16, 40, 40, 42), (120, 80, 50, 255)),
                    (poly([(40, 44), (54, 30), (58, 34), (44, 48)]), GOLD)],
}


def main():
    for name, parts in ICONS.items():
        png(os.path.join(OUT, name + ".png"), SIZE, SIZE, shape(parts))


if __name__ == "__main__":
    main()
