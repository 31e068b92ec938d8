#!/usr/bin/env python3
"""Writes the activity list's and the level gifts' art under
ui/image/function/activity/: the list button, the row icons (gift, ghost
night, sign-in, festival, first charge), the backs of the list, the page and
a gift row, the title banner, the page picture and the "taken" stamp.

Run from the repository: python3 tools/art/make_activity_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "function", "activity")

GOLD = (250, 205, 40, 255)
BRONZE = (170, 120, 60, 255)
CLEAR = (0, 0, 0, 0)


def disc(size, fill, border, emblem):
    """A round icon: a coloured disc, a gold ring and an emblem drawn by
    emblem(u, v) with u, v in -1..1 (None leaves the disc)."""
    r = size / 2.0 - 1

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2.0, y + 0.5 - size / 2.0
        d = math.hypot(dx, dy)
        if d > r:
            return CLEAR
        if d > r - 3:
            return GOLD
        c = mix(fill, (0, 0, 0, 255), 0.35 * (dy / r + 1) / 2)
        e = emblem(dx / (r - 3), dy / (r - 3))
        return e if e else c

    return pixel


def gift(u, v):
    if abs(u) < 0.12 or abs(v + 0.05) < 0.1:
        return (255, 230, 120, 255)
    if -0.6 < u < 0.6 and -0.45 < v < 0.6:
        return (220, 50, 50, 255)
    return None


def ghost(u, v):
    if math.hypot(u + 0.22, v + 0.2) < 0.12 or math.hypot(u - 0.22, v + 0.2) < 0.12:
        return (20, 20, 40, 255)
    body = (math.hypot(u, v + 0.15) < 0.5) or (-0.5 < u < 0.5 and -0.15 < v < 0.55 + 0.08 * math.sin(u * 18))
    return (235, 240, 255, 255) if body else None


def sign(u, v):
    if -0.5 < u < 0.5 and -0.6 < v < 0.6:
        if abs(v - 0.25 * u - 0.05) < 0.08 and -0.35 < u < 0.35:
            return (200, 40, 40, 255)
        return (250, 240, 215, 255)
    return None


def festival(u, v):
    a = math.atan2(v, u)
    d = math.hypot(u, v)
    star = 0.35 + 0.25 * math.cos(5 * a)
    return (255, 120, 60, 255) if d < star else None


def coin(u, v):
    d = math.hypot(u, v)
    if d < 0.6:
        if abs(u) < 0.18 and abs(v) < 0.18:
            return (120, 80, 10, 255)
        return mix((255, 225, 90, 255), (210, 150, 20, 255), (v + 0.6) / 1.2)
    return None


def stamp(width, height):
    """A red seal: a tilted double frame with a tick inside."""
    red = (215, 40, 35, 240)
    angle = -0.25
    ca, sa = math.cos(angle), math.sin(angle)

    def pixel(x, y):
        u = (x - width / 2.0) * ca - (y - height / 2.0) * sa
        v = (x - width / 2.0) * sa + (y - height / 2.0) * ca
        hw, hh = width * 0.38, height * 0.3
        edge = max(abs(u) - hw, abs(v) - hh)
        if -4 < edge <= 0 or -10 < edge <= -7:
            return red
        if edge <= -10:
            # The tick.
            if abs(v - (u + 8) * 0.9) < 4 and -22 < u < -4:
                return red
            if abs(v + (u + 4) * 0.75 - 10) < 4 and -6 < u < 26:
                return red
        return CLEAR

    return pixel


def banner(width, height):
    """A lacquer banner with gold ends."""
    def pixel(x, y):
        edge = min(x, width - 1 - x)
        if edge < 24:
            c = mix(GOLD, BRONZE, y / float(height - 1))
            return c if abs(y - height / 2.0) < height / 2.0 - (24 - edge) * 0.6 else CLEAR
        c = mix((150, 40, 30, 255), (90, 20, 16, 255), y / float(height - 1))
        if y < 3 or y > height - 4:
            return GOLD
        return c

    return pixel


def page_art(width, height):
    """A scroll of paper with ink-wash hills."""
    def pixel(x, y):
        c = mix((236, 222, 190, 255), (214, 196, 160, 255), y / float(height - 1))
        hill = height * 0.72 + 6 * math.sin(x * 0.15)
        if y > hill:
            c = mix(c, (90, 110, 100, 255), 0.35)
        edge = min(x, y, width - 1 - x, height - 1 - y)
        if edge < 3:
            return BRONZE
        return c

    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "list_btn.png"), 228, 64,
        rounded(228, 64, 12, (110, 70, 40, 255), (70, 42, 26, 255), BRONZE, 3))
    for name, fill, emblem in [("gift", (150, 30, 30, 255), gift), ("ghost", (40, 40, 90, 255), ghost),
                               ("sign", (40, 110, 60, 255), sign), ("festival", (120, 40, 120, 255), festival),
                               ("charge", (160, 100, 20, 255), coin)]:
        png(os.path.join(OUT, "icon_%s.png" % name), 52, 52, disc(52, fill, GOLD, emblem))
    png(os.path.join(OUT, "list_back.png"), 64, 64, rounded(64, 64, 12, (40, 30, 24, 230), (30, 22, 18, 230), BRONZE, 2))
    png(os.path.join(OUT, "page_back.png"), 64, 64, rounded(64, 64, 12, (52, 40, 32, 230), (36, 28, 22, 230), BRONZE, 2))
    png(os.path.join(OUT, "gift_row.png"), 64, 64,
        rounded(64, 64, 12, (90, 64, 44, 255), (60, 42, 30, 255), (200, 160, 90, 255), 2))
    png(os.path.join(OUT, "title_banner.png"), 420, 56, banner(420, 56))
    png(os.path.join(OUT, "page_art.png"), 64, 64, page_art(64, 64))
    png(os.path.join(OUT, "stamp_taken.png"), 110, 80, stamp(110, 80))
    return 0


if __name__ == "__main__":
    sys.exit(main())
