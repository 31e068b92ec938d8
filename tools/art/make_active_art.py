#!/usr/bin/env python3
"""Writes the activeness screen's chests under ui/image/function/activity/:
four chests (wood, silver, jade, gold), each closed (youliang.png,
jingzhi.png, chuanshuo.png, shenggong.png) and opened (the same names with
"1"), the points bar (active_bar_bg.png, active_bar_fill.png) and the
marker that rides on it (active_marker.png).

Run from the repository: python3 tools/art/make_active_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "function", "activity")

CLEAR = (0, 0, 0, 0)
DARK = (40, 24, 14, 255)
GOLD = (250, 205, 40, 255)

CHESTS = [
    ("youliang", (150, 95, 50, 255), (110, 70, 40, 255)),
    ("jingzhi", (170, 180, 195, 255), (110, 120, 140, 255)),
    ("chuanshuo", (60, 160, 110, 255), (30, 100, 70, 255)),
    ("shenggong", (235, 180, 40, 255), (180, 110, 20, 255)),
]

W, H = 80, 72


def chest(body, band, opened):
    """A chest seen from the front: a box with metal bands and a lock; the
    opened one has its lid tipped back and light rising from it."""
    box_top = 34

    def pixel(x, y):
        inside_x = 8 <= x < W - 8
        if opened:
            if inside_x and 10 <= y < 22:
                # The lid tipped back, seen from below.
                return mix(band, DARK, 0.3) if y < 12 or y > 19 else mix(body, DARK, 0.45)
            if inside_x and 22 <= y < box_top:
                # The light of what is inside.
                glow = 1.0 - abs(x - W / 2.0) / (W / 2.0 - 8)
                return mix((255, 250, 200, 255), GOLD, 1.0 - glow)
        else:
            if inside_x and 16 <= y < box_top:
                # The rounded lid.
                dy = box_top - y
                curve = 18 * math.sqrt(max(0.0, 1 - ((x - W / 2.0) / (W / 2.0 - 8)) ** 2))
                if dy > curve:
                    return CLEAR
                if y >= box_top - 3:
                    return DARK
                return mix(body, band, (box_top - y) / 18.0)
        if inside_x and box_top <= y < H - 4:
            if x < 11 or x >= W - 11 or y >= H - 7 or abs(x - 24) < 3 or abs(x - (W - 25)) < 3:
                return band
            if abs(x - W / 2.0) < 6 and box_top + 4 <= y < box_top + 16:
                return GOLD if not opened else mix(GOLD, DARK, 0.2)
            return mix(body, DARK, (y - box_top) / 80.0)
        return CLEAR

    return pixel


def marker(width, height):
    """A small gold pointer standing on the bar."""
    def pixel(x, y):
        half = (height - y) * (width / 2.0) / height
        if abs(x + 0.5 - width / 2.0) <= half:
            return GOLD if abs(x + 0.5 - width / 2.0) < half - 1.5 else DARK
        return CLEAR

    return pixel


def bar(width, height, top, bottom, border):
    """A flat bar with a thin border; the fill is drawn at its full width
    because the bar shows a share of the picture's own width."""
    def pixel(x, y):
        if border and (x < 2 or y < 2 or x >= width - 2 or y >= height - 2):
            return border
        return mix(top, bottom, y / float(height - 1))

    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, body, band in CHESTS:
        png(os.path.join(OUT, name + ".png"), W, H, chest(body, band, False))
        png(os.path.join(OUT, name + "1.png"), W, H, chest(body, band, True))
    png(os.path.join(OUT, "active_marker.png"), 24, 20, marker(24, 20))
    png(os.path.join(OUT, "active_bar_bg.png"), 904, 24, bar(904, 24, (30, 22, 18, 255), (20, 14, 10, 255), (200, 160, 90, 255)))
    png(os.path.join(OUT, "active_bar_fill.png"), 900, 20, bar(900, 20, (140, 235, 110, 255), (60, 170, 50, 255), None))
    return 0


if __name__ == "__main__":
    sys.exit(main())
