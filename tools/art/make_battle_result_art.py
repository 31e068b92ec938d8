#!/usr/bin/env python3
"""Writes the placeholder art of the battle's end dialogs into
assets/ui/image/battle/: the result panel, the star and its empty slot, the
light sweep, the win and loss marks, the ribbon and seal parts, the chest
panel and the chests (closed, opened, the gold kind and the opened glow); and
the star's burst as an effect strip with its .tpxml under assets/fx/battle/,
with the helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_battle_result_art.py
The output is committed; run again only after changing the drawing below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, mix, png, rounded, star  # noqa: E402

CLEAR = (0, 0, 0, 0)
GOLD = (250, 205, 60, 255)
GOLD_DARK = (150, 100, 20, 255)
WOOD = (140, 80, 40, 255)
WOOD_DARK = (80, 44, 20, 255)
FX = os.path.join(OUT, "..", "..", "fx", "battle")


def sweep(width, height):
    """A soft vertical band of light, clear at both sides."""
    def pixel(x, y):
        d = abs(x + 0.5 - width / 2.0) / (width / 2.0)
        a = int(200 * max(0.0, 1 - d) ** 2)
        return (255, 250, 220, a)
    return pixel


def ribbon(width, height, colour, dark):
    """A banner with notched ends."""
    def pixel(x, y):
        notch = height / 2.0 - abs(y + 0.5 - height / 2.0)
        if x < notch * 0.6 or width - 1 - x < notch * 0.6:
            return CLEAR
        edge = y < 3 or y > height - 4
        return dark if edge else mix(colour, dark, y / float(height) * 0.5)
    return pixel


def mark(size, colour, cross):
    """A round seal with a tick (win) or a cross (loss)."""
    base = circle(size, colour, (255, 255, 255, 255), ring=max(3, size // 16))
    c = size / 2.0

    def pixel(x, y):
        p = base(x, y)
        if not p[3]:
            return p
        u, v = (x + 0.5 - c) / c, (y + 0.5 - c) / c
        if cross:
            hit = abs(u - v) < 0.14 or abs(u + v) < 0.14
            hit = hit and abs(u) < 0.5 and abs(v) < 0.5
        else:
            hit = (abs(v - (u + 0.1)) < 0.13 and -0.45 < u < -0.05) or \
                  (abs(v + (u * 1.6) - 0.15) < 0.15 and -0.1 < u < 0.5)
        return (255, 255, 255, 255) if hit else p
    return pixel


def chest(width, height, body, trim, opened):
    """A chest from the front: lid and box with metal bands; opened, the lid
    stands up behind a heap of gold coins that spills over the rim."""
    def heap(x, y):
        """The coins' colour at (x, y), or None off the heap."""
        cx, cy = width / 2.0, height * 0.44
        if ((x + 0.5 - cx) / (width * 0.42)) ** 2 + ((y + 0.5 - cy) / (height * 0.2)) ** 2 > 1 or y > height * 0.5:
            return None
        # Round coins in staggered rows, their rims darker.
        row = int(y // 7)
        u = (x + (3.5 if row % 2 else 0)) % 7 - 3.5
        v = y % 7 - 3.5
        coin = mix(GOLD, (255, 245, 190, 255), 0.35 if (int(x // 7) + row) % 3 == 0 else 0.0)
        if math.hypot(u, v) > 3.2:
            coin = mix(GOLD, GOLD_DARK, 0.6)
        for gx, gy in ((width * 0.38, height * 0.33), (width * 0.62, height * 0.38)):
            if abs(x - gx) + abs(y - gy) * 3 < 5 or abs(y - gy) + abs(x - gx) * 3 < 5:
                return (255, 255, 255, 255)
        return coin

    def pixel(x, y):
        if x < 2 or x > width - 3:
            return CLEAR
        lid_bottom = height * 0.42
        if opened:
            coins = heap(x, y)
            if coins:
                return coins
            if y < height * 0.34:
                inset = (height * 0.34 - y) * 0.18
                if x < 2 + inset or x > width - 3 - inset:
                    return CLEAR
                if y < height * 0.06 or x < 6 + inset or x > width - 7 - inset:
                    return trim
                return mix(body, WOOD_DARK, 0.55)
            if y < lid_bottom:
                return mix(GOLD_DARK, WOOD_DARK, 0.5)
        elif y < height * 0.12:
            return CLEAR
        band = abs(x + 0.5 - width / 2.0) < width * 0.06 or abs(y - lid_bottom) < 3
        if y < lid_bottom and not opened:
            return trim if band else mix(body, WOOD_DARK, (y / lid_bottom) * 0.4)
        if band or x < 5 or x > width - 6 or y > height - 5:
            return trim
        return mix(body, WOOD_DARK, (y - lid_bottom) / (height - lid_bottom) * 0.5)
    return pixel


def glow(size):
    """Rays round a bright middle, behind an opened chest."""
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0)
        if d > 1:
            return CLEAR
        a = math.atan2(y - size / 2.0, x - size / 2.0)
        ray = 0.5 + 0.5 * math.cos(a * 8)
        alpha = int(180 * (1 - d) * (0.4 + 0.6 * ray))
        return (255, 230, 120, alpha)
    return pixel


def burst(frames, size):
    """A ring of sparks that grows and fades."""
    def pixel(x, y):
        f, x = x // size, x % size
        t = (f + 1) / float(frames)
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0)
        a = math.atan2(y - size / 2.0, x - size / 2.0)
        spark = abs(math.sin(a * 5)) > 0.75
        if abs(d - t) < (0.16 if spark else 0.07):
            return (255, 240, 150, int(240 * (1 - t * 0.7)))
        return CLEAR
    return pixel


def tpxml(name, texture, frames, frame_width, duration):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<tpxml File="%s">' % texture,
             '\t<RelativeParams Footstep="%.6f,0.5" Headtop="%.6f,0" Hitpoint="%.6f,0.5" Box="%d,0" Duration="%d">'
             % (0.5 / frames, 0.5 / frames, 0.5 / frames, frame_width * frames, duration)]
    for i in range(frames):
        lines.append('\t\t<Frame Locate="%.6f,0" Size="%.6f,1" OpacityOffset="0.000000,0"/>'
                     % (i / float(frames), 1.0 / frames))
    lines += ['\t</RelativeParams>', '</tpxml>', '']
    os.makedirs(FX, exist_ok=True)
    with open(os.path.join(FX, name), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    out = os.path.join(OUT, "battle")
    png(os.path.join(out, "result_panel.png"), 64, 64,
        rounded(64, 64, 16, (50, 36, 60, 235), (24, 16, 32, 235), (230, 190, 100, 255), 3))
    png(os.path.join(out, "result_star.png"), 64, 64, star(64, GOLD, GOLD_DARK))
    png(os.path.join(out, "result_star_slot.png"), 64, 64, star(64, (70, 60, 70, 255), (40, 30, 40, 255)))
    png(os.path.join(out, "result_sweep.png"), 80, 320, sweep(80, 320))
    png(os.path.join(out, "result_ribbon.png"), 420, 64, ribbon(420, 64, (200, 50, 40, 255), (110, 20, 20, 255)))
    png(os.path.join(out, "result_seal.png"), 96, 96, circle(96, (200, 60, 40, 255), GOLD, ring=6))
    png(os.path.join(out, "result_win.png"), 120, 120, mark(120, (60, 160, 70, 255), False))
    png(os.path.join(out, "result_loss.png"), 120, 120, mark(120, (150, 50, 50, 255), True))
    png(os.path.join(out, "result_line.png"), 440, 8, rounded(440, 8, 3, GOLD, GOLD_DARK, GOLD_DARK, 1))
    png(os.path.join(out, "chest_closed.png"), 100, 90, chest(100, 90, WOOD, GOLD_DARK, False))
    png(os.path.join(out, "chest_opened.png"), 100, 90, chest(100, 90, WOOD, GOLD_DARK, True))
    png(os.path.join(out, "chest_gold_closed.png"), 100, 90, chest(100, 90, (210, 160, 40, 255), (120, 60, 20, 255), False))
    png(os.path.join(out, "chest_gold_opened.png"), 100, 90, chest(100, 90, (210, 160, 40, 255), (120, 60, 20, 255), True))
    png(os.path.join(out, "chest_glow.png"), 140, 140, glow(140))

    frames = 6
    png(os.path.join(FX, "result_star.png"), 128 * frames, 128, burst(frames, 128))
    tpxml("result_star.tpxml", "result_star.png", frames, 128, 400)
    return 0


if __name__ == "__main__":
    sys.exit(main())
