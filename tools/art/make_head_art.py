#!/usr/bin/env python3
"""Writes the round head portraits of the sample bundle into assets/icon/head/:
one per hero profession (the HeadIcon of db/heroattribute.xml, shown
stretched into the 80 x 80 head holder of the town HUD) and one per town NPC
(the HeadIcon of db/populaceattribute.xml, shown at its own size in the
160 x 160 picture of the NPC dialog), and one per monster (the HeadIcon and
HeadIcon2 of db/battlenpcattribute.xml: the boss bar, the arena's guards),
with the helpers of make_placeholder_art.py. Robe colours follow the figures
of make_figures.py and make_town.py. The backdrop inside the ring is only
half opaque so that a head drawn by its shape alone (an offline friend, a
famous person not yet met) shows the figure's silhouette, not a disc.

Run from the repository: python3 tools/art/make_head_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, mix, png  # noqa: E402

HEAD = os.path.normpath(os.path.join(OUT, "..", "..", "icon", "head"))
CLEAR = (0, 0, 0, 0)
SKIN = (240, 205, 170, 255)
INK = (40, 30, 30, 255)
EDGE = (30, 22, 16, 255)
BACKDROP_ALPHA = 110

# (file, size, robe, hair, hair style, hat or None, beard or None)
PORTRAITS = [
    # Heroes by profession: 力煞, 武魂, 冥炎.
    ("lisha.png", 80, (200, 70, 60, 255), (40, 30, 30, 255), "bun", None, None),
    ("wuhun.png", 80, (70, 120, 210, 255), (110, 70, 40, 255), "tail", None, None),
    ("mingyan.png", 80, (200, 90, 200, 255), (225, 225, 240, 255), "long", None, None),
    # Town NPCs: 杂货商, 传送使者.
    ("zahuoshang.png", 160, (60, 150, 90, 255), (40, 30, 30, 255), "short", (30, 80, 50, 255), None),
    ("chuansong.png", 160, (150, 110, 40, 255), (200, 200, 200, 255), "short", (90, 60, 30, 255),
     (220, 220, 220, 255)),
]


def inside(u, v, cx, cy, rx, ry):
    return ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1.0


def portrait(robe, hair, style, hat, beard):
    """The colour at (u, v) of the unit square, y down; front to back."""
    robe_dark = tuple(int(c * 0.65) for c in robe[:3]) + (255,)
    backdrop = mix(robe, (250, 240, 220, 255), 0.7)

    def colour(u, v):
        d = math.hypot(u - 0.5, v - 0.5)
        if d > 0.5:
            return CLEAR
        if d > 0.475:
            return EDGE
        if any(inside(u, v, ex, 0.47, 0.022, 0.026) for ex in (0.43, 0.57)):
            return INK
        if beard and inside(u, v, 0.5, 0.6, 0.1, 0.1) and v > 0.55:
            return beard
        if abs(u - 0.5) < 0.035 and abs(v - 0.565) < 0.008:
            return (170, 90, 80, 255)
        if hat and (inside(u, v, 0.5, 0.33, 0.21, 0.12) and v < 0.36 or
                    inside(u, v, 0.5, 0.2, 0.05, 0.04)):
            return hat
        if inside(u, v, 0.5, 0.46, 0.16, 0.19):
            # The fringe covers the forehead.
            if not hat and v < 0.37 and inside(u, v, 0.5, 0.39, 0.19, 0.14):
                return hair
            return SKIN
        if style == "bun" and inside(u, v, 0.5, 0.19, 0.08, 0.07):
            return hair
        if inside(u, v, 0.5, 0.4, 0.19, 0.16) and v < 0.44:
            return hair
        if abs(u - 0.5) < 0.065 and 0.55 < v < 0.72:
            return SKIN
        if inside(u, v, 0.5, 1.05, 0.42, 0.35):
            # A crossed collar over the robe.
            if abs(abs(u - 0.5) - (0.95 - v) * 0.6) < 0.025 and v < 0.95:
                return robe_dark
            return robe
        if style == "long" and abs(u - 0.5) < 0.21 and 0.36 < v < 0.78:
            return hair
        if style == "tail" and inside(u, v, 0.7, 0.5, 0.06, 0.17):
            return hair
        return mix(backdrop, robe, min(1.0, d * 1.2))[:3] + (BACKDROP_ALPHA,)

    return colour


def triangle_has(u, v, a, b, c):
    def side(p, q):
        return (u - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (v - q[1])

    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return not ((s1 < 0 or s2 < 0 or s3 < 0) and (s1 > 0 or s2 > 0 or s3 > 0))


def beast(fur, light, eye, scar=False):
    """A wolf's head on the round backdrop: ears, a long muzzle, a ruff."""
    dark = tuple(int(c * 0.6) for c in fur[:3]) + (255,)
    backdrop = mix(fur, (250, 240, 220, 255), 0.65)

    def colour(u, v):
        d = math.hypot(u - 0.5, v - 0.5)
        if d > 0.5:
            return CLEAR
        if d > 0.475:
            return EDGE
        if scar and abs((u - 0.36) - (v - 0.38) * 0.5) < 0.012 and 0.36 < v < 0.56:
            return (150, 40, 40, 255)
        for ex in (0.41, 0.59):
            if inside(u, v, ex, 0.45, 0.04, 0.026):
                return INK if inside(u, v, ex, 0.45, 0.012, 0.022) else eye
        if inside(u, v, 0.5, 0.62, 0.045, 0.032):
            return INK
        if inside(u, v, 0.5, 0.66, 0.12, 0.11):
            return light
        for ear in (((0.27, 0.42), (0.31, 0.12), (0.45, 0.32)), ((0.73, 0.42), (0.69, 0.12), (0.55, 0.32))):
            if triangle_has(u, v, *ear):
                inner = ((ear[0][0] + ear[1][0] + ear[2][0]) / 3, (ear[0][1] + ear[1][1] + ear[2][1]) / 3)
                return dark if math.hypot(u - inner[0], v - inner[1]) < 0.05 else fur
        if inside(u, v, 0.5, 0.5, 0.24, 0.21):
            return fur
        if inside(u, v, 0.5, 0.98, 0.36, 0.3):
            return dark if (int(u * 40) + int(v * 20)) % 3 == 0 else fur
        return mix(backdrop, fur, min(1.0, d * 1.2))[:3] + (BACKDROP_ALPHA,)

    return colour


# Monsters by record: 灰狼, 狼王, 山贼.
MONSTERS = [
    ("wolf.png", beast((150, 150, 160, 255), (225, 220, 215, 255), (240, 200, 60, 255))),
    ("wolf_king.png", beast((80, 80, 95, 255), (190, 185, 185, 255), (230, 50, 40, 255), scar=True)),
    ("bandit.png", portrait((120, 85, 55, 255), (30, 25, 25, 255), "short", (170, 40, 40, 255), (40, 30, 25, 255))),
]


def sampled(size, colour, steps=3):
    """Averages steps x steps samples per pixel so that the edges are soft."""

    def pixel(x, y):
        total = [0, 0, 0, 0]
        for j in range(steps):
            for i in range(steps):
                c = colour((x + (i + 0.5) / steps) / size, (y + (j + 0.5) / steps) / size)
                for k in range(3):
                    total[k] += c[k] * c[3]
                total[3] += c[3]
        n = steps * steps
        if total[3] == 0:
            return CLEAR
        return tuple(int(round(total[k] / total[3])) for k in range(3)) + (int(round(total[3] / n)),)

    return pixel


def main():
    for name, size, robe, hair, style, hat, beard in PORTRAITS:
        png(os.path.join(HEAD, name), size, size, sampled(size, portrait(robe, hair, style, hat, beard)))
    for name, colour in MONSTERS:
        png(os.path.join(HEAD, name), 80, 80, sampled(80, colour))
    return 0


if __name__ == "__main__":
    sys.exit(main())
