#!/usr/bin/env python3
"""Writes the world map's art under ui/image/function/worldmap/: the map
(land, sea, roads between the eight places) and one picture per place
(place_1.png .. place_8.png: village, town, pass, forest, desert, snow,
volcano, capital), each a framed scene without text.

Run from the repository: python3 tools/art/make_world_map_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "function", "worldmap")

GOLD = (250, 205, 40, 255)
BRONZE = (150, 100, 50, 255)
CLEAR = (0, 0, 0, 0)

MAP_W, MAP_H = 1280, 720
PLACE_W, PLACE_H = 150, 110
# Centres of the places on the map (top-left origin), in slot order; the
# layout puts its places at the same points.
PLACES = [(230, 520), (470, 600), (420, 380), (190, 250), (700, 470), (650, 170), (960, 300), (1070, 560)]
ROADS = [(0, 1), (0, 2), (2, 3), (1, 4), (2, 4), (3, 5), (5, 6), (4, 6), (6, 7), (4, 7)]


def segment_distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def world_map(x, y):
    # The coast: land left of a wavy line, sea to the right and at the top.
    coast = 1160 + 50 * math.sin(y * 0.011) + 25 * math.sin(y * 0.037)
    top = 70 + 20 * math.sin(x * 0.013)
    sea = x > coast or y < top
    shore = abs(x - coast) < 6 or abs(y - top) < 6
    if sea and not shore:
        return mix((40, 90, 150, 255), (20, 50, 100, 255), y / float(MAP_H))
    if shore:
        return (225, 210, 160, 255)
    land = mix((120, 150, 80, 255), (90, 120, 60, 255), (math.sin(x * 0.02) * math.cos(y * 0.017) + 1) / 2)
    # Hills in the north.
    if (x - 650) ** 2 / 400.0 ** 2 + (y - 160) ** 2 / 110.0 ** 2 < 1:
        land = mix(land, (130, 120, 100, 255), 0.5)
    for a, b in ROADS:
        d = segment_distance(x, y, PLACES[a], PLACES[b])
        if d < 4:
            return (200, 170, 110, 255)
        if d < 6:
            return mix(land, (80, 60, 40, 255), 0.5)
    edge = min(x, y, MAP_W - 1 - x, MAP_H - 1 - y)
    if edge < 8:
        return mix(BRONZE, (60, 40, 20, 255), edge / 8.0)
    return land


def place(sky, ground, emblem):
    """A framed picture: sky over ground and an emblem drawn by emblem(u, v)
    with u, v in -1..1 over the picture (None leaves the backdrop)."""
    def pixel(x, y):
        edge = min(x, y, PLACE_W - 1 - x, PLACE_H - 1 - y)
        if edge < 2:
            return CLEAR
        if edge < 6:
            return mix(GOLD, BRONZE, (y / float(PLACE_H)))
        u = (x - PLACE_W / 2.0) / (PLACE_W / 2.0)
        v = (y - PLACE_H / 2.0) / (PLACE_H / 2.0)
        e = emblem(u, v)
        if e:
            return e
        if v > 0.35:
            return mix(ground, (0, 0, 0, 255), (v - 0.35) * 0.5)
        return mix(sky, (255, 255, 255, 255), (v + 1) * 0.25)

    return pixel


def house(u, v, cx, w, h):
    # A wall with a roof on top.
    if cx - w < u < cx + w and 0.35 - h < v < 0.35:
        if abs(u - cx) < w * 0.25 and v > 0.35 - h * 0.5:
            return (70, 40, 20, 255)
        return (230, 215, 180, 255)
    if 0.35 - h - 0.3 < v <= 0.35 - h and abs(u - cx) < (w + 0.08) * (v - (0.35 - h - 0.3)) / 0.3:
        return (160, 50, 40, 255)
    return None


def village(u, v):
    return house(u, v, -0.35, 0.2, 0.35) or house(u, v, 0.3, 0.25, 0.45)


def town(u, v):
    for cx, w, h in [(-0.55, 0.15, 0.35), (-0.1, 0.2, 0.6), (0.45, 0.18, 0.45)]:
        c = house(u, v, cx, w, h)
        if c:
            return c
    return None


def mountains(u, v, peaks, rock, cap):
    for cx, hgt, wid in peaks:
        top = 0.35 - hgt
        if v > top and abs(u - cx) < wid * (v - top) / hgt and v < 0.36:
            return cap if v < top + hgt * 0.25 else rock
    return None


def pass_(u, v):
    c = mountains(u, v, [(-0.45, 0.9, 0.55), (0.5, 0.8, 0.5)], (110, 100, 90, 255), (200, 200, 200, 255))
    if c:
        return c
    if abs(u) < 0.12 and -0.1 < v < 0.36:
        return (120, 80, 50, 255)
    return None


def forest(u, v):
    for cx in (-0.6, -0.2, 0.2, 0.6):
        if abs(u - cx) < 0.06 and 0.15 < v < 0.4:
            return (90, 60, 30, 255)
        if -0.55 < v < 0.2 and abs(u - cx) < 0.22 * (v + 0.55) / 0.75:
            return (30, 110, 50, 255)
    return None


def desert(u, v):
    if math.hypot(u - 0.5, v + 0.5) < 0.2:
        return (255, 220, 90, 255)
    dune = 0.2 + 0.15 * math.sin(u * 4)
    if v > dune:
        return (230, 190, 110, 255)
    return None


def snow(u, v):
    return mountains(u, v, [(-0.3, 1.0, 0.6), (0.45, 0.7, 0.45)], (200, 215, 235, 255), (255, 255, 255, 255))


def volcano(u, v):
    if abs(u) < 0.25 and -0.75 < v < -0.45 and math.hypot(u * 2, v + 0.6) < 0.4:
        return (255, 120, 30, 255)
    c = mountains(u, v, [(0.0, 0.85, 0.75)], (80, 50, 45, 255), (200, 60, 30, 255))
    return c


def capital(u, v):
    if -0.7 < u < 0.7 and 0.0 < v < 0.36:
        if int((u + 1) * 10) % 3 == 0 and v < 0.1:
            return (120, 110, 100, 255)
        return (170, 160, 150, 255)
    if -0.25 < u < 0.25 and -0.5 < v <= 0.0:
        return (220, 200, 150, 255)
    if -0.4 < v <= -0.5 + 0.0 or (-0.8 < v <= -0.5 and abs(u) < 0.35 * (v + 0.8) / 0.3):
        return (190, 40, 40, 255)
    return None


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "map_bg.png"), MAP_W, MAP_H, world_map)
    scenes = [
        ((140, 190, 230, 255), (110, 150, 70, 255), village),
        ((150, 180, 220, 255), (150, 130, 90, 255), town),
        ((170, 190, 210, 255), (120, 110, 80, 255), pass_),
        ((150, 200, 170, 255), (60, 110, 50, 255), forest),
        ((240, 210, 150, 255), (220, 180, 100, 255), desert),
        ((200, 220, 240, 255), (235, 240, 250, 255), snow),
        ((90, 50, 50, 255), (60, 40, 35, 255), volcano),
        ((120, 160, 220, 255), (130, 130, 120, 255), capital),
    ]
    for i, (sky, ground, emblem) in enumerate(scenes, 1):
        png(os.path.join(OUT, "place_%d.png" % i), PLACE_W, PLACE_H, place(sky, ground, emblem))
    return 0


if __name__ == "__main__":
    sys.exit(main())
