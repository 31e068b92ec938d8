#!/usr/bin/env python3
"""Writes the art of the home farm under ui/image/home/: the yard, the title
banner, the wooden boards, the opened and closed fields with their expand
sign, growing and ripe marks, the crops by kind (seedling and grown plant)
with the quality glows, the crop buttons and list card, the pet house, the
gift, the broom of the cleaning, the lotus throne and the goddess.

Run from the repository: python3 tools/art/make_home_farm_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "home")
CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)

# Crop kinds: copper, experience, vitality.
KIND_COLOURS = ((236, 190, 60, 255), (90, 160, 240, 255), (230, 90, 120, 255))
# Qualities 0 to 4.
QUALITY_COLOURS = ((235, 235, 235, 255), (90, 210, 90, 255), (80, 140, 250, 255), (190, 100, 240, 255),
                   (255, 160, 40, 255))


def yard(width, height):
    """Grass, a fence along the top, a dirt path at the bottom and a tilled
    plot behind the fields."""
    grass_top, grass_bottom = (104, 150, 78, 255), (70, 118, 56, 255)
    dirt = (168, 130, 88, 255)
    plot = (120, 92, 62, 255)

    def pixel(x, y):
        c = mix(grass_top, grass_bottom, y / (height - 1))
        if ((x * 13 + y * 7) % 31) == 0:
            c = mix(c, (170, 210, 120, 255), 0.5)
        # Fence: posts and two rails under the title.
        if 64 <= y <= 104:
            if x % 48 < 8:
                return mix((150, 110, 70, 255), (110, 80, 50, 255), (y - 64) / 40.0)
            if 72 <= y <= 78 or 92 <= y <= 98:
                return (160, 120, 78, 255)
        # The plot the six fields stand on.
        if 150 <= x <= 640 and height - 450 <= y <= height - 150:
            edge = min(x - 150, 640 - x, y - (height - 450), (height - 150) - y)
            if edge < 4:
                return (92, 70, 46, 255)
            return mix(plot, (100, 76, 50, 255), ((y // 12) % 2) * 0.3)
        # A winding path at the bottom.
        centre = height - 60 + math.sin(x / width * math.pi * 3) * 14
        if abs(y - centre) < 22:
            return mix(dirt, (140, 104, 70, 255), ((x // 9 + y // 7) % 2) * 0.25)
        return c

    return pixel


def banner(width, height):
    red, dark, gold = (170, 40, 36, 255), (110, 20, 20, 255), (236, 190, 80, 255)

    def pixel(x, y):
        # Swallow-tailed ends.
        notch = abs(y - height / 2.0) / (height / 2.0) * 18
        if x < 18 - notch or x > width - 1 - (18 - notch):
            return CLEAR
        if y < 3 or y > height - 4:
            return gold
        return mix(red, dark, y / (height - 1))

    return pixel


def board(size):
    return rounded(size, size, 14, (126, 84, 48, 235), (96, 62, 34, 235), (220, 180, 110, 255), 3)


def field(width, height, opened):
    soil, soil_dark = (122, 84, 52, 255), (92, 60, 36, 255)
    turf, turf_dark = (88, 128, 60, 255), (66, 100, 46, 255)
    edge_colour = (70, 46, 28, 255) if opened else (60, 84, 40, 255)

    def pixel(x, y):
        # A slanted plot: narrower at the back.
        t = y / (height - 1)
        inset = (1 - t) * 12
        if x < inset or x > width - 1 - inset:
            return CLEAR
        edge = min(x - inset, width - 1 - inset - x, y, height - 1 - y)
        if edge < 3:
            return edge_colour
        if opened:
            return soil_dark if (y // 9) % 2 == 0 else soil
        c = turf if ((x // 10 + y // 10) % 2) else turf_dark
        # A few stones on unbroken ground.
        for sx, sy in ((30, 30), (90, 60), (60, 78)):
            if math.hypot(x - sx, y - sy) < 6:
                return (150, 150, 140, 255)
        return c

    return pixel


def sign(size):
    """A wooden sign with a plus on it."""
    def pixel(x, y):
        if size * 0.44 <= x <= size * 0.56 and y > size * 0.55:
            return (120, 80, 44, 255)
        if 4 <= x <= size - 5 and 4 <= y <= size * 0.6:
            cx, cy = size / 2.0, size * 0.32
            if (abs(x - cx) < 4 and abs(y - cy) < 12) or (abs(y - cy) < 4 and abs(x - cx) < 12):
                return (255, 240, 180, 255)
            if min(x - 4, size - 5 - x, y - 4, size * 0.6 - y) < 3:
                return (100, 64, 34, 255)
            return (176, 126, 72, 255)
        return CLEAR

    return pixel


def bolt(size):
    """A green disc with a lightning bolt: the field grows."""
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        if d > size / 2.0 - 1:
            return CLEAR
        u, v = x / float(size), y / float(size)
        if (0.45 <= u <= 0.62 and 0.15 <= v <= 0.5 and u > 0.45 + (v - 0.15) * 0.2) or \
           (0.38 <= u <= 0.55 and 0.5 <= v <= 0.85 and u < 0.55 - (v - 0.5) * 0.2):
            return (255, 240, 90, 255)
        return (60, 160, 70, 255) if d < size / 2.0 - 3 else (30, 90, 40, 255)

    return pixel


def sparkle(size, colour):
    """A four-pointed sparkle: ripe."""
    c = size / 2.0

    def pixel(x, y):
        dx, dy = abs(x + 0.5 - c), abs(y + 0.5 - c)
        if dx * dy < size * 0.9 and dx + dy < c:
            return mix(colour, WHITE, max(0.0, 0.6 - (dx + dy) / c))
        return CLEAR

    return pixel


def seedling(size, colour):
    stem = (80, 150, 60, 255)

    def pixel(x, y):
        if size * 0.47 <= x <= size * 0.53 and size * 0.45 <= y <= size - 6:
            return stem
        # Two leaves, and a bud of the kind's colour.
        if math.hypot(x - size * 0.34, y - size * 0.55) < size * 0.13:
            return (110, 190, 80, 255)
        if math.hypot(x - size * 0.66, y - size * 0.5) < size * 0.13:
            return (110, 190, 80, 255)
        if math.hypot(x - size * 0.5, y - size * 0.36) < size * 0.1:
            return colour
        if y > size - 8 and abs(x - size / 2.0) < size * 0.3:
            return (110, 76, 46, 255)
        return CLEAR

    return pixel


def plant(size, colour, kind):
    stem = (70, 140, 50, 255)

    def pixel(x, y):
        if size * 0.46 <= x <= size * 0.54 and size * 0.5 <= y <= size - 4:
            return stem
        if math.hypot(x - size * 0.3, y - size * 0.66) < size * 0.12 or \
           math.hypot(x - size * 0.7, y - size * 0.66) < size * 0.12:
            return (90, 170, 70, 255)
        # The fruit: coins, a crystal or a heart.
        cx, cy = size * 0.5, size * 0.32
        if kind == 0:
            for ox, oy in ((-0.14, 0.04), (0.14, 0.04), (0.0, -0.1)):
                d = math.hypot(x - (cx + ox * size), y - (cy + oy * size))
                if d < size * 0.13:
                    return mix(colour, WHITE, 0.3) if d < size * 0.07 else colour
        elif kind == 1:
            if abs(x - cx) / (size * 0.2) + abs(y - cy) / (size * 0.27) <= 1:
                return mix(colour, WHITE, 0.35) if x < cx else colour
        else:
            u, v = (x - cx) / (size * 0.22), (cy - y) / (size * 0.22)
            if (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0:
                return colour
        return CLEAR

    return pixel


def glow(size, colour):
    """A soft ring of the quality's colour."""
    r = size / 2.0 - 2

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        t = abs(d - r * 0.85) / (r * 0.2)
        if t >= 1 or d > r:
            return CLEAR
        return (colour[0], colour[1], colour[2], int(220 * (1 - t)))

    return pixel


def house(width, height):
    roof, roof_dark = (180, 60, 46, 255), (130, 40, 30, 255)
    wall, wall_dark = (222, 190, 140, 255), (190, 150, 100, 255)

    def pixel(x, y):
        cx = width / 2.0
        roof_bottom = height * 0.45
        if y < roof_bottom:
            half = (y + 6) / roof_bottom * width * 0.52
            if abs(x + 0.5 - cx) <= half:
                return roof_dark if (y // 8) % 2 else roof
            return CLEAR
        if width * 0.1 <= x <= width * 0.9:
            # The round door.
            if math.hypot(x - cx, y - height * 0.76) < height * 0.16 or \
               (abs(x - cx) < height * 0.16 and y > height * 0.76):
                return (60, 40, 30, 255)
            if x < width * 0.13 or x > width * 0.87 or y > height - 5:
                return (120, 84, 50, 255)
            return wall_dark if (x // 12) % 2 else wall
        return CLEAR

    return pixel


def gift(size):
    red, gold = (210, 50, 50, 255), (250, 210, 80, 255)

    def pixel(x, y):
        if y < size * 0.3:
            # The bow.
            if math.hypot(x - size * 0.36, y - size * 0.2) < size * 0.12 or \
               math.hypot(x - size * 0.64, y - size * 0.2) < size * 0.12:
                return gold
            return CLEAR
        if 3 <= x <= size - 4 and y <= size - 3:
            if abs(x - size / 2.0) < size * 0.08 or abs(y - size * 0.55) < size * 0.06:
                return gold
            return mix(red, (150, 30, 30, 255), (y - size * 0.3) / (size * 0.7))
        return CLEAR

    return pixel


def broom(size):
    def pixel(x, y):
        # A stick along the diagonal, bristles at the lower end.
        d = abs((x - y)) / math.sqrt(2)
        if y < size * 0.6 and d < 2.5 and x > 4:
            return (150, 100, 50, 255)
        if y >= size * 0.55 and abs(x - y) < (y - size * 0.55) * 0.9 + 4 and x < size - 2 and y < size - 2:
            return (230, 200, 100, 255) if (x + y) % 4 else (190, 150, 60, 255)
        return CLEAR

    return pixel


def lotus(width, height):
    petal, petal_dark = (250, 170, 200, 255), (220, 110, 160, 255)

    def pixel(x, y):
        cx, base = width / 2.0, height * 0.85
        # The seat.
        if height * 0.8 <= y <= height - 2 and abs(x - cx) < width * 0.42:
            return (120, 180, 120, 255) if y < height - 6 else (70, 120, 70, 255)
        # Petals fanning out from the base.
        for k in range(-3, 4):
            angle = k * 0.38
            px = cx + math.sin(angle) * height * 0.45
            py = base - math.cos(angle) * height * 0.45
            dx, dy = x - (cx + px) / 2.0, y - (base + py) / 2.0
            along = dx * math.sin(angle) - dy * math.cos(angle)
            across = dx * math.cos(angle) + dy * math.sin(angle)
            if (along / (height * 0.3)) ** 2 + (across / (width * 0.09)) ** 2 <= 1:
                return mix(petal, petal_dark, abs(k) / 4.0)
        return CLEAR

    return pixel


def goddess(width, height):
    robe, skin, hair = (245, 245, 255, 255), (250, 220, 190, 255), (40, 30, 40, 255)

    def pixel(x, y):
        cx = width / 2.0
        # Halo behind the head.
        d = math.hypot(x - cx, y - height * 0.18)
        if height * 0.13 < d < height * 0.16:
            return (255, 220, 100, 255)
        if d < height * 0.09:
            return skin if y > height * 0.15 else hair
        if height * 0.27 <= y <= height - 2:
            half = width * (0.15 + 0.3 * (y - height * 0.27) / (height * 0.73))
            if abs(x - cx) <= half:
                return robe if abs(x - cx) < half - 2 else (180, 190, 230, 255)
        return CLEAR

    return pixel


def button(width, height, colour):
    return rounded(width, height, 14, mix(colour, WHITE, 0.3), colour, mix(colour, (0, 0, 0, 255), 0.45), 3)


def card(width, height):
    return rounded(width, height, 10, (250, 236, 200, 255), (226, 200, 150, 255), (150, 100, 50, 255), 3)


def main():
    png(os.path.join(OUT, "yard.png"), 960, 640, yard(960, 640))
    png(os.path.join(OUT, "title_banner.png"), 360, 56, banner(360, 56))
    png(os.path.join(OUT, "board.png"), 96, 96, board(96))
    png(os.path.join(OUT, "field_open.png"), 130, 100, field(130, 100, True))
    png(os.path.join(OUT, "field_closed.png"), 130, 100, field(130, 100, False))
    png(os.path.join(OUT, "expand_sign.png"), 56, 56, sign(56))
    png(os.path.join(OUT, "speed_mark.png"), 28, 28, bolt(28))
    png(os.path.join(OUT, "ripe_mark.png"), 32, 32, sparkle(32, (255, 220, 60, 255)))
    for kind, colour in enumerate(KIND_COLOURS):
        png(os.path.join(OUT, "crops", "seedling_%d.png" % kind), 64, 64, seedling(64, colour))
        png(os.path.join(OUT, "crops", "plant_%d.png" % kind), 64, 64, plant(64, colour, kind))
        png(os.path.join(OUT, "crop_btn_%d.png" % kind), 92, 56, button(92, 56, colour))
    for quality, colour in enumerate(QUALITY_COLOURS):
        png(os.path.join(OUT, "crops", "quality_%d.png" % quality), 64, 64, glow(64, colour))
    png(os.path.join(OUT, "crop_entry.png"), 74, 150, card(74, 150))
    png(os.path.join(OUT, "pet_house.png"), 180, 140, house(180, 140))
    png(os.path.join(OUT, "gift.png"), 48, 48, gift(48))
    png(os.path.join(OUT, "broom.png"), 48, 48, broom(48))
    png(os.path.join(OUT, "lotus_throne.png"), 170, 110, lotus(170, 110))
    png(os.path.join(OUT, "goddess.png"), 60, 100, goddess(60, 100))
    return 0


if __name__ == "__main__":
    sys.exit(main())
