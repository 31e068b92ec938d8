#!/usr/bin/env python3
"""Writes the visit page's art under ui/image/famous/visit/: the card back
of a visiting person, the page back, and one small icon per kind of visit
result in the log (a met person, a failed meeting, goods, bad luck, money).

Run from the repository: python3 tools/art/make_famous_visit_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded, circle, star  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "famous", "visit")

CARD_W, CARD_H = 300, 112
ICON = 32
GOLD = (250, 205, 40, 255)
BORDER = (190, 150, 80, 255)


def card_back(width, height):
    """Dark wood with a brass border and a light band along the top."""
    box = rounded(width, height, 12, (66, 50, 38, 255), (38, 28, 22, 255), BORDER, 3)

    def pixel(x, y):
        c = box(x, y)
        if c[3] == 0 or c == BORDER:
            return c
        c = mix(c, (0, 0, 0, 255), 0.06 * (0.5 + 0.5 * math.sin(y * 0.3 + math.sin(x * 0.02) * 2)))
        if y < 34:
            c = mix(c, (150, 110, 50, 255), 0.18 * (1.0 - y / 34.0))
        return c

    return pixel


def page_back(width, height):
    """Old paper, darker at the edges: the log's side of the page."""
    paper, edge_colour = (84, 66, 48, 235), (46, 34, 26, 235)

    def pixel(x, y):
        dx = min(x, width - 1 - x) / (width / 2.0)
        dy = min(y, height - 1 - y) / (height / 2.0)
        c = mix(edge_colour, paper, min(1.0, min(dx, dy) * 4))
        c = mix(c, (0, 0, 0, 255), 0.05 * (0.5 + 0.5 * math.sin(x * 0.17 + y * 0.05)))
        if min(x, y, width - 1 - x, height - 1 - y) < 3:
            return BORDER
        return c

    return pixel


def badge(fill, mark):
    """A round badge in fill with mark(x, y) -> colour or None drawn over it."""
    base = circle(ICON, fill, mix(fill, (0, 0, 0, 255), 0.45), 2)

    def pixel(x, y):
        c = base(x, y)
        if c[3] == 0:
            return c
        m = mark(x, y)
        return m if m else c

    return pixel


def person_mark(x, y):
    """Head and shoulders in white."""
    white = (255, 250, 235, 255)
    if math.hypot(x - 15.5, y - 11.5) < 5:
        return white
    if y >= 18 and y <= 25 and abs(x - 15.5) < 9 - (25 - y) * 0.4:
        return white
    return None


def cross_mark(x, y):
    """An X in white."""
    u, v = x - 15.5, y - 15.5
    if abs(u) < 8 and (abs(u - v) < 2.2 or abs(u + v) < 2.2):
        return (255, 250, 235, 255)
    return None


def goods_mark(x, y):
    """A small chest: lid and box."""
    wood, band = (150, 90, 40, 255), (255, 220, 90, 255)
    if 9 <= x <= 22 and 11 <= y <= 22:
        if y in (15, 16) or x in (15, 16):
            return band
        return wood
    return None


def cloud_mark(x, y):
    """A dark cloud: bad luck."""
    grey = (70, 70, 80, 255)
    for cx, cy, r in ((12, 16, 5), (19, 14, 6), (23, 18, 4), (16, 19, 5)):
        if math.hypot(x - cx, y - cy) < r:
            return grey
    return None


def coin_mark(x, y):
    """A coin with a square hole."""
    d = math.hypot(x - 15.5, y - 15.5)
    if abs(x - 15.5) < 2.5 and abs(y - 15.5) < 2.5:
        return None
    if d < 8:
        return GOLD if d < 6.5 else (180, 130, 20, 255)
    return None


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "card_back.png"), CARD_W, CARD_H, card_back(CARD_W, CARD_H))
    png(os.path.join(OUT, "page_back.png"), 256, 256, page_back(256, 256))
    png(os.path.join(OUT, "icon_met.png"), ICON, ICON, badge((80, 170, 90, 255), person_mark))
    png(os.path.join(OUT, "icon_missed.png"), ICON, ICON, badge((170, 70, 60, 255), cross_mark))
    png(os.path.join(OUT, "icon_goods.png"), ICON, ICON, badge((80, 130, 200, 255), goods_mark))
    png(os.path.join(OUT, "icon_bad.png"), ICON, ICON, badge((150, 150, 160, 255), cloud_mark))
    png(os.path.join(OUT, "icon_money.png"), ICON, ICON, badge((120, 70, 150, 255), coin_mark))
    return 0


if __name__ == "__main__":
    sys.exit(main())
