#!/usr/bin/env python3
"""Writes the pictures of the cumulative login award and seven-day login
dialogs:
- ui/image/function/totallogin/: the gift cell's back by state
  (state_0.png too few days, state_1.png takeable, state_2.png taken; the
  layout framework's path format 14) and the taken tick (taken.png);
- ui/image/function/activitysevenday/: the day banners 1.png to 7.png, the
  cell's frames (frame_open.png, frame_taken.png), the grey veil over a
  missed day (veil.png) and the taken seal (taken.png);
- icon/other/qitian0.png to qitian6.png: the seven days' item pictures,
  each the icon of the day's item (db/csv/loginsevenday.csv, the item's
  IconPath in db/itemattribute.xml), so that an item looks the same here
  as in the bag and everywhere else.

Run from the repository: python3 tools/art/make_loginreward_art.py
The output is committed; run again only after changing it.
"""
import csv
import math
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
TOTAL = os.path.join(ASSETS, "ui", "image", "function", "totallogin")
SEVEN = os.path.join(ASSETS, "ui", "image", "function", "activitysevenday")
ICONS = os.path.join(ASSETS, "icon", "other")

CLEAR = (0, 0, 0, 0)
GOLD = (250, 205, 40, 255)
BRONZE = (170, 120, 60, 255)
RED = (210, 45, 40, 255)
GREEN = (70, 190, 90, 255)

# 3 x 5 digits, rows top to bottom.
DIGITS = {
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"],
    "7": ["111", "001", "010", "010", "010"],
}


def tick(size, colour, width):
    """A check mark in a ring."""
    r = size / 2.0 - 1

    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2.0, y + 0.5 - size / 2.0
        d = math.hypot(dx, dy)
        if r - width < d <= r:
            return colour
        u, v = dx / r, dy / r
        if -0.5 < u < -0.1 and abs(v - (u + 0.5) - 0.0) < 0.14:
            return colour
        if -0.12 < u < 0.55 and abs(v + (u - 0.55) * 1.3 + 0.1) < 0.14:
            return colour
        return CLEAR

    return pixel


def seal(width, height):
    """A tilted red seal with a tick inside."""
    angle = -0.25
    ca, sa = math.cos(angle), math.sin(angle)

    def pixel(x, y):
        u = (x - width / 2.0) * ca - (y - height / 2.0) * sa
        v = (x - width / 2.0) * sa + (y - height / 2.0) * ca
        hw, hh = width * 0.4, height * 0.32
        edge = max(abs(u) - hw, abs(v) - hh)
        if -4 < edge <= 0 or -9 < edge <= -7:
            return RED
        if edge <= -9:
            if abs(v - (u + 6) * 0.9) < 3.5 and -18 < u < -3:
                return RED
            if abs(v + (u + 3) * 0.75 - 8) < 3.5 and -5 < u < 20:
                return RED
        return CLEAR

    return pixel


def day_banner(day, width, height):
    """A banner with the day's number drawn in gold blocks."""
    base = rounded(width, height, 14, mix((150, 40, 30, 255), (200, 90, 40, 255), day / 7.0),
                   (80, 20, 16, 255), GOLD, 3)
    glyph = DIGITS[str(day)]
    cell = 10
    gx = (width - 3 * cell) // 2
    gy = (height - 5 * cell) // 2

    def pixel(x, y):
        c = base(x, y)
        if c[3] == 0:
            return c
        col, row = (x - gx) // cell, (y - gy) // cell
        if 0 <= col < 3 and 0 <= row < 5 and x >= gx and y >= gy and glyph[row][col] == "1":
            return mix(GOLD, (255, 250, 200, 255), ((x - gx) % cell) / float(cell))
        # A band of clouds across the banner.
        if abs(y - height * 0.5 - 8 * math.sin(x * 0.08)) < 2:
            return mix(c, GOLD, 0.5)
        return c

    return pixel


def day_item_icons():
    """The icon paths of the seven days' items, in day order."""
    db = os.path.join(ASSETS, "db")
    icons = {}
    with open(os.path.join(db, "itemattribute.xml"), encoding="utf-8") as f:
        for item in re.finditer(r"<item ([^>]*)>", f.read()):
            fields = dict(re.findall(r'(\w+)="([^"]*)"', item.group(1)))
            if "ID" in fields and "IconPath" in fields:
                icons[fields["ID"]] = fields["IconPath"]
    with open(os.path.join(db, "csv", "loginsevenday.csv"), encoding="utf-8") as f:
        rows = list(csv.reader(f))[1:]
    return [icons[row[1]] for row in rows[:7]]


def veil(width, height):
    def pixel(x, y):
        if (x + y) % 12 < 2:
            return (30, 30, 30, 200)
        return (70, 70, 70, 170)

    return pixel


def main():
    # The gift cell, 156 x 76: dark and locked, bright and ready, dim and done.
    png(os.path.join(TOTAL, "state_0.png"), 156, 76,
        rounded(156, 76, 10, (70, 62, 56, 255), (46, 40, 36, 255), (110, 100, 90, 255), 2))
    png(os.path.join(TOTAL, "state_1.png"), 156, 76,
        rounded(156, 76, 10, (150, 96, 40, 255), (100, 60, 24, 255), GOLD, 3))
    png(os.path.join(TOTAL, "state_2.png"), 156, 76,
        rounded(156, 76, 10, (60, 80, 60, 255), (36, 52, 36, 255), (120, 160, 110, 255), 2))
    png(os.path.join(TOTAL, "taken.png"), 36, 36, tick(36, GREEN, 4))

    for day in range(1, 8):
        png(os.path.join(SEVEN, "%d.png" % day), 220, 90, day_banner(day, 220, 90))
    png(os.path.join(SEVEN, "frame_open.png"), 240, 370,
        rounded(240, 370, 16, (96, 64, 40, 255), (60, 38, 24, 255), GOLD, 3))
    png(os.path.join(SEVEN, "frame_taken.png"), 240, 370,
        rounded(240, 370, 16, (60, 80, 60, 255), (36, 52, 36, 255), (120, 160, 110, 255), 3))
    png(os.path.join(SEVEN, "veil.png"), 240, 370, veil(240, 370))
    png(os.path.join(SEVEN, "taken.png"), 120, 88, seal(120, 88))

    for day, icon in enumerate(day_item_icons()):
        shutil.copyfile(os.path.join(ASSETS, icon), os.path.join(ICONS, "qitian%d.png" % day))
    return 0


if __name__ == "__main__":
    sys.exit(main())
