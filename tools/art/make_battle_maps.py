#!/usr/bin/env python3
"""Writes the layer pictures of the sample bundle's battle maps under
scene/art/<map>/ (sky, hills, ground and foreground, the layers and sizes of
the towns of make_town.py): battle1, the mountain road of 青石关; battle2,
the wolves' den in the dark wood; battle3, the bandits' stockade gate of
黑风岭. The fighters stand on the band the towns keep for the street.

Run from the repository: python3 tools/art/make_battle_maps.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import mix, png  # noqa: E402
from make_town import ASSETS, FORE_H, FORE_W, HEIGHT, HORIZON, STREET, WIDTH  # noqa: E402

CLEAR = (0, 0, 0, 0)


def noise2(x, y, seed):
    """A cheap repeatable hash in 0..1 of a cell."""
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return (n ^ (n >> 16)) / 4294967295.0


def sky_of(top, bottom, clouds=None, moon=None):
    def pixel(x, y):
        c = mix(top, bottom, y / float(HEIGHT))
        if moon and math.hypot(x - moon[0], y - moon[1]) < moon[2]:
            return moon[3]
        if clouds:
            for cx, cy, w in clouds:
                dx, dy = (x - cx) / float(w), (y - cy) / (w * 0.22)
                if dx * dx + dy * dy < 1 and math.sin(x / 17.0) * 0.3 + dy < 0.7:
                    return mix(c, (255, 255, 255, 255), 0.55)
        return c
    return pixel


def range_of(near, far, near_top, far_top, jag=1.0, trees=None):
    """Two rows of mountains; with trees, pines along the near row."""
    def pixel(x, y):
        top = HEIGHT - HORIZON
        f = top - far_top - 60 * jag * abs(math.sin(x / 130.0)) - 30 * math.sin(x / 47.0 + 1)
        n = top - near_top - 35 * jag * abs(math.sin(x / 71.0 + 2)) - 14 * math.sin(x / 23.0)
        if trees and y < n + 4:
            px = (x // 26) * 26 + 13
            h = 40 + 30 * noise2(x // 26, 1, 5)
            base = top - near_top - 35 * jag * abs(math.sin(px / 71.0 + 2)) - 14 * math.sin(px / 23.0) + 6
            if base - h <= y <= base and abs(x - px) <= (y - (base - h)) * 0.3:
                return trees if ((y - base) // 7) % 2 else mix(trees, (0, 0, 0, 255), 0.25)
        if y >= n:
            shade = 0.12 * noise2(x // 9, y // 9, 2)
            return mix(near, (0, 0, 0, 255), shade)
        if y >= f:
            return far
        return CLEAR
    return pixel


def ground_of(back, field, path, edge, prop, seed):
    """Scene y = HEIGHT - 1 - y. Behind the fighting band: back and a prop
    along it (rocks, a cave, a palisade); the band itself: path with
    stones; in front of it: field."""
    def pixel(x, y):
        sy = HEIGHT - 1 - y
        if sy >= STREET[1]:
            # The props stand on the back strip and may rise over the hills.
            p = prop(x, sy)
            if p:
                return p
            if sy >= HORIZON:
                return CLEAR
            return mix(back, (0, 0, 0, 255), 0.15 * noise2(x // 12, sy // 12, seed))
        if sy >= STREET[0]:
            if STREET[1] - sy <= 5 or sy - STREET[0] < 5:
                return edge
            cell = noise2(x // 40, sy // 26, seed + 1)
            if cell > 0.9 and (x % 40 - 20) ** 2 / 300.0 + (sy % 26 - 13) ** 2 / 60.0 < 1:
                return mix(path, (255, 255, 255, 255), 0.18)   # a flat stone
            return mix(path, (0, 0, 0, 255), 0.1 * noise2(x // 6, sy // 6, seed + 2))
        tuft = noise2(x // 14, sy // 14, seed + 3) > 0.85 and (x % 14) in (4, 7, 10) and sy % 14 > 6
        return mix(field, (255, 255, 255, 255), 0.15) if tuft else field
    return pixel


def rocks(colour):
    def prop(x, sy):
        bx = x % 300
        h = 60 + 40 * noise2(x // 300, 0, 9)
        cx = 150
        if sy - STREET[1] < h * (1 - ((bx - cx) / 110.0) ** 2):
            light = bx < cx - 20
            return mix(colour, (255, 255, 255, 255), 0.15) if light else colour
        return None
    return prop


def den(rock, mouth):
    def prop(x, sy):
        bx = x % 720
        d = math.hypot((bx - 360) / 170.0, (sy - STREET[1]) / 120.0)
        if d < 0.6:
            return mouth
        if d < 1.0:
            return mix(rock, (0, 0, 0, 255), 0.2 * noise2(bx // 10, sy // 10, 4))
        return None
    return prop


def palisade(wood, flag):
    def prop(x, sy):
        h = sy - STREET[1]
        gx = x % 720
        if 300 <= gx < 420 and h < 150:
            if h > 120 or gx < 312 or gx >= 408:
                return mix(wood, (0, 0, 0, 255), 0.3)      # the gate's frame
            return mix(wood, (40, 30, 20, 255), 0.4) if (gx // 20) % 2 else mix(wood, (0, 0, 0, 255), 0.5)
        stake = x % 22
        top = 110 + 8 * noise2(x // 22, 0, 6)
        if stake < 18 and h < top - abs(stake - 9) * 1.5:
            return wood if stake > 3 else mix(wood, (0, 0, 0, 255), 0.25)
        if (gx in range(280, 284) or gx in range(436, 440)) and h < 200:
            return (60, 40, 25, 255)
        if (282 < gx < 330 or 438 < gx < 486) and 160 < h < 190:
            return flag
        return None
    return prop


def foreground_of(colour, kind, seed):
    def pixel(x, y):
        bx = x % 400
        if kind == "rocks":
            for cx, cy, r in ((60, 110, 50), (120, 120, 34)):
                if math.hypot((bx - cx) / 1.4, y - cy) <= r:
                    return colour if math.hypot(bx - cx + 14, y - cy + 14) > r * 0.6 else mix(
                        colour, (255, 255, 255, 255), 0.15)
            return CLEAR
        if kind == "bushes":
            for cx, cy, r in ((50, 100, 44), (95, 84, 52), (140, 104, 36)):
                if math.hypot(bx - cx, y - cy) <= r:
                    lit = math.hypot(bx - cx + 12, y - cy + 14) < r * 0.55
                    return mix(colour, (255, 255, 255, 255), 0.12) if lit else colour
            return CLEAR
        # Stakes.
        sx = bx % 40
        if bx < 200 and sx < 12 and y > 20 + 30 * noise2(x // 40, 0, seed) - (6 - abs(sx - 6)) * 2:
            return colour if sx > 2 else mix(colour, (0, 0, 0, 255), 0.3)
        return CLEAR
    return pixel


MAPS = [
    ("battle1", sky_of((110, 160, 210, 255), (230, 225, 205, 255),
                       clouds=((200, 120, 150), (700, 90, 110), (1100, 150, 160))),
     range_of((95, 120, 95, 255), (150, 170, 185, 255), 60, 170, 1.2, trees=(50, 90, 60, 255)),
     ground_of((120, 110, 95, 255), (110, 145, 80, 255), (175, 150, 115, 255), (130, 110, 85, 255),
               rocks((125, 120, 115, 255)), 1),
     foreground_of((100, 95, 90, 255), "rocks", 1)),
    ("battle2", sky_of((20, 35, 45, 255), (70, 90, 85, 255), moon=(1000, 120, 40, (235, 235, 210, 255))),
     range_of((25, 45, 35, 255), (45, 65, 60, 255), 40, 140, 0.7, trees=(15, 35, 25, 255)),
     ground_of((45, 55, 45, 255), (50, 75, 45, 255), (85, 80, 60, 255), (60, 55, 40, 255),
               den((70, 70, 65, 255), (15, 12, 12, 255)), 2),
     foreground_of((25, 50, 30, 255), "bushes", 2)),
    ("battle3", sky_of((70, 70, 85, 255), (170, 150, 140, 255), clouds=((300, 100, 180), (900, 70, 200))),
     range_of((55, 50, 60, 255), (100, 95, 110, 255), 50, 190, 1.6),
     ground_of((100, 85, 70, 255), (95, 105, 70, 255), (140, 115, 90, 255), (100, 80, 60, 255),
               palisade((130, 95, 60, 255), (30, 30, 30, 255)), 3),
     foreground_of((110, 80, 50, 255), "stakes", 3)),
]


def main():
    for name, sky, hills, ground, fore in MAPS:
        art = os.path.join(ASSETS, "scene", "art", name)
        png(os.path.join(art, "sky.png"), 1280, HEIGHT, sky)
        # Wider than the towns' so that no sky shows past the hills' end.
        png(os.path.join(art, "hills.png"), WIDTH, HEIGHT, hills)
        png(os.path.join(art, "ground.png"), WIDTH, HEIGHT, ground)
        png(os.path.join(art, "fore.png"), FORE_W, FORE_H, fore)
    return 0


if __name__ == "__main__":
    sys.exit(main())
