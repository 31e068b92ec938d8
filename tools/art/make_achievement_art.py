#!/usr/bin/env python3
"""Writes the achievements screen's art under ui/image/function/achievement/:
the group button in its chosen and plain looks, the group icons (role male
and female, dungeon, equipment, famous persons, pets), the red mark of a
group with a gift to claim, the row ground, the progress bar with its trough
and the screen's backdrop.

Run from the repository: python3 tools/art/make_achievement_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded, circle  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "function", "achievement")

BTN_W, BTN_H = 220, 76
ROW_W, ROW_H = 880, 120
BAR_W, BAR_H = 300, 20
ICON = 56
GOLD = (250, 205, 60, 255)


def icon(fill, shape):
    """A round plate of the group's colour with a light emblem on it."""
    plate = circle(ICON, mix(fill, (0, 0, 0, 255), 0.2), (240, 220, 170, 255), 3)
    light = (255, 246, 220, 255)

    def pixel(x, y):
        c = plate(x, y)
        if c[3] == 0:
            return c
        u = (x + 0.5) / ICON - 0.5
        v = (y + 0.5) / ICON - 0.5
        return light if shape(u, v) else c

    return pixel


def male(u, v):
    # A head over broad shoulders.
    return math.hypot(u, v + 0.14) < 0.12 or (v > 0.06 and v < 0.3 and abs(u) < 0.24 - (0.3 - v) * 0.2)


def female(u, v):
    # A head over a skirt widening downwards.
    return math.hypot(u, v + 0.16) < 0.11 or (v > 0.0 and v < 0.3 and abs(u) < 0.06 + v * 0.6)


def dungeon(u, v):
    # A gate: an arch with a dark doorway.
    outer = abs(u) < 0.26 and v < 0.3 and (v > -0.08 or math.hypot(u, v + 0.08) < 0.26)
    inner = abs(u) < 0.11 and v < 0.3 and (v > 0.02 or math.hypot(u, v - 0.02) < 0.11)
    return outer and not inner


def equip(u, v):
    # A sword: blade, guard and grip.
    blade = abs(u + v) < 0.05 and -0.3 < u - v < 0.2 and u < 0.16
    guard = abs(u - v - 0.18) < 0.04 and abs(u + v) < 0.16
    return blade or guard


def famous(u, v):
    # A scroll: a sheet with two rollers.
    sheet = abs(u) < 0.2 and abs(v) < 0.22
    rollers = abs(u) < 0.26 and (abs(v - 0.25) < 0.04 or abs(v + 0.25) < 0.04)
    lines = abs(u) < 0.13 and any(abs(v - k) < 0.015 for k in (-0.1, 0.0, 0.1))
    return (sheet or rollers) and not lines


def pet(u, v):
    # A paw: a pad and four toes.
    pad = math.hypot(u * 1.1, v - 0.1) < 0.15
    toes = any(math.hypot(u - tx, v - ty) < 0.065 for tx, ty in ((-0.2, -0.06), (-0.08, -0.2), (0.08, -0.2), (0.2, -0.06)))
    return pad or toes


def button(selected):
    top, bottom = ((150, 96, 40, 255), (96, 56, 22, 255)) if selected else ((70, 56, 44, 255), (44, 34, 28, 255))
    border = GOLD if selected else (130, 110, 80, 255)
    return rounded(BTN_W, BTN_H, 12, top, bottom, border, 3)


def row_back():
    box = rounded(ROW_W, ROW_H, 12, (74, 58, 44, 255), (52, 40, 32, 255), (160, 128, 80, 255), 2)

    def pixel(x, y):
        c = box(x, y)
        if c[3] == 0:
            return c
        # A faint band behind the reward line.
        if 70 <= y <= 108 and 8 < x < ROW_W - 8:
            c = mix(c, (0, 0, 0, 255), 0.18)
        return c

    return pixel


def bar_fill(x, y):
    light = (150, 235, 110, 255)
    dark = (60, 150, 40, 255)
    if y < 5:
        return light
    return mix(light, dark, (y - 5) / float(BAR_H - 5))


def bar_trough(x, y):
    edge = min(x, y, BAR_W - 1 - x, BAR_H - 1 - y)
    return (24, 18, 14, 255) if edge >= 2 else (150, 120, 70, 255)


def backdrop(width, height):
    top, bottom = (58, 44, 34, 255), (28, 20, 16, 255)

    def pixel(x, y):
        c = mix(top, bottom, y / float(height - 1))
        c = mix(c, (0, 0, 0, 255), 0.07 * (0.5 + 0.5 * math.sin(y * 0.19 + math.sin(x * 0.011) * 3)))
        edge = min(x, y, width - 1 - x, height - 1 - y)
        if edge < 4:
            c = (190, 150, 80, 255)
        return c

    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "select_btn.png"), BTN_W, BTN_H, button(True))
    png(os.path.join(OUT, "unselect_btn.png"), BTN_W, BTN_H, button(False))
    groups = [
        ("male", (70, 130, 200, 255), male),
        ("female", (200, 90, 140, 255), female),
        ("dungeon", (120, 100, 80, 255), dungeon),
        ("equip", (170, 80, 60, 255), equip),
        ("famous", (150, 110, 40, 255), famous),
        ("pet", (80, 150, 80, 255), pet),
    ]
    for name, fill, shape in groups:
        png(os.path.join(OUT, name + ".png"), ICON, ICON, icon(fill, shape))
    png(os.path.join(OUT, "mark.png"), 26, 26, circle(26, (230, 40, 30, 255), (255, 230, 200, 255), 2))
    png(os.path.join(OUT, "row_back.png"), ROW_W, ROW_H, row_back())
    png(os.path.join(OUT, "bar_fill.png"), BAR_W - 4, BAR_H - 4, bar_fill)
    png(os.path.join(OUT, "bar_bg.png"), BAR_W, BAR_H, bar_trough)
    png(os.path.join(OUT, "backdrop.png"), 640, 360, backdrop(640, 360))
    return 0


if __name__ == "__main__":
    sys.exit(main())
