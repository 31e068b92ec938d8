#!/usr/bin/env python3
"""Writes the placeholder art of the treasure bowl dialog: the backdrop, the
bowl and its tilted twin, a coin, a coin pile, the coins lying in the bowl,
and three effect strips with their .tpxml files (the golden overflow over the
bowl rim and the two harvest bursts), with the helpers of
make_placeholder_art.py.

Run from the repository: python3 tools/art/make_newbie_bowl_art.py
The output is committed; run again only after changing the drawing below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, mix, png, rounded  # noqa: E402

CLEAR = (0, 0, 0, 0)
GOLD = (250, 205, 60, 255)
GOLD_DARK = (190, 130, 20, 255)
GOLD_LIGHT = (255, 245, 170, 255)
FX = os.path.join(OUT, "..", "..", "fx", "newbie")


def backdrop(width, height):
    """A deep red hall with a golden glow behind the bowl's place."""
    def pixel(x, y):
        c = mix((110, 30, 30, 255), (50, 12, 16, 255), y / (height - 1))
        d = math.hypot((x - width * 0.5) / (width * 0.35), (y - height * 0.55) / (height * 0.45))
        if d < 1:
            c = mix(c, (200, 120, 40, 255), (1 - d) * 0.45)
        if ((x + y) // 40) % 2 == 0:
            c = mix(c, (255, 255, 255, 255), 0.025)
        return c
    return pixel


def bowl(width, height, tilt=0.0):
    """A round bowl seen from the side: a dark mouth above a golden belly."""
    cx, top = width / 2.0, height * 0.28

    def pixel(x, y):
        # A tilted bowl is the upright one sheared a little.
        sx = x + (y - height / 2.0) * tilt
        dx = (sx + 0.5 - cx) / (width / 2.0 - 2)
        if abs(dx) > 1:
            return CLEAR
        mouth = (y + 0.5 - top) / (height * 0.12)
        if dx * dx + mouth * mouth <= 1:
            rim = dx * dx + mouth * mouth > 0.7
            return GOLD_LIGHT if rim else (70, 30, 10, 255)
        body = (y + 0.5 - top) / (height - top - 2)
        if 0 <= body <= 1 and dx * dx + body * body <= 1:
            shade = 0.5 + 0.5 * dx
            c = mix(GOLD, GOLD_DARK, shade)
            if abs(body - 0.45) < 0.06:
                c = (200, 40, 30, 255)
            return c
        return CLEAR
    return pixel


def coin(size):
    """A gold coin with a square hole."""
    base = circle(size, GOLD, GOLD_DARK, ring=max(2, size // 10))
    c = size / 2.0
    hole = size * 0.14

    def pixel(x, y):
        if abs(x + 0.5 - c) <= hole and abs(y + 0.5 - c) <= hole:
            return CLEAR
        return base(x, y)
    return pixel


def pile(width, height):
    """Coins stacked into a low mound."""
    one = coin(24)

    def pixel(x, y):
        best = CLEAR
        for row in range(4):
            count = 4 - row
            y0 = height - 24 - row * 12
            x0 = (width - count * 20) / 2.0
            for i in range(count):
                px, py = int(x - (x0 + i * 20)), int(y - y0)
                if 0 <= px < 24 and 0 <= py < 24:
                    p = one(px, py)
                    if p[3]:
                        best = p
        return best
    return pixel


def strip(frames, size, draw):
    """frames pictures of size x size side by side; draw(frame, x, y)."""
    def pixel(x, y):
        return draw(x // size, x % size, y)
    return pixel


def burst(count, size, colour):
    """Rays that grow and fade over the frames."""
    def draw(f, x, y):
        t = (f + 1) / float(count)
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0)
        a = math.atan2(y - size / 2.0, x - size / 2.0)
        ray = abs(math.sin(a * 6)) > 0.6
        if d < t * (1.0 if ray else 0.55):
            alpha = int(230 * (1 - t * 0.6) * (1 - d * 0.5))
            return (colour[0], colour[1], colour[2], max(0, alpha))
        return CLEAR
    return draw


def overflow(count, width, height):
    """Gold rising over the rim and falling back."""
    def draw(f, x, y):
        h = math.sin((f + 1) / float(count + 1) * math.pi)
        dx = (x + 0.5 - width / 2.0) / (width / 2.0)
        top = height * (1 - h * (1 - dx * dx))
        if y >= top and abs(dx) < 1:
            return mix(GOLD_LIGHT, GOLD, (y - top) / max(1.0, height - top))
        return CLEAR
    return draw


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
    out = os.path.join(OUT, "newbie")
    png(os.path.join(out, "bowl_bg.png"), 1280, 720, backdrop(1280, 720))
    png(os.path.join(out, "bowl.png"), 240, 180, bowl(240, 180))
    png(os.path.join(out, "bowl_shake.png"), 240, 180, bowl(240, 180, tilt=0.12))
    png(os.path.join(out, "bowl_coin.png"), 40, 40, coin(40))
    png(os.path.join(out, "bowl_pile.png"), 96, 64, pile(96, 64))
    png(os.path.join(out, "bowl_inside.png"), 120, 40, pile(120, 40))
    png(os.path.join(out, "bowl_panel.png"), 64, 64,
        rounded(64, 64, 14, (60, 20, 20, 220), (30, 8, 10, 220), (230, 190, 100, 255), 2))

    frames = 6
    png(os.path.join(FX, "overflow.png"), 200 * frames, 120, strip(frames, 200, overflow(frames, 200, 120)))
    tpxml("overflow.tpxml", "overflow.png", frames, 200, 600)
    png(os.path.join(FX, "harvest1.png"), 200 * frames, 200, strip(frames, 200, burst(frames, 200, GOLD_LIGHT)))
    tpxml("harvest1.tpxml", "harvest1.png", frames, 200, 500)
    png(os.path.join(FX, "harvest2.png"), 200 * frames, 200,
        strip(frames, 200, burst(frames, 200, (255, 150, 60))))
    tpxml("harvest2.tpxml", "harvest2.png", frames, 200, 500)
    return 0


if __name__ == "__main__":
    sys.exit(main())
