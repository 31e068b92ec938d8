#!/usr/bin/env python3
"""Writes the placeholder art of the fixed-time stamina screen: a dim temple
backdrop, the oil lamp (dark), its flame and warm halo, the oil can that
tilts over the lamp, and the pouring effect strip with its .tpxml file, with
the helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_lamp_art.py
The output is committed; run again only after changing the drawing below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, mix, png  # noqa: E402

CLEAR = (0, 0, 0, 0)
BRONZE = (170, 120, 60, 255)
BRONZE_DARK = (90, 60, 30, 255)
BRONZE_LIGHT = (230, 190, 120, 255)
OIL = (230, 180, 40, 255)
FX = os.path.join(OUT, "..", "..", "fx", "fixtime")


def backdrop(width, height):
    """A dark hall: stone floor below, a faint arch around the lamp's place."""
    def pixel(x, y):
        c = mix((38, 30, 50, 255), (16, 12, 22, 255), y / (height - 1))
        if y > height * 0.72:
            c = mix((60, 50, 46, 255), (34, 28, 26, 255), (y - height * 0.72) / (height * 0.28))
            if (x // 80 + y // 30) % 2 == 0:
                c = mix(c, (255, 255, 255, 255), 0.03)
        d = math.hypot((x - width * 0.5) / (width * 0.28), (y - height * 0.45) / (height * 0.5))
        if 0.92 < d < 1.0 and y < height * 0.72:
            c = mix(c, (120, 90, 60, 255), 0.5)
        return c
    return pixel


def lamp(width, height):
    """A bronze oil lamp on a stem: a shallow bowl on top, a round foot below."""
    cx = width / 2.0

    def pixel(x, y):
        px = x + 0.5 - cx
        # The bowl: a half ellipse in the top third.
        bowl_top, bowl_h, bowl_w = height * 0.12, height * 0.22, width * 0.48
        t = (y + 0.5 - bowl_top) / bowl_h
        if 0 <= t <= 1 and (px / bowl_w) ** 2 + t * t <= 1:
            if t < 0.12:
                return BRONZE_LIGHT
            return mix(BRONZE, BRONZE_DARK, 0.5 + 0.5 * px / bowl_w)
        # The wick holder in the bowl's middle.
        if abs(px) < width * 0.04 and height * 0.06 <= y < bowl_top + 2:
            return (60, 40, 20, 255)
        # The stem.
        stem_w = width * (0.07 + 0.05 * ((y / float(height)) - 0.34))
        if height * 0.34 <= y < height * 0.86 and abs(px) < stem_w:
            if abs(y - height * 0.55) < 5:
                return BRONZE_LIGHT
            return mix(BRONZE, BRONZE_DARK, 0.5 + 0.5 * px / max(1.0, stem_w))
        # The foot.
        ft = (y + 0.5 - height * 0.86) / (height * 0.14)
        if 0 <= ft <= 1 and abs(px) < width * (0.2 + 0.25 * ft):
            return mix(BRONZE, BRONZE_DARK, 0.4 + 0.4 * ft)
        return CLEAR
    return pixel


def flame(width, height):
    """A tear-shaped flame, white-yellow inside, orange outside."""
    cx = width / 2.0

    def pixel(x, y):
        t = (y + 0.5) / height
        half = width * 0.45 * math.sin(math.pi * min(1.0, t * 1.1)) * (0.35 + 0.65 * t)
        dx = abs(x + 0.5 - cx)
        if half <= 0 or dx > half:
            return CLEAR
        r = dx / half
        if r < 0.45 and t > 0.45:
            return (255, 250, 200, 255)
        return mix((255, 200, 60, 255), (240, 90, 20, 230), r)
    return pixel


def halo(size):
    """A soft warm glow that fades to nothing."""
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0)
        if d >= 1:
            return CLEAR
        return (255, 190, 80, int(150 * (1 - d) ** 2))
    return pixel


def oil_can(width, height):
    """A round can with a long spout to the left and a handle on the right."""
    def pixel(x, y):
        bx, by = width * 0.6, height * 0.58
        d = math.hypot((x + 0.5 - bx) / (width * 0.3), (y + 0.5 - by) / (height * 0.36))
        if d <= 1:
            c = mix(BRONZE_LIGHT, BRONZE_DARK, (y / float(height)))
            return (200, 60, 40, 255) if abs(y - by) < 4 else c
        # The spout: a slanted band up to the left.
        sx = (bx - width * 0.25) - (x + 0.5)
        if 0 <= sx <= width * 0.35:
            centre = by - sx * 0.6
            if abs(y + 0.5 - centre) < 5 - sx * 0.06:
                return BRONZE
        # The handle: a ring on the right.
        hd = math.hypot((x + 0.5 - width * 0.88) / (width * 0.1), (y + 0.5 - by) / (height * 0.24))
        if 0.65 <= hd <= 1 and x > width * 0.86:
            return BRONZE_DARK
        # The lid.
        if abs(x + 0.5 - bx) < width * 0.08 and height * 0.12 <= y < height * 0.24:
            return BRONZE_DARK
        return CLEAR
    return pixel


def strip(frames, size, draw):
    """frames pictures of size x size side by side; draw(frame, x, y)."""
    def pixel(x, y):
        return draw(x // size, x % size, y)
    return pixel


def pour(count, width, height):
    """A stream of oil falling from the top and drops splashing below."""
    def draw(f, x, y):
        t = (f + 1) / float(count)
        cx = width / 2.0 + math.sin(y * 0.15 + f) * 2
        length = height * min(1.0, t * 1.6)
        if y < length and abs(x + 0.5 - cx) < 4 * (1 - y / (height * 1.4)):
            return OIL
        if t > 0.5:
            for i in range(5):
                a = i * 1.25 + f
                dx = math.cos(a) * width * 0.3 * (t - 0.4)
                dy = height - 8 - abs(math.sin(a)) * height * 0.25 * (t - 0.4)
                if math.hypot(x + 0.5 - (width / 2.0 + dx), y + 0.5 - dy) < 4:
                    return (255, 220, 100, 230)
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
    out = os.path.join(OUT, "fixtime")
    png(os.path.join(out, "bg.png"), 1280, 720, backdrop(1280, 720))
    png(os.path.join(out, "lamp.png"), 220, 300, lamp(220, 300))
    png(os.path.join(out, "flame.png"), 60, 110, flame(60, 110))
    png(os.path.join(out, "halo.png"), 320, 320, halo(320))
    png(os.path.join(out, "oilcan.png"), 200, 130, oil_can(200, 130))
    frames = 6
    png(os.path.join(FX, "pour.png"), 60 * frames, 120, strip(frames, 60, pour(frames, 60, 120)))
    tpxml("pour.tpxml", "pour.png", frames, 60, 500)
    return 0


if __name__ == "__main__":
    sys.exit(main())
