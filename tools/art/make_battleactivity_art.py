#!/usr/bin/env python3
"""Writes the battle activity screens' art under ui/image/function/battleactivity/:
the difficulty panel's back and selection frame, a round icon per difficulty
(easy, normal, hard, and the two fixed-time ones), a scene picture and a
prize picture per difficulty, and the three rule pictures of the fixed-time
screen (time, fight, prize).

Run from the repository: python3 tools/art/make_battleactivity_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "function", "battleactivity")

GOLD = (250, 205, 40, 255)
BRONZE = (170, 120, 60, 255)
CLEAR = (0, 0, 0, 0)


def disc(size, fill, stars):
    """A round icon with a gold ring and `stars` small stars across it."""
    r = size / 2.0 - 1

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2.0, y + 0.5 - size / 2.0
        d = math.hypot(dx, dy)
        if d > r:
            return CLEAR
        if d > r - 3:
            return GOLD
        for i in range(stars):
            cx = (i - (stars - 1) / 2.0) * size * 0.26
            a = math.atan2(dy, dx - cx)
            rr = math.hypot(dx - cx, dy)
            if rr < size * 0.12 * (0.6 + 0.4 * math.cos(5 * a)):
                return (255, 235, 130, 255)
        return mix(fill, (0, 0, 0, 255), 0.35 * (dy / r + 1) / 2)

    return pixel


def scene(width, height, sky, ground, peaks):
    """A small landscape: sky, hills of `peaks` bumps and a ground band."""

    def pixel(x, y):
        if x < 2 or y < 2 or x >= width - 2 or y >= height - 2:
            return BRONZE
        hill = height * 0.55 - height * 0.18 * abs(math.sin(x * math.pi * peaks / width))
        if y > height * 0.8:
            return ground
        if y > hill:
            return mix(ground, (30, 60, 30, 255), 0.4)
        return mix(sky, (255, 255, 255, 255), 0.5 * (1 - y / height))

    return pixel


def chest(size, colour):
    def pixel(x, y):
        u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
        if -0.75 < u < 0.75 and -0.2 < v < 0.65:
            if abs(u) < 0.1 or abs(v - 0.05) < 0.06:
                return GOLD
            return colour
        if -0.75 < u < 0.75 and -0.6 < v <= -0.2 and (u * u) / 0.56 + ((v + 0.2) ** 2) / 0.16 < 1:
            return mix(colour, (255, 255, 255, 255), 0.2)
        return CLEAR

    return pixel


def rule(size, kind):
    back = rounded(size, size, 10, (70, 52, 36, 255), (46, 34, 24, 255), BRONZE, 2)

    def pixel(x, y):
        u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
        if kind == "time":
            d = math.hypot(u, v)
            if 0.5 < d < 0.62:
                return GOLD
            if (abs(u) < 0.06 and -0.42 < v < 0) or (abs(v) < 0.06 and 0 < u < 0.32):
                return GOLD
        elif kind == "fight":
            if abs(u - v) < 0.1 and abs(u) < 0.55 or abs(u + v) < 0.1 and abs(u) < 0.55:
                return (220, 220, 235, 255)
        else:
            p = chest(size, (180, 60, 40, 255))(x, y)
            if p[3]:
                return p
        return back(x, y)

    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "panel_back.png"), 64, 64,
        rounded(64, 64, 12, (62, 46, 34, 235), (40, 30, 22, 235), BRONZE, 3))
    png(os.path.join(OUT, "panel_mark.png"), 64, 64,
        rounded(64, 64, 12, (0, 0, 0, 0), (0, 0, 0, 0), (255, 220, 80, 255), 5))
    icons = [("easy", (60, 150, 70, 255), 1), ("normal", (50, 110, 180, 255), 2), ("hard", (170, 50, 50, 255), 3),
             ("timed1", (120, 80, 160, 255), 1), ("timed2", (150, 60, 120, 255), 2)]
    for name, fill, stars in icons:
        png(os.path.join(OUT, "icon_%s.png" % name), 72, 72, disc(72, fill, stars))
    scenes = [("easy", (120, 180, 230, 255), (90, 140, 60, 255), 2), ("normal", (230, 170, 100, 255),
              (120, 110, 60, 255), 3), ("hard", (90, 60, 110, 255), (70, 50, 50, 255), 4),
              ("timed1", (60, 70, 120, 255), (60, 80, 60, 255), 3), ("timed2", (120, 40, 50, 255),
              (60, 40, 40, 255), 5)]
    for name, sky, ground, peaks in scenes:
        png(os.path.join(OUT, "scene_%s.png" % name), 200, 110, scene(200, 110, sky, ground, peaks))
    for name, colour in [("easy", (120, 90, 50, 255)), ("normal", (60, 100, 170, 255)), ("hard", (170, 50, 50, 255))]:
        png(os.path.join(OUT, "prize_%s.png" % name), 64, 64, chest(64, colour))
    for kind in ("time", "fight", "prize"):
        png(os.path.join(OUT, "rule_%s.png" % kind), 64, 64, rule(64, kind))


if __name__ == "__main__":
    main()
