#!/usr/bin/env python3
"""Writes the art of the chest opening and the reward lists under
ui/image/function/reward/: the closed and the open chest, the glow behind the
open chest, the row ground of the award list and the award popup's frame.

Run from the repository: python3 tools/art/make_reward_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "function", "reward")

WOOD_LIGHT = (176, 104, 52, 255)
WOOD_DARK = (104, 56, 28, 255)
GOLD = (250, 205, 70, 255)
GOLD_DARK = (170, 120, 30, 255)
CLEAR = (0, 0, 0, 0)

CHEST_W, CHEST_H = 160, 128


def wood(x, y, top, height):
    c = mix(WOOD_LIGHT, WOOD_DARK, (y - top) / float(max(1, height)))
    # Planks with grain.
    if (y - top) % 22 < 2:
        c = mix(c, (40, 20, 10, 255), 0.5)
    return mix(c, (0, 0, 0, 255), 0.07 * (0.5 + 0.5 * math.sin(x * 0.3 + y * 0.05)))


def closed_chest(x, y):
    """A wooden chest with a rounded lid, gold bands and a lock."""
    left, right = 8, CHEST_W - 9
    if x < left or x > right:
        return CLEAR
    lid_top, lid_bottom, body_bottom = 12, 54, CHEST_H - 6
    cx = (left + right) / 2.0
    half = (right - left) / 2.0
    if y < lid_top + 20:
        # The lid's curve.
        dy = lid_top + 20 - y
        if dy > 20 * math.sqrt(max(0.0, 1 - ((x - cx) / half) ** 2)) + 0.5:
            return CLEAR
    if y > body_bottom:
        return CLEAR
    edge = min(x - left, right - x, body_bottom - y)
    if edge < 3:
        return GOLD_DARK
    if abs(y - lid_bottom) < 4:
        return GOLD
    if abs(x - (left + 24)) < 5 or abs(x - (right - 24)) < 5:
        return mix(GOLD, GOLD_DARK, (y % 12) / 12.0)
    # The lock.
    if abs(x - cx) < 12 and lid_bottom - 6 < y < lid_bottom + 22:
        if abs(x - cx) < 3 and lid_bottom + 4 < y < lid_bottom + 14:
            return (40, 24, 10, 255)
        return GOLD
    return wood(x, y, lid_top, body_bottom - lid_top)


OPEN_W, OPEN_H = 180, 160


def open_chest(x, y):
    """The chest with its lid thrown back and gold light rising from it."""
    left, right = 18, OPEN_W - 19
    cx = OPEN_W / 2.0
    lid_top, lid_bottom = 4, 52
    body_top, body_bottom = 80, OPEN_H - 6
    # The raised lid, seen from inside.
    if lid_top <= y <= lid_bottom and left + 6 <= x <= right - 6:
        edge = min(x - left - 6, right - 6 - x, y - lid_top, lid_bottom - y)
        if edge < 3:
            return GOLD_DARK
        return mix((80, 40, 20, 255), (130, 70, 34, 255), (y - lid_top) / float(lid_bottom - lid_top))
    # Light between lid and body.
    if lid_bottom < y < body_top + 10 and left < x < right:
        t = abs(x - cx) / (right - cx)
        alpha = int(230 * (1 - t) * (1 - (body_top + 10 - y) / 60.0 * 0.4))
        return (255, 236, 140, max(0, min(255, alpha)))
    if body_top <= y <= body_bottom and left <= x <= right:
        edge = min(x - left, right - x, body_bottom - y)
        if edge < 3 or abs(y - body_top) < 4:
            return GOLD if y < body_top + 4 else GOLD_DARK
        if abs(x - (left + 24)) < 5 or abs(x - (right - 24)) < 5:
            return GOLD
        return wood(x, y, body_top, body_bottom - body_top)
    return CLEAR


GLOW = 260


def glow(x, y):
    """Soft rays behind the open chest."""
    cx = cy = GLOW / 2.0
    d = math.hypot(x - cx, y - cy) / cx
    if d >= 1:
        return CLEAR
    angle = math.atan2(y - cy, x - cx)
    ray = 0.5 + 0.5 * math.cos(angle * 12)
    alpha = (1 - d) ** 1.5 * (0.45 + 0.55 * ray)
    return (255, 220, 120, int(200 * alpha))


ROW_W, ROW_H = 120, 90
# The chests are drawn on a small grid and written larger.
SCALE = 1.5


def scaled(pixel):
    return lambda x, y: pixel(int(x / SCALE), int(y / SCALE))
FRAME = 96


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "chest_closed.png"), int(CHEST_W * SCALE), int(CHEST_H * SCALE), scaled(closed_chest))
    png(os.path.join(OUT, "chest_open.png"), int(OPEN_W * SCALE), int(OPEN_H * SCALE), scaled(open_chest))
    png(os.path.join(OUT, "chest_glow.png"), GLOW, GLOW, glow)
    # Nine-slice pictures: the row of an award and the popup's frame.
    png(os.path.join(OUT, "row_back.png"), ROW_W, ROW_H,
        rounded(ROW_W, ROW_H, 12, (92, 66, 46, 255), (62, 44, 32, 255), (186, 144, 84, 255), 2))
    png(os.path.join(OUT, "frame.png"), FRAME, FRAME,
        rounded(FRAME, FRAME, 18, (60, 40, 30, 255), (36, 24, 18, 255), GOLD, 4))
    return 0


if __name__ == "__main__":
    sys.exit(main())
