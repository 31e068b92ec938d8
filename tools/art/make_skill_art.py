#!/usr/bin/env python3
"""Writes the placeholder images of the skill and buff widgets into
assets/ui/image/ (skill icons, one picture per skill family, no two alike
among one profession's skills, the skill lock
and can-learn marks, the key frame, the potion key's icon, the ready flash, a
buff icon and the skill screen's learn and raise effect), with the drawing
helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_skill_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, png, ring, rounded, star  # noqa: E402


def bolt(size, fill, back):
    """A slanted bar across a rounded tile: a skill's picture."""
    tile = rounded(size, size, 12, back[0], back[1], (230, 220, 190, 255), 2)

    def pixel(x, y):
        d = abs((x - size / 2.0) + (y - size / 2.0) * 0.6) / size
        if 0.15 * size < y < 0.85 * size and d < 0.09:
            return fill
        return tile(x, y)
    return pixel


def padlock(size):
    """A padlock over a dark veil (the mark of a locked skill)."""
    c = size / 2.0

    def pixel(x, y):
        body = abs(x - c) < size * 0.22 and size * 0.48 < y < size * 0.78
        r = math.hypot(x - c, y - size * 0.46)
        shackle = size * 0.12 < r < size * 0.18 and y < size * 0.48
        if body or shackle:
            return 230, 200, 90, 255
        return 0, 0, 0, 130
    return pixel


def emblem(size, back, inside):
    """A rounded tile (gradient back) with a mark drawn over it: inside(u, v)
    gives the mark's colour or None, u and v from -1 to 1 across the tile."""
    tile = rounded(size, size, 12, back[0], back[1], (230, 220, 190, 255), 2)

    def pixel(x, y):
        base = tile(x, y)
        if base[3] == 0:
            return base
        u = (x + 0.5) / size * 2 - 1
        v = (y + 0.5) / size * 2 - 1
        mark = inside(u, v)
        return mark if mark else base
    return pixel


def flame(u, v):
    """A flame: a drop pointing up, a bright core."""
    # The drop: a circle below, narrowing to a point above.
    if v > 0.05:
        r = math.hypot(u, v - 0.3)
        if r < 0.3:
            return (255, 240, 150, 255)
        if r < 0.5:
            return (255, 160, 40, 255)
        return None
    half = 0.5 * (v + 0.75) / 0.8
    if half > 0 and abs(u) < half:
        return (255, 160, 40, 255) if abs(u) > half * 0.5 else (255, 240, 150, 255)
    return None


def shout(u, v):
    """Three arcs spreading to the right from a mouth at the left."""
    d = math.hypot(u + 0.55, v)
    if d < 0.18:
        return (255, 230, 120, 255)
    if u > -0.45 and abs(v) < (u + 0.55) * 0.9:
        for r in (0.45, 0.8, 1.15):
            if abs(d - r) < 0.07:
                return (255, 230, 120, 255)
    return None


def spiral(u, v):
    """An arm winding out from the middle."""
    d = math.hypot(u, v)
    if d < 0.08 or d > 0.8:
        return (240, 255, 230, 255) if d < 0.08 else None
    a = math.atan2(v, u)
    # r = k * (a + 2 pi n): on the arm when some turn n lands near d.
    k = 0.8 / (4 * math.pi)
    t = (d / k - a) / (2 * math.pi)
    return (240, 255, 230, 255) if abs(t - round(t)) < 0.12 else None


def bell(u, v):
    """A bell: a dome, a flared rim and a clapper."""
    if -0.6 < v < 0.35:
        half = 0.28 + 0.3 * ((v + 0.6) / 0.95) ** 2
        if abs(u) < half:
            return (250, 215, 90, 255) if abs(u) < half - 0.09 else (160, 110, 30, 255)
    if 0.35 <= v < 0.48 and abs(u) < 0.68:
        return (160, 110, 30, 255)
    if math.hypot(u, v - 0.6) < 0.12:
        return (250, 215, 90, 255)
    if math.hypot(u, v + 0.68) < 0.1:
        return (160, 110, 30, 255)
    return None


def gust(u, v):
    """Three wavy strokes across the tile."""
    for row in (-0.45, 0.0, 0.45):
        if abs(u) < 0.72 and abs(v - row - 0.12 * math.sin(u * 5 + row * 4)) < 0.07:
            return (230, 250, 255, 255)
    return None


def wall(u, v):
    """Courses of bricks, each course offset by half a brick."""
    if abs(u) > 0.72 or abs(v) > 0.62:
        return None
    row = int((v + 0.62) / 0.31)
    across = u + 0.72 + (0.18 if row % 2 else 0.0)
    if (v + 0.62) % 0.31 < 0.05 or across % 0.36 < 0.05:
        return (60, 64, 72, 255)
    return (190, 196, 206, 255)


def crescent(u, v):
    """A sword's wave: a crescent opening to the left, a bright edge."""
    outer = math.hypot(u + 0.15, v)
    inner = math.hypot(u + 0.45, v)
    if outer < 0.72 and inner > 0.62:
        return (230, 255, 255, 255) if outer > 0.6 else (120, 230, 240, 255)
    return None


def fireball(u, v):
    """A ball of fire flying up to the right, its tail behind it."""
    d = math.hypot(u - 0.2, v + 0.2)
    if d < 0.22:
        return (255, 245, 170, 255)
    if d < 0.42:
        return (255, 150, 40, 255)
    # The tail: a narrowing band down to the left.
    t = (u - 0.2) * -0.7071 + (v + 0.2) * 0.7071
    side = abs((u - 0.2) * 0.7071 + (v + 0.2) * 0.7071)
    if 0.3 < t < 1.0 and side < 0.38 * (1.0 - t):
        return (230, 80, 30, 255)
    return None


def cross(u, v):
    """A healing cross with a lighter rim."""
    arm = (abs(u) < 0.2 and abs(v) < 0.66) or (abs(v) < 0.2 and abs(u) < 0.66)
    if not arm:
        return None
    core = (abs(u) < 0.13 and abs(v) < 0.59) or (abs(v) < 0.13 and abs(u) < 0.59)
    return (170, 255, 170, 255) if core else (240, 255, 240, 255)


def flames(u, v):
    """Three ghostly flames rising side by side."""
    for cx, top in ((-0.42, -0.2), (0.0, -0.6), (0.42, -0.2)):
        if v < top or v > 0.6:
            continue
        half = 0.22 * ((v - top) / (0.6 - top)) ** 0.6
        if abs(u - cx) < half:
            return (200, 170, 255, 255) if abs(u - cx) < half * 0.45 else (130, 70, 220, 255)
    return None


def burst(u, v):
    """A burst of eight spikes around a hot core."""
    d = math.hypot(u, v)
    if d < 0.2:
        return (255, 240, 180, 255)
    a = math.atan2(v, u)
    reach = 0.35 + 0.4 * abs(math.cos(a * 4)) ** 3
    if d < reach:
        return (255, 90, 50, 255)
    return None


def heart(u, v):
    """A heart, its two lobes above and its point below."""
    x, y = u / 0.75, -v / 0.75 + 0.1
    inside = (x * x + y * y - 0.55) ** 3 - x * x * y ** 3 < 0
    return (255, 215, 80, 255) if inside else None


def glow_ring(size):
    """A bright ring that fades to both sides; clear inside and out."""
    c = size / 2.0
    radius, width = size * 0.36, size * 0.11

    def pixel(x, y):
        d = math.hypot(x + 0.5 - c, y + 0.5 - c)
        t = 1 - abs(d - radius) / width
        if t <= 0:
            return (0, 0, 0, 0)
        core = max(0.0, t * 2 - 1)
        r = 255
        g = int(200 + 55 * core)
        b = int(90 + 165 * core)
        return (r, g, b, int(255 * min(1.0, t * 1.4)))
    return pixel


def main():
    # Skill icons (two) and the key's round frame.
    png(os.path.join(OUT, "skill/icon_slash.png"), 72, 72,
        bolt(72, (255, 240, 160, 255), ((200, 70, 40, 255), (110, 30, 20, 255))))
    png(os.path.join(OUT, "skill/icon_frost.png"), 72, 72,
        bolt(72, (220, 250, 255, 255), ((60, 120, 200, 255), (20, 50, 110, 255))))
    png(os.path.join(OUT, "skill/lock_skill.png"), 72, 72, padlock(72))
    # One picture per family of the sample world's skills: 烈焰斩, 战吼,
    # 旋风斩, 金钟罩 and the assist skill 茅屋秋风.
    png(os.path.join(OUT, "skill/icon_blaze.png"), 72, 72,
        emblem(72, ((200, 60, 30, 255), (90, 20, 10, 255)), flame))
    png(os.path.join(OUT, "skill/icon_warcry.png"), 72, 72,
        emblem(72, ((130, 60, 170, 255), (50, 20, 80, 255)), shout))
    png(os.path.join(OUT, "skill/icon_whirl.png"), 72, 72,
        emblem(72, ((60, 160, 80, 255), (20, 70, 30, 255)), spiral))
    png(os.path.join(OUT, "skill/icon_guard.png"), 72, 72,
        emblem(72, ((80, 90, 120, 255), (30, 35, 60, 255)), bell))
    png(os.path.join(OUT, "skill/icon_gust.png"), 72, 72,
        emblem(72, ((40, 150, 160, 255), (10, 60, 80, 255)), gust))
    # The others the professions learn, each its own within a profession:
    # 铁壁, 剑气, 霸王怒, 火球术, 回春术, 焚天, and the guild's 宗门·金身.
    png(os.path.join(OUT, "skill/icon_wall.png"), 72, 72,
        emblem(72, ((90, 110, 140, 255), (40, 50, 70, 255)), wall))
    png(os.path.join(OUT, "skill/icon_sword_qi.png"), 72, 72,
        emblem(72, ((30, 110, 120, 255), (10, 40, 50, 255)), crescent))
    png(os.path.join(OUT, "skill/icon_rage.png"), 72, 72,
        emblem(72, ((110, 30, 30, 255), (40, 10, 10, 255)), burst))
    png(os.path.join(OUT, "skill/icon_fireball.png"), 72, 72,
        emblem(72, ((120, 40, 90, 255), (50, 15, 40, 255)), fireball))
    png(os.path.join(OUT, "skill/icon_heal.png"), 72, 72,
        emblem(72, ((60, 150, 80, 255), (20, 70, 35, 255)), cross))
    png(os.path.join(OUT, "skill/icon_inferno.png"), 72, 72,
        emblem(72, ((50, 30, 90, 255), (15, 10, 35, 255)), flames))
    png(os.path.join(OUT, "skill/icon_vitality.png"), 72, 72,
        emblem(72, ((150, 90, 40, 255), (70, 40, 15, 255)), heart))
    # The skill screen's effect when a skill is learned or raised.
    png(os.path.join(OUT, "effect/skill_learned.png"), 96, 96, glow_ring(96))
    png(os.path.join(OUT, "skill/can_learn.png"), 72, 72, star(72, (120, 240, 120, 255), (30, 110, 30, 255)))
    png(os.path.join(OUT, "skill/key_frame.png"), 88, 88,
        rounded(88, 88, 14, (0, 0, 0, 0), (0, 0, 0, 0), (210, 180, 110, 255), 4))
    png(os.path.join(OUT, "skill/key_shade.png"), 72, 72,
        rounded(72, 72, 12, (0, 0, 0, 170), (0, 0, 0, 170), (0, 0, 0, 170), 1))
    png(os.path.join(OUT, "skill/ready_flash.png"), 96, 96, ring(96, (255, 250, 200, 255), 10))
    png(os.path.join(OUT, "function/fight/xueping.png"), 72, 72, circle(72, (220, 40, 60, 255), (120, 20, 30, 255)))
    # A buff's icon.
    png(os.path.join(OUT, "skill/buff_power.png"), 48, 48,
        rounded(48, 48, 8, (240, 160, 40, 255), (150, 80, 20, 255), (255, 230, 170, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
