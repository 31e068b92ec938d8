#!/usr/bin/env python3
"""Writes the stage wheel's and the difficulty dialog's pictures into
assets/ui/image/battle/: a landscape tile for each stage of
db/battlestageattribute.xml (stage_<id>.png, and stage_default.png for a
stage without one) and the three difficulty plaques of the UI data's
BattleDlevChooseImgPath with their names (level_easy/normal/hard.png),
with the helpers of make_placeholder_art.py.

The plaques' names are drawn with Pillow (Debian package python3-pil) in
the CJK font of fonts-wqy-microhei, the font the game uses.
Run from the repository: python3 tools/art/make_stage_art.py
The output is committed; run again only after changing the tables below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, mix, png  # noqa: E402

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
CLEAR = (0, 0, 0, 0)
TILE_W, TILE_H = 120, 90
FRAME = (70, 45, 25, 255)
GILT = (220, 180, 90, 255)


def text_mask(text, size, width, height):
    """The coverage (0..255) of text centred in a width x height box."""
    from PIL import Image, ImageDraw, ImageFont

    font = ImageFont.truetype(FONT, size, index=0)
    mask = Image.new("L", (width, height), 0)
    draw = ImageDraw.Draw(mask)
    left, top, right, bottom = draw.textbbox((0, 0), text, font=font)
    draw.text(((width - (right - left)) / 2 - left, (height - (bottom - top)) / 2 - top), text, font=font, fill=255)
    return mask


def plaque(text, colour):
    """A difficulty plaque: a lacquered board in a gilt rim, its name in
    white with a dark outline."""
    w, h = 160, 48
    mask = text_mask(text, 30, w, h)
    light = mix(colour, (255, 255, 255, 255), 0.25)
    dark = mix(colour, (0, 0, 0, 255), 0.45)

    def covered(x, y):
        return mask.getpixel((x, y)) if 0 <= x < w and 0 <= y < h else 0

    def pixel(x, y):
        r = 12
        cx = min(max(x, r), w - 1 - r)
        cy = min(max(y, r), h - 1 - r)
        d = math.hypot(x - cx, y - cy)
        if d > r:
            return CLEAR
        if r - d < 2.5 or (d == 0 and min(x, y, w - 1 - x, h - 1 - y) < 2):
            return GILT
        ink = covered(x, y)
        if ink:
            return mix((60, 25, 10, 255), (255, 250, 235, 255), ink / 255.0)
        halo = max(covered(x + dx, y + dy) for dx, dy in ((-2, 0), (2, 0), (0, -2), (0, 2), (-1, -1), (1, 1)))
        if halo:
            return mix(mix(light, dark, y / (h - 1.0)), (50, 20, 10, 255), halo / 255.0)
        base = mix(light, dark, y / (h - 1.0))
        # A soft sheen across the upper half.
        if y < h * 0.45:
            base = mix(base, (255, 255, 255, 255), 0.12 * (1 - y / (h * 0.45)))
        return base

    return pixel


# ---- stage tiles: a sky and a few features, front to back ----

def ridge(x, base, height, period, phase):
    return base - height * (0.55 + 0.45 * math.sin(x / period + phase)) - height * 0.25 * math.sin(x / (period * 0.37))


def tile(sky, ground, features):
    """features: functions (x, y) -> colour or None, front first."""

    def pixel(x, y):
        r = 12
        cx = min(max(x, r), TILE_W - 1 - r)
        cy = min(max(y, r), TILE_H - 1 - r)
        d = math.hypot(x - cx, y - cy)
        if d > r:
            return CLEAR
        if r - d < 3 or (d == 0 and min(x, y, TILE_W - 1 - x, TILE_H - 1 - y) < 3):
            return GILT if r - d > 1.5 or min(x, y, TILE_W - 1 - x, TILE_H - 1 - y) > 0 else FRAME
        for feature in features:
            c = feature(x, y)
            if c:
                return c
        if y > 66:
            return mix(ground, mix(ground, (0, 0, 0, 255), 0.3), (y - 66) / 24.0)
        return mix(sky[0], sky[1], y / 66.0)

    return pixel


def mountains(colour, base, height, period, phase):
    def f(x, y):
        return colour if y >= ridge(x, base, height, period, phase) else None
    return f


def sun(cx, cy, r, colour):
    def f(x, y):
        return colour if math.hypot(x - cx, y - cy) <= r else None
    return f


def gate(cx, colour, roof):
    """A pass gate: a wall with an arch and a tower roof."""
    def f(x, y):
        if abs(x - cx) <= 22 and 46 <= y <= 70:
            if abs(x - cx) <= 7 and y >= 56 - math.sqrt(max(0.0, 49 - (x - cx) ** 2)) * 0.6:
                return (40, 30, 25, 255)
            return colour if (y // 5 + (x // 8) % 2) % 3 else mix(colour, (0, 0, 0, 255), 0.2)
        if abs(x - cx) <= 15 and 36 <= y < 46:
            return mix(colour, (255, 255, 255, 255), 0.15)
        if 28 <= y < 36 and abs(x - cx) <= 20 - (y - 28) * -0.5 and abs(x - cx) <= 14 + (y - 28) * 1.0:
            return roof
        return None
    return f


def flag(px, py, colour):
    def f(x, y):
        if px <= x <= px + 1 and py <= y <= py + 26:
            return (60, 40, 30, 255)
        if px + 2 <= x <= px + 16 and py <= y <= py + 10 - (x - px) * 0.2:
            return colour
        return None
    return f


def cave(cx, inner, rock, glow=None):
    def f(x, y):
        d = math.hypot((x - cx) / 34.0, (y - 72) / 40.0)
        if d <= 0.55 and y <= 72:
            if glow and math.hypot(x - cx, y - 64) < 9:
                return glow
            return inner
        if d <= 1.0 and y <= 74:
            return rock if (x + y) % 7 else mix(rock, (0, 0, 0, 255), 0.25)
        return None
    return f


def pines(xs, base, colour):
    def f(x, y):
        for px in xs:
            h = 30
            if base - h <= y <= base and abs(x - px) <= (y - (base - h)) * 0.33:
                return colour if ((y - base) // 6) % 2 else mix(colour, (0, 0, 0, 255), 0.2)
            if base < y <= base + 4 and abs(x - px) <= 1:
                return (80, 50, 30, 255)
        return None
    return f


def water(top, colour):
    def f(x, y):
        if y >= top:
            shine = (x * 3 + y * 7) % 23 == 0
            return (230, 245, 255, 255) if shine else mix(colour, (0, 0, 0, 255), (y - top) / 60.0)
        return None
    return f


def bridge(y0, colour):
    def f(x, y):
        sag = y0 + 6 * math.sin(math.pi * x / TILE_W)
        if abs(y - sag) <= 1.5:
            return colour
        if abs(y - (sag - 10)) <= 0.8:
            return colour
        if x % 10 == 0 and sag - 10 <= y <= sag:
            return colour
        return None
    return f


def chasm(colour):
    def f(x, y):
        if y > 58 and 22 < x < 98:
            return mix(colour, (0, 0, 0, 255), min(1.0, (y - 58) / 25.0))
        return None
    return f


def ruin(cx, wall, roof):
    def f(x, y):
        if abs(x - cx) <= 20 and 50 <= y <= 70:
            if 54 <= y <= 60 and abs(x - cx - 8) <= 4:
                return (30, 25, 20, 255)
            return wall
        slope = 50 - (20 - abs(x - cx)) * 0.6
        if abs(x - cx) <= 24 and slope <= y < 50 and not (x - cx > 6 and y < slope + 5):
            return roof
        return None
    return f


def tower(cx, colour, fire):
    def f(x, y):
        if 34 <= y <= 72 and abs(x - cx) <= 6 + (y - 34) * 0.15:
            return colour if (y // 6) % 2 else mix(colour, (0, 0, 0, 255), 0.15)
        if 20 <= y < 34:
            w = (34 - y) * 0.5
            if abs(x - cx + math.sin(y * 0.8) * 2) <= w:
                return fire if y > 26 else mix(fire, (255, 240, 160, 255), 0.6)
        return None
    return f


def pillars(xs, colour):
    def f(x, y):
        for px, top in xs:
            if top <= y <= 72 and abs(x - px) <= 4 + (y - top) * 0.05:
                return colour if abs(x - px) < 2 or (y // 7) % 2 else mix(colour, (0, 0, 0, 255), 0.2)
        return None
    return f


def mist(top, bottom, colour):
    def f(x, y):
        if top <= y <= bottom and y % 5 == 0 and (x // 9 + y // 5) % 3:
            return colour
        return None
    return f


def glint(cx, cy, colour):
    def f(x, y):
        if abs(x - cx) + abs(y - cy) * 2.5 <= 5 or abs(y - cy) + abs(x - cx) * 2.5 <= 5:
            return colour
        return None
    return f


GREY_BLUE = ((110, 150, 200, 255), (220, 225, 230, 255))
DUSK = ((120, 70, 120, 255), (250, 170, 100, 255))
NIGHT = ((25, 30, 60, 255), (80, 90, 130, 255))
GRASS = (80, 130, 70, 255)
EARTH = (120, 95, 70, 255)
STONE = (140, 135, 130, 255)

# By stage id (db/battlestageattribute.xml); 0 is the default tile.
STAGES = {
    0: (GREY_BLUE, GRASS, [mist(40, 60, (240, 240, 245, 255)), mountains((90, 120, 110, 255), 70, 26, 13, 1),
                           mountains((150, 170, 180, 255), 56, 24, 9, 0)]),
    1: (GREY_BLUE, EARTH, [gate(60, (150, 145, 135, 255), (60, 80, 70, 255)),
                           mountains((90, 130, 100, 255), 66, 22, 12, 2), mountains((150, 175, 190, 255), 52, 26, 8, 0)]),
    2: (((60, 60, 80, 255), (150, 140, 150, 255)), (70, 60, 55, 255),
        [flag(72, 22, (200, 40, 40, 255)), mountains((45, 45, 55, 255), 70, 40, 10, 4),
         mountains((90, 85, 100, 255), 50, 20, 7, 1)]),
    3: (((70, 60, 55, 255), (130, 110, 90, 255)), (90, 80, 70, 255),
        [glint(60, 62, (255, 220, 90, 255)), cave(60, (25, 20, 20, 255), (110, 100, 95, 255)),
         mountains((120, 110, 100, 255), 60, 20, 9, 2)]),
    4: (DUSK, (150, 110, 60, 255), [sun(84, 44, 11, (255, 200, 120, 255)), mountains((120, 80, 90, 255), 70, 18, 15, 3),
                                    mountains((170, 110, 110, 255), 58, 14, 10, 1)]),
    5: (GREY_BLUE, (90, 80, 60, 255), [glint(54, 60, (250, 220, 60, 255)), glint(66, 60, (250, 220, 60, 255)),
                                       mountains((80, 90, 70, 255), 80, 50, 6, 1.5)]),
    6: (GREY_BLUE, (60, 55, 50, 255), [bridge(48, (90, 60, 35, 255)), chasm((70, 80, 90, 255)),
                                       mountains((120, 140, 150, 255), 60, 16, 9, 2)]),
    7: (((120, 170, 150, 255), (220, 230, 200, 255)), (60, 100, 60, 255),
        [pines((18, 40, 62, 84, 104), 62, (40, 90, 55, 255)), pines((29, 51, 73, 95), 52, (70, 120, 80, 255))]),
    8: (((150, 190, 220, 255), (235, 245, 250, 255)), (200, 210, 220, 255),
        [water(60, (60, 110, 160, 255)), mountains((230, 240, 250, 255), 54, 26, 8, 0.5),
         mountains((140, 170, 200, 255), 44, 18, 11, 2)]),
    9: (DUSK, EARTH, [ruin(58, (170, 150, 120, 255), (90, 60, 50, 255)), mountains((140, 100, 100, 255), 60, 14, 12, 0)]),
    10: (NIGHT, (50, 50, 60, 255), [mist(50, 66, (180, 190, 220, 255)), mountains((30, 30, 45, 255), 90, 70, 4, 0),
                                    sun(86, 18, 6, (240, 240, 210, 255))]),
    11: (DUSK, EARTH, [tower(60, (150, 130, 110, 255), (250, 120, 40, 255)),
                       mountains((110, 80, 80, 255), 68, 16, 13, 1)]),
    12: (GREY_BLUE, STONE, [pillars(((20, 34), (38, 24), (58, 40), (76, 20), (98, 30)), (120, 120, 125, 255)),
                            mountains((160, 165, 170, 255), 56, 16, 9, 3)]),
    13: (((70, 20, 20, 255), (200, 80, 30, 255)), (90, 40, 30, 255),
         [cave(60, (60, 10, 10, 255), (80, 50, 45, 255), glow=(255, 150, 40, 255)),
          mountains((110, 50, 40, 255), 58, 20, 8, 2)]),
    14: (((60, 60, 80, 255), (150, 140, 150, 255)), (70, 60, 55, 255),
         [flag(30, 24, (40, 40, 40, 255)), flag(86, 24, (40, 40, 40, 255)),
          ruin(60, (110, 85, 60, 255), (60, 45, 35, 255)), mountains((50, 50, 60, 255), 66, 30, 9, 1)]),
    15: (((210, 190, 120, 255), (250, 240, 210, 255)), STONE,
         [gate(60, (170, 160, 140, 255), (160, 50, 40, 255)), mountains((150, 140, 120, 255), 64, 28, 7, 0),
          sun(60, 20, 9, (255, 245, 200, 255))]),
}

# The difficulty plaques by their place in a stage's list of levels.
PLAQUES = [("easy", "普通", (70, 160, 80, 255)), ("normal", "困难", (60, 110, 200, 255)),
           ("hard", "噩梦", (190, 50, 50, 255))]


def main():
    battle = os.path.join(OUT, "battle")
    for stage, (sky, ground, features) in sorted(STAGES.items()):
        name = "stage_default.png" if stage == 0 else "stage_%d.png" % stage
        png(os.path.join(battle, name), TILE_W, TILE_H, tile(sky, ground, features))
    for name, text, colour in PLAQUES:
        png(os.path.join(battle, "level_%s.png" % name), 160, 48, plaque(text, colour))
    return 0


if __name__ == "__main__":
    sys.exit(main())
