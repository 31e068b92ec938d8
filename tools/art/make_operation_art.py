#!/usr/bin/env python3
"""Writes the operations notice's art under ui/image/function/operation/:
the event banner (a sunrise over hills behind a red ribbon), the opening
banner the update folder's notice uses (lanterns on a night sky) and three
round event icons (a calendar page, a gift, a key).

Run from the repository: python3 tools/art/make_operation_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "function", "operation")

GOLD = (250, 205, 40, 255)
CLEAR = (0, 0, 0, 0)


def framed(width, height, inner):
    """inner(x, y) inside a 3-pixel gold frame."""
    def pixel(x, y):
        if min(x, y, width - 1 - x, height - 1 - y) < 3:
            return GOLD
        return inner(x, y)

    return pixel


def sunrise(width, height):
    def inner(x, y):
        sky = mix((255, 170, 90, 255), (255, 235, 180, 255), y / float(height - 1))
        if math.hypot(x - width * 0.5, y - height * 0.62) < height * 0.3:
            sky = (255, 120, 40, 255)
        hill = height * 0.68 + 10 * math.sin(x * 0.04) + 6 * math.sin(x * 0.11)
        if y > hill:
            sky = mix((70, 120, 80, 255), (40, 80, 55, 255), (y - hill) / float(height))
        if abs(y - height * 0.2) < 14 and width * 0.15 < x < width * 0.85:
            sky = mix((200, 40, 35, 255), (150, 25, 20, 255), abs(y - height * 0.2) / 14.0)
        return sky

    return framed(width, height, inner)


def lanterns(width, height):
    def inner(x, y):
        c = mix((25, 30, 70, 255), (60, 40, 90, 255), y / float(height - 1))
        if (x * 7 + y * 13) % 97 == 0:
            c = (255, 250, 220, 255)
        for i in range(5):
            cx = width * (0.12 + 0.19 * i)
            cy = height * (0.45 + 0.12 * math.sin(i * 1.7))
            if abs(x - cx) < 1.5 and y < cy:
                c = (40, 30, 20, 255)
            if ((x - cx) / 18.0) ** 2 + ((y - cy) / 24.0) ** 2 < 1:
                c = mix((255, 90, 50, 255), (200, 30, 20, 255), abs(x - cx) / 18.0)
        return c

    return framed(width, height, inner)


def disc(size, fill, emblem):
    r = size / 2.0 - 1

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2.0, y + 0.5 - size / 2.0
        d = math.hypot(dx, dy)
        if d > r:
            return CLEAR
        if d > r - 3:
            return GOLD
        e = emblem(dx / (r - 3), dy / (r - 3))
        return e if e else mix(fill, (0, 0, 0, 255), 0.3 * (dy / r + 1) / 2)

    return pixel


def calendar(u, v):
    if -0.5 < u < 0.5 and -0.5 < v < 0.55:
        if v < -0.25:
            return (210, 45, 40, 255)
        if abs(u) < 0.3 and abs(v - 0.15) < 0.22 and (int((u + 0.3) * 10) + int((v + 0.1) * 10)) % 2 == 0:
            return (120, 90, 60, 255)
        return (250, 245, 230, 255)
    return None


def gift(u, v):
    if abs(u) < 0.12 or abs(v + 0.05) < 0.1:
        return (255, 230, 120, 255)
    if -0.6 < u < 0.6 and -0.45 < v < 0.6:
        return (220, 50, 50, 255)
    return None


def key(u, v):
    if 0.12 < math.hypot(u + 0.3, v) < 0.32:
        return (255, 220, 90, 255)
    if -0.05 < u < 0.6 and abs(v) < 0.08:
        return (255, 220, 90, 255)
    if 0.35 < u < 0.45 and 0 < v < 0.25:
        return (255, 220, 90, 255)
    return None


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "banner_event.png"), 340, 120, sunrise(340, 120))
    png(os.path.join(OUT, "banner_open.png"), 340, 120, lanterns(340, 120))
    png(os.path.join(OUT, "icon_login.png"), 56, 56, disc(56, (60, 110, 170, 255), calendar))
    png(os.path.join(OUT, "icon_gift.png"), 56, 56, disc(56, (120, 60, 150, 255), gift))
    png(os.path.join(OUT, "icon_code.png"), 56, 56, disc(56, (40, 120, 90, 255), key))


if __name__ == "__main__":
    main()
