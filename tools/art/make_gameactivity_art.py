#!/usr/bin/env python3
"""Writes the two activity lists' art under ui/image/function/gameactivity/:
an icon and an award picture for each activity (icon_<ID>.png and
award_<ID>.png, IDs 1-14), the row back, the highlight frame that marks a row
with something to do, and the sign that points at a row.

Run from the repository: python3 tools/art/make_gameactivity_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded, arrow, star  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "function", "gameactivity")

GOLD = (250, 205, 40, 255)
BRONZE = (170, 120, 60, 255)
CLEAR = (0, 0, 0, 0)

# One colour per activity ID, and the emblem drawn on its icon.
ACTIVITIES = {
    1: ((150, 40, 40, 255), "skull"),
    2: ((40, 120, 60, 255), "drop"),
    3: ((120, 80, 40, 255), "sword"),
    4: ((40, 100, 140, 255), "paw"),
    5: ((110, 60, 130, 255), "sword"),
    6: ((60, 60, 70, 255), "chain"),
    7: ((70, 50, 120, 255), "tower"),
    8: ((170, 130, 30, 255), "coin"),
    9: ((150, 70, 40, 255), "gift"),
    10: ((40, 110, 120, 255), "seven"),
    11: ((160, 60, 100, 255), "bag"),
    12: ((180, 120, 20, 255), "bowl"),
    13: ((60, 130, 80, 255), "arrow"),
    14: ((90, 40, 40, 255), "sword"),
}


def emblem(kind, u, v):
    """The emblem's colour at u, v in -1..1, or None."""
    light = (255, 240, 200, 255)
    if kind == "skull":
        if math.hypot(u + 0.22, v + 0.1) < 0.14 or math.hypot(u - 0.22, v + 0.1) < 0.14:
            return (30, 10, 10, 255)
        if math.hypot(u, v + 0.05) < 0.5 or (-0.25 < u < 0.25 and 0.3 < v < 0.6):
            return light
    elif kind == "drop":
        if math.hypot(u, v - 0.2) < 0.4 or (abs(u) < 0.4 * (v + 0.6) and -0.6 < v < 0.2):
            return (130, 220, 255, 255)
    elif kind == "sword":
        if abs(u + v) < 0.14 and -0.6 < u < 0.5:
            return (220, 230, 240, 255)
        if abs(u - v - 0.5) < 0.1 and 0.15 < u < 0.55:
            return GOLD
    elif kind == "paw":
        if math.hypot(u, v - 0.2) < 0.32:
            return light
        for cx, cy in ((-0.4, -0.2), (-0.14, -0.45), (0.14, -0.45), (0.4, -0.2)):
            if math.hypot(u - cx, v - cy) < 0.14:
                return light
    elif kind == "chain":
        for cx in (-0.3, 0.3):
            d = math.hypot((u - cx) / 1.3, v)
            if 0.2 < d < 0.34:
                return (200, 200, 210, 255)
    elif kind == "tower":
        if -0.3 < u < 0.3 and -0.4 < v < 0.6:
            return light if int((v + 0.4) * 5) % 2 == 0 else (200, 180, 255, 255)
        if abs(u) < 0.45 and -0.55 < v < -0.4:
            return light
    elif kind == "coin":
        d = math.hypot(u, v)
        if d < 0.55:
            return GOLD if d > 0.42 or abs(u) > 0.12 else (120, 80, 10, 255)
    elif kind == "gift":
        if abs(u) < 0.1 or abs(v + 0.05) < 0.09:
            return (255, 230, 120, 255)
        if -0.55 < u < 0.55 and -0.45 < v < 0.55:
            return (220, 50, 50, 255)
    elif kind == "seven":
        if -0.45 < u < 0.45 and -0.55 < v < -0.35:
            return light
        if abs(u - 0.35 + (v + 0.35) * 0.55) < 0.13 and -0.4 < v < 0.6:
            return light
    elif kind == "bag":
        if math.hypot(u, v - 0.15) < 0.45 or (abs(u) < 0.18 and -0.5 < v < -0.2):
            return (240, 200, 150, 255)
    elif kind == "bowl":
        if v > 0 and math.hypot(u, v) < 0.6:
            return (230, 170, 40, 255)
        if -0.1 < v < 0.05 and abs(u) < 0.62:
            return GOLD
        if math.hypot(u, v + 0.25) < 0.22:
            return (255, 220, 90, 255)
    elif kind == "arrow":
        if abs(u) < 0.15 and -0.1 < v < 0.6:
            return light
        if v <= -0.1 and abs(u) < (v + 0.6) * 0.9 and v > -0.6:
            return light
    return None


def disc(size, fill, kind):
    r = size / 2.0 - 1

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2.0, y + 0.5 - size / 2.0
        d = math.hypot(dx, dy)
        if d > r:
            return CLEAR
        if d > r - 4:
            return GOLD
        e = emblem(kind, dx / (r - 4), dy / (r - 4))
        return e if e else mix(fill, (0, 0, 0, 255), 0.35 * (dy / r + 1) / 2)

    return pixel


def award(size, fill, kind):
    """The award picture: a square tile with the emblem and a star corner."""
    tile = rounded(size, size, 8, mix(fill, (255, 255, 255, 255), 0.25), fill, BRONZE, 3)
    corner = star(18, GOLD, BRONZE)

    def pixel(x, y):
        if x >= size - 20 and y < 20 and x - (size - 19) >= 0 and y - 1 >= 0:
            c = corner(x - (size - 19), y - 1)
            if c[3]:
                return c
        base = tile(x, y)
        if not base[3]:
            return base
        e = emblem(kind, (x + 0.5 - size / 2.0) / (size / 2.0 - 6), (y + 0.5 - size / 2.0) / (size / 2.0 - 6))
        return e if e else base

    return pixel


def highlight(size):
    """A glowing frame laid over a row: clear inside, a bright edge fading in."""

    def pixel(x, y):
        edge = min(x, y, size - 1 - x, size - 1 - y)
        if edge >= 8:
            return CLEAR
        a = int(230 * (1 - edge / 8.0))
        return (255, 230, 90, a)

    return pixel


def main():
    for aid, (fill, kind) in ACTIVITIES.items():
        png(os.path.join(OUT, "icon_%d.png" % aid), 80, 80, disc(80, fill, kind))
        png(os.path.join(OUT, "award_%d.png" % aid), 64, 64, award(64, fill, kind))
    png(os.path.join(OUT, "row_back.png"), 64, 64,
        rounded(64, 64, 12, (184, 154, 110, 240), (150, 120, 84, 240), BRONZE, 2))
    png(os.path.join(OUT, "highlight.png"), 48, 48, highlight(48))
    png(os.path.join(OUT, "sign.png"), 56, 40, arrow(56, 40, (255, 90, 60, 255), (255, 240, 200, 255)))
    png(os.path.join(OUT, "count_back.png"), 48, 32, rounded(48, 32, 8, (20, 16, 12, 200), (20, 16, 12, 200),
                                                               BRONZE, 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
