#!/usr/bin/env python3
"""Writes the famous persons' head portraits (db/FamousAttribute.xml
"ICONWAYS", 120 x 120 round heads under ui/image/famous/head/), the icon
of the letter of introduction that makes a person known (64 x 64 under
ui/image/icon/item/) and the glow over goods a relation state unlocks (the
UI data's ImgPath 21, ui/image/effect/famous_goods.png), with the helpers of make_placeholder_art.py and the
portrait drawing of make_head_art.py.

Run from the repository: python3 tools/art/make_famous_heads.py
The output is committed; run again only after changing the tables below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, png  # noqa: E402
from make_head_art import portrait, sampled  # noqa: E402
from make_item_icons import OUT as ITEM_OUT, SIZE as ITEM_SIZE, box, disc, poly, shape  # noqa: E402

HEAD = os.path.join(OUT, "famous", "head")
SIZE = 120

# (file, robe, hair, hair style, hat or None, beard or None)
HEADS = [
    ("sunwu.png", (120, 90, 60, 255), (60, 50, 40, 255), "bun", (70, 50, 30, 255), (90, 80, 70, 255)),
    ("zhugeliang.png", (235, 235, 240, 255), (40, 30, 30, 255), "short", (60, 60, 70, 255), None),
    ("guanyu.png", (40, 130, 70, 255), (30, 25, 25, 255), "bun", (30, 90, 50, 255), (25, 20, 20, 255)),
    ("libai.png", (120, 170, 230, 255), (40, 30, 30, 255), "long", None, None),
    ("dufu.png", (150, 110, 70, 255), (190, 190, 190, 255), "short", (90, 70, 50, 255), (200, 200, 200, 255)),
    ("yuefei.png", (190, 50, 50, 255), (35, 25, 25, 255), "tail", (150, 150, 160, 255), None),
    ("jixiaolan.png", (70, 80, 140, 255), (30, 25, 25, 255), "tail", (40, 40, 60, 255), (60, 50, 45, 255)),
]

PAPER = (235, 220, 180, 255)
RED = (200, 50, 50, 255)
INK = (90, 60, 40, 255)
# A folded letter with a red seal.
LETTER = [(box(10, 16, 54, 50), PAPER), (poly([(10, 16), (32, 34), (54, 16)]), (215, 195, 150, 255)),
          (box(18, 40, 40, 42), INK), (disc(32, 34, 7), RED)]


def glow(size, colour):
    """A soft ring of light, brightest at two thirds of the radius."""

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        a = max(0.0, 1.0 - abs(d - 0.7) / 0.3)
        return colour[:3] + (int(round(255 * a * a)),)

    return pixel


def main():
    for name, robe, hair, style, hat, beard in HEADS:
        png(os.path.join(HEAD, name), SIZE, SIZE, sampled(SIZE, portrait(robe, hair, style, hat, beard)))
    png(os.path.join(ITEM_OUT, "famous_letter.png"), ITEM_SIZE, ITEM_SIZE, shape(LETTER))
    png(os.path.join(OUT, "effect", "famous_goods.png"), 96, 96, glow(96, (255, 220, 110, 255)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
