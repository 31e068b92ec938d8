#!/usr/bin/env python3
"""Writes the three places of the famous persons' visit scene under
ui/image/famous/scene/: small painted landscapes of a famous mountain
(mountain.png), a market street (market.png) and the imperial palace
(palace.png), 520 x 220 each, with soft edges from supersampling.

Run from the repository: python3 tools/art/make_famous_scene_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, mix, png  # noqa: E402

SCENE = os.path.join(OUT, "famous", "scene")
W, H = 520, 220
STEPS = 2


def noise(x, y):
    """A cheap repeatable value in 0..1 for brush texture."""
    v = math.sin(x * 12.9898 + y * 78.233) * 43758.5453
    return v - math.floor(v)


def sky(y, top, bottom):
    return mix(top, bottom, min(1.0, y / (H * 0.7)))


def ridge(x, base, height, waves):
    """A mountain outline: base minus a sum of pointed waves (y grows
    downwards); each wave peaks sharply where |cos| is 1."""
    h = 0.0
    for amp, freq, phase in waves:
        h += amp * abs(math.cos(x * freq + phase)) ** 3
    return base - height * h


def mountain(x, y):
    c = sky(y, (150, 190, 220, 255), (235, 225, 200, 255))
    # Sun behind the peaks.
    if math.hypot(x - 420, y - 46) < 24:
        c = mix(c, (250, 230, 180, 255), 0.8)
    far = ridge(x, 140, 80, [(0.7, 0.011, 0.5), (0.3, 0.031, 2.0)])
    mid = ridge(x, 190, 160, [(0.8, 0.0075, 2.4), (0.2, 0.043, 1.0)])
    near = ridge(x, 205, 40, [(0.6, 0.017, 0.2), (0.4, 0.045, 4.0)])
    if y > far:
        c = mix((150, 165, 180, 255), c, 0.35)
    if y > mid:
        c = mix((95, 120, 115, 255), (60, 80, 70, 255), min(1.0, (y - mid) / 70.0))
        # Light on the left flanks, snow on the highest peaks.
        if ridge(x - 3, 190, 160, [(0.8, 0.0075, 2.4), (0.2, 0.043, 1.0)]) > mid:
            c = mix(c, (200, 210, 200, 255), 0.25)
        if mid < 70 and y < mid + 14 * (1 - mid / 70.0) + 4:
            c = mix(c, (245, 245, 250, 255), 0.85)
    # Mist band.
    if 140 < y < 172:
        c = mix(c, (235, 235, 230, 255), 0.4 * (1 - abs(y - 156) / 16.0))
    if y > near:
        c = mix((60, 95, 60, 255), (35, 55, 35, 255), min(1.0, (y - near) / 40.0))
    # Pines standing on the near ridge.
    px = x % 23
    foot = ridge(x - px + 11, 205, 40, [(0.6, 0.017, 0.2), (0.4, 0.045, 4.0)]) + 6
    if foot - 34 < y < foot and abs(px - 11) < (y - (foot - 34)) * 0.28:
        c = (28, 50, 34, 255)
    return c


def market(x, y):
    c = sky(y, (240, 200, 150, 255), (250, 235, 205, 255))
    ground = 170
    # Houses: blocks of walls with dark tiled roofs, alternating heights.
    house = x // 104
    hx = x % 104
    top = 70 + (house % 2) * 22
    if 6 < hx < 98 and top < y < ground:
        wall = (200, 180, 150, 255) if house % 2 else (185, 160, 130, 255)
        c = wall
        # Windows and a door.
        if top + 30 < y < top + 50 and (18 < hx < 36 or 68 < hx < 86):
            c = (90, 60, 40, 255)
        if y > ground - 40 and 42 < hx < 62:
            c = (110, 70, 45, 255)
    roof = top - 2 + abs(hx - 52) * 0.28
    if 0 < hx < 104 and top - 24 < y <= top and y > roof - 24:
        c = (70, 70, 80, 255)
    # Red lanterns under the eaves.
    for lx in (24, 80):
        if math.hypot(hx - lx, y - (top + 12)) < 6:
            c = (220, 60, 40, 255)
    # Street.
    if y >= ground:
        c = mix((175, 150, 115, 255), (140, 115, 85, 255), (y - ground) / (H - ground))
        if (x // 40 + y // 12) % 2 == 0:
            c = mix(c, (120, 100, 75, 255), 0.15)
    # Stalls with striped awnings.
    for sx in (70, 250, 430):
        if sx - 40 < x < sx + 40 and 150 < y < 166:
            c = (230, 230, 220, 255) if (x // 10) % 2 else (60, 120, 170, 255)
        if sx - 36 < x < sx + 36 and 166 <= y < 196:
            c = (120, 80, 50, 255)
        if sx - 30 < x < sx + 30 and 168 < y < 176 and (x // 8) % 3:
            c = (240, 190, 60, 255)
    return c


def palace(x, y):
    c = sky(y, (120, 150, 210, 255), (230, 220, 230, 255))
    cx = W / 2
    # Clouds.
    for kx, ky, r in ((90, 40, 18), (115, 36, 22), (140, 42, 16), (420, 56, 16), (442, 50, 20)):
        if math.hypot(x - kx, (y - ky) * 1.6) < r:
            c = mix(c, (250, 250, 250, 255), 0.85)
    # Stone terrace in three steps.
    for i, (half, top) in enumerate(((250, 196), (215, 182), (180, 168))):
        if abs(x - cx) < half and y >= top:
            c = mix((225, 222, 210, 255), (190, 185, 170, 255), i / 2.0)
            # White marble rails along each step's edge.
            if y < top + 3:
                c = (245, 242, 235, 255)
    # The stair up the middle.
    if abs(x - cx) < 30 and y >= 168 and int(y) % 5 == 0:
        c = (170, 165, 150, 255)
    # Red hall with columns.
    if abs(x - cx) < 140 and 96 < y < 168:
        c = (175, 45, 35, 255)
        if int(abs(x - cx)) % 34 < 6:
            c = (140, 30, 25, 255)
        if abs(x - cx) < 22 and y > 112:
            c = (120, 80, 30, 255)
    # Golden roof with upturned eaves, two tiers.
    for half, top, bottom in ((185, 74, 98), (120, 40, 62)):
        dx = abs(x - cx)
        if dx < half and top < y < bottom:
            lift = max(0.0, (dx - (half - 30)) / 30.0) * 10
            if y > top + (bottom - top) * 0.2 + dx * 0.05 - lift:
                c = mix((240, 190, 60, 255), (200, 140, 30, 255), (y - top) / float(bottom - top))
    # Upper hall wall.
    if abs(x - cx) < 95 and 62 <= y <= 76:
        c = (175, 45, 35, 255)
    # Ground in front.
    if y > 200:
        c = mix(c, (200, 195, 180, 255), 0.6)
    return c


def painted(colour):
    """Supersampled, with a faint paper grain and a soft dark vignette."""

    def pixel(x, y):
        total = [0.0, 0.0, 0.0]
        for j in range(STEPS):
            for i in range(STEPS):
                c = colour(x + (i + 0.5) / STEPS, y + (j + 0.5) / STEPS)
                for k in range(3):
                    total[k] += c[k]
        n = STEPS * STEPS
        c = tuple(int(round(t / n)) for t in total) + (255,)
        grain = (noise(x, y) - 0.5) * 10
        c = tuple(max(0, min(255, int(c[k] + grain))) for k in range(3)) + (255,)
        dx = (x - W / 2) / (W / 2)
        dy = (y - H / 2) / (H / 2)
        v = min(1.0, max(0.0, (dx * dx + dy * dy - 0.6) / 1.4))
        return mix(c, (40, 30, 20, 255), 0.45 * v)

    return pixel


def main():
    for name, colour in (("mountain.png", mountain), ("market.png", market), ("palace.png", palace)):
        png(os.path.join(SCENE, name), W, H, painted(colour))
    return 0


if __name__ == "__main__":
    sys.exit(main())
