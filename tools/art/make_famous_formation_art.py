#!/usr/bin/env python3
"""Writes the formation page's art under ui/image/famous/formation/: the card
frame of each quality (a small 9-slice picture: 24 x 24, corners 8 wide at
the left and top, 5 and 6 at the right and bottom), the formation emblems,
the upgrade arrow, the veil over a formation not obtained, the upgrade glow
and the page's panel ground.

Run from the repository: python3 tools/art/make_famous_formation_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "famous", "formation")

QUALITIES = [
    ("green", (110, 200, 70, 255)),
    ("blue", (80, 170, 245, 255)),
    ("purple", (200, 80, 220, 255)),
    ("yellow", (250, 205, 40, 255)),
    ("red", (235, 60, 50, 255)),
]

FRAME = 24
# The stretched middle of the frame: x 8..18, y 8..17.
LEFT, TOP, RIGHT, BOTTOM = 8, 8, 5, 6


def frame(colour):
    """A dark card ground with a coloured rim; the rim lies inside the
    corners so that the 9-slice stretches only plain ground."""
    ground_top, ground_bottom = (58, 44, 36, 255), (34, 26, 22, 255)
    radius = 4.0

    def pixel(x, y):
        # Distance to the rounded outline.
        cx = min(max(x + 0.5, radius), FRAME - radius)
        cy = min(max(y + 0.5, radius), FRAME - radius)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        if d > radius:
            return (0, 0, 0, 0)
        edge = min(x, y, FRAME - 1 - x, FRAME - 1 - y)
        if edge < 3 or radius - d < 3:
            light = mix(colour, (255, 255, 255, 255), 0.3) if edge == 1 else colour
            return light
        # Top rows keep the ground's light; the middle is one plain colour.
        if y < TOP:
            return mix(ground_top, colour, 0.18 * (TOP - y) / TOP)
        return ground_bottom if y >= FRAME - BOTTOM else mix(ground_top, ground_bottom, 0.5)

    return pixel


def emblem(colour, shape):
    """A round emblem: a ring of the colour and a shape inside."""
    size = 84
    r = size / 2.0 - 1
    dark = mix(colour, (0, 0, 0, 255), 0.55)

    def inside(u, v):
        # u, v in -1..1
        if shape == "brush":
            # A slanted brush stroke with a drop.
            band = abs(v + 0.9 * u * 0.6 - 0.1) < 0.16 and -0.65 < u < 0.65
            drop = math.hypot(u - 0.45, v - 0.45) < 0.16
            return band or drop
        if shape == "fan":
            # A folding fan opening upwards: ribs and its rim.
            d = math.hypot(u, v - 0.45)
            a = math.atan2(-(v - 0.45), u)
            if not 0.35 < a < 2.8:
                return d < 0.15
            return (0.25 < d < 0.95 and int(a * 5) % 2 == 0) or 0.82 < d < 0.95
        if shape == "sword":
            blade = abs(u) < 0.09 and -0.75 < v < 0.45
            guard = abs(v - 0.45) < 0.07 and abs(u) < 0.35
            grip = abs(u) < 0.06 and 0.45 < v < 0.75
            return blade or guard or grip
        if shape == "star":
            a = math.atan2(v, u)
            d = math.hypot(u, v)
            spike = 0.35 + 0.35 * (0.5 + 0.5 * math.cos(5 * (a + math.pi / 2)))
            return d < spike
        return False

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 5:
            return colour
        u = (x + 0.5 - size / 2.0) / (r - 8)
        v = (y + 0.5 - size / 2.0) / (r - 8)
        if inside(u, v):
            return mix(colour, (255, 250, 230, 255), 0.55)
        return mix(dark, (20, 14, 10, 255), d / r)

    return pixel, size


def arrow(x, y):
    """The green upgrade arrow, 28 x 32."""
    w, h = 28, 32
    green, rim = (90, 220, 90, 255), (20, 80, 20, 255)
    head = y < 16 and abs(x + 0.5 - w / 2.0) < (y + 1) * (w / 2.0) / 16
    shaft = y >= 16 and abs(x + 0.5 - w / 2.0) < 6
    if head or shaft:
        inner_head = y < 16 and abs(x + 0.5 - w / 2.0) < (y - 1) * (w / 2.0) / 16 - 1.5
        inner_shaft = y >= 16 and y < h - 2 and abs(x + 0.5 - w / 2.0) < 4
        return green if (inner_head or inner_shaft) else rim
    return (0, 0, 0, 0)


def veil(x, y):
    """Grey over an emblem not obtained, round like the emblem."""
    size = 84
    d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
    return (20, 20, 20, 160) if d <= size / 2.0 - 1 else (0, 0, 0, 0)


def glow(width, height):
    """A golden light round the card, brightest at its rim."""

    def pixel(x, y):
        edge = min(x, y, width - 1 - x, height - 1 - y)
        a = max(0.0, 1.0 - edge / 22.0)
        # A soft wash over the whole card as well.
        alpha = int(255 * min(1.0, 0.85 * a * a + 0.12))
        return (255, 225, 120, alpha)

    return pixel


def ground(x, y):
    """The page's parchment ground: 64 x 64, stretched."""
    c = mix((92, 70, 50, 255), (62, 46, 34, 255), y / 63.0)
    return mix(c, (0, 0, 0, 255), 0.05 * (0.5 + 0.5 * math.sin(y * 0.5)))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, colour in QUALITIES:
        png(os.path.join(OUT, "frame_%s.png" % name), FRAME, FRAME, frame(colour))
    for name, colour, shape in [
        ("poet", (120, 190, 245, 255), "brush"),
        ("strategist", (200, 110, 230, 255), "fan"),
        ("general", (240, 90, 70, 255), "sword"),
        ("sage", (250, 205, 60, 255), "star"),
    ]:
        pixel, size = emblem(colour, shape)
        png(os.path.join(OUT, "icon_%s.png" % name), size, size, pixel)
    png(os.path.join(OUT, "mark_up.png"), 28, 32, arrow)
    png(os.path.join(OUT, "veil.png"), 84, 84, veil)
    png(os.path.join(OUT, "uplev_glow.png"), 250, 470, glow(250, 470))
    png(os.path.join(OUT, "ground.png"), 64, 64, ground)
    return 0


if __name__ == "__main__":
    sys.exit(main())
