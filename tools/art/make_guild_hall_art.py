#!/usr/bin/env python3
"""Writes the art of the guild's activity tab, hall, academy and material
donation under ui/image/guild/: the ground of the building map, the five
buildings (hall, academy, storehouse, back mountain, inner hall), the shade
laid over a locked building, the framed boxes of the dialogs and the red
stamp of the stamina already taken.

Run from the repository: python3 tools/art/make_guild_hall_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "guild")
CLEAR = (0, 0, 0, 0)


def ground(width, height):
    """Grass with a light stone path crossing the map."""
    grass_top, grass_bottom = (86, 120, 70, 255), (60, 92, 52, 255)
    stone = (196, 178, 140, 255)

    def pixel(x, y):
        c = mix(grass_top, grass_bottom, y / (height - 1))
        # A path that winds from left to right through the middle.
        centre = height * 0.55 + math.sin(x / width * math.pi * 2) * height * 0.08
        if abs(y - centre) < height * 0.06:
            c = mix(stone, (150, 130, 100, 255), ((x // 10 + y // 6) % 2) * 0.2)
        elif ((x * 7 + y * 13) % 23) == 0:
            c = mix(c, (140, 180, 100, 255), 0.6)
        return c

    return pixel


def building(width, height, roof, wall, trim):
    """A Chinese hall: a curved roof over a wall with two pillars and a door."""
    roof_top = int(height * 0.08)
    roof_bottom = int(height * 0.45)
    wall_bottom = int(height * 0.92)

    def pixel(x, y):
        cx = width / 2.0
        if roof_top <= y < roof_bottom:
            t = (y - roof_top) / float(roof_bottom - roof_top)
            # Eaves widen and lift at the ends.
            half = width * (0.18 + 0.32 * t) + (6 if t > 0.8 else 0)
            if abs(x + 0.5 - cx) <= half:
                if t > 0.85 or abs(abs(x + 0.5 - cx) - half) < 2:
                    return trim
                stripe = (x // 6) % 2 == 0
                return mix(roof, (0, 0, 0, 255), 0.15) if stripe else roof
            return CLEAR
        if roof_bottom <= y < wall_bottom:
            left, right = width * 0.16, width * 0.84
            if left <= x < right:
                if abs(x - width * 0.26) < 5 or abs(x - width * 0.74) < 5:
                    return (150, 40, 30, 255)
                if abs(x + 0.5 - cx) < width * 0.1 and y > roof_bottom + (wall_bottom - roof_bottom) * 0.3:
                    return (70, 40, 24, 255)
                return mix(wall, (0, 0, 0, 255), 0.2 * (y - roof_bottom) / (wall_bottom - roof_bottom))
            return CLEAR
        if wall_bottom <= y < height:
            if width * 0.08 <= x < width * 0.92:
                return (150, 140, 130, 255)
            return CLEAR
        return CLEAR

    return pixel


def mountain(width, height):
    """Two green peaks with snow on the higher one."""
    peaks = [(width * 0.38, height * 0.08, width * 0.42), (width * 0.7, height * 0.3, width * 0.32)]

    def pixel(x, y):
        for px, py, half in peaks:
            span = half * (y - py) / (height - py)
            if y >= py and abs(x + 0.5 - px) <= span:
                if y < py + (height - py) * 0.18 and py < height * 0.2:
                    return (240, 245, 250, 255)
                shade = 0.25 if x > px else 0.0
                return mix((70, 130, 80, 255), (20, 50, 30, 255), shade + 0.3 * (y - py) / (height - py))
        return CLEAR

    return pixel


def shade(width, height):
    """A dark veil with rounded corners laid over a locked building."""
    return rounded(width, height, 12, (10, 10, 16, 150), (10, 10, 16, 170), (40, 40, 50, 190), 2)


def stamp(size):
    """A round red seal with a double ring."""
    r = size / 2.0 - 1
    red = (200, 40, 30, 230)

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        if d > r:
            return CLEAR
        if d > r - 4 or r - 8 < d < r - 6:
            return red
        return (200, 40, 30, 60)

    return pixel


def main():
    png(os.path.join(OUT, "map_ground.png"), 300, 160, ground(300, 160))
    png(os.path.join(OUT, "building_hall.png"), 180, 140,
        building(180, 140, (190, 60, 40, 255), (236, 214, 170, 255), (250, 200, 90, 255)))
    png(os.path.join(OUT, "building_academy.png"), 160, 130,
        building(160, 130, (50, 90, 150, 255), (230, 220, 190, 255), (220, 230, 250, 255)))
    png(os.path.join(OUT, "building_store.png"), 130, 110,
        building(130, 110, (120, 84, 50, 255), (210, 190, 150, 255), (200, 160, 100, 255)))
    png(os.path.join(OUT, "building_inner.png"), 140, 120,
        building(140, 120, (110, 60, 130, 255), (230, 210, 200, 255), (230, 190, 240, 255)))
    png(os.path.join(OUT, "building_mountain.png"), 150, 120, mountain(150, 120))
    png(os.path.join(OUT, "lock_shade.png"), 64, 64, shade(64, 64))
    png(os.path.join(OUT, "info_box.png"), 120, 80,
        rounded(120, 80, 12, (74, 54, 40, 235), (54, 38, 28, 235), (190, 150, 90, 255), 2))
    png(os.path.join(OUT, "offer_box.png"), 120, 80,
        rounded(120, 80, 12, (238, 222, 190, 255), (214, 190, 150, 255), (150, 100, 50, 255), 3))
    png(os.path.join(OUT, "bar_box.png"), 120, 40,
        rounded(120, 40, 10, (40, 30, 24, 220), (30, 22, 18, 220), (170, 130, 80, 255), 2))
    png(os.path.join(OUT, "stamp.png"), 72, 72, stamp(72))
    return 0


if __name__ == "__main__":
    sys.exit(main())
