#!/usr/bin/env python3
"""Writes the head pictures of the sample pets under ui/image/pet/: the fire
fox (orange face, pointed ears) and the stone turtle (green round face on a
shell), each 96 x 96 like the default head.

Run from the repository: python3 tools/art/make_pet_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import mix, png  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "pet")

SIZE = 96
CLEAR = (0, 0, 0, 0)
EYE = (30, 20, 20, 255)


def inside_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def backdrop(px, py, ring):
    """The round plate behind every head, with a darker ring."""
    d = math.hypot(px - SIZE / 2.0, py - SIZE / 2.0)
    r = SIZE / 2.0 - 1
    if d > r:
        return None
    if d > r - 4:
        return ring
    return mix((250, 240, 220, 255), (215, 200, 175, 255), py / SIZE)


def fox(x, y):
    px, py = x + 0.5, y + 0.5
    plate = backdrop(px, py, (150, 60, 20, 255))
    if plate is None:
        return CLEAR
    fur, dark, light = (235, 120, 40, 255), (150, 60, 20, 255), (255, 235, 210, 255)
    ears = (((22, 46), (30, 12), (44, 36)), ((74, 46), (66, 12), (52, 36)))
    for ear in ears:
        if inside_triangle(px, py, *ear):
            return dark
    # Face: a wide ellipse narrowing to the snout.
    fx, fy = (px - 48) / 30.0, (py - 54) / 26.0
    if fx * fx + fy * fy <= 1.0 or inside_triangle(px, py, (26, 58), (70, 58), (48, 82)):
        if inside_triangle(px, py, (36, 62), (60, 62), (48, 80)):
            if math.hypot(px - 48, py - 78) < 4:
                return EYE
            return light
        for ex in (37, 59):
            if math.hypot(px - ex, py - 50) < 4:
                return EYE
        return fur
    return plate


def turtle(x, y):
    px, py = x + 0.5, y + 0.5
    plate = backdrop(px, py, (40, 80, 50, 255))
    if plate is None:
        return CLEAR
    shell, edge, skin = (110, 90, 60, 255), (70, 55, 35, 255), (120, 180, 110, 255)
    # The shell low behind the head, with a hexagon pattern of darker lines.
    sx, sy = (px - 48) / 38.0, (py - 78) / 20.0
    head = math.hypot(px - 48, py - 46) <= 24
    if head:
        for ex in (39, 57):
            if math.hypot(px - ex, py - 42) < 4:
                return EYE
        if 52 <= py <= 54 and abs(px - 48) < 10:
            return (60, 90, 55, 255)
        return skin
    if sx * sx + sy * sy <= 1.0:
        if sx * sx + sy * sy > 0.8 or int(px) % 16 == 0:
            return edge
        return shell
    return plate


def main():
    png(os.path.join(OUT, "head_fox.png"), SIZE, SIZE, fox)
    png(os.path.join(OUT, "head_turtle.png"), SIZE, SIZE, turtle)
    return 0


if __name__ == "__main__":
    sys.exit(main())
