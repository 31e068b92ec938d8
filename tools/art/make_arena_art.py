#!/usr/bin/env python3
"""Writes the placeholder images of the arena into assets/ui/image/arena/
(the backdrop, the opponent card, the cool-down sign) and the special heads
of the arena's top players into assets/icon/head/ (wuhun1-3, mingyan1-3: the
profession's portrait in a bronze, silver or gold ring), with the helpers of
make_placeholder_art.py and make_head_art.py.

Run from the repository: python3 tools/art/make_arena_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_head_art import HEAD, PORTRAITS, portrait, sampled  # noqa: E402
from make_placeholder_art import OUT, mix, png, rounded  # noqa: E402

CLEAR = (0, 0, 0, 0)
# Head tiers 1 to 3.
TIERS = [(1, (190, 120, 60, 255)), (2, (215, 220, 230, 255)), (3, (250, 200, 40, 255))]


def backdrop(width, height):
    """Dusk over the arena floor, with the ring's stone wall."""

    def pixel(x, y):
        v = y / (height - 1)
        if v < 0.62:
            c = mix((38, 30, 70, 255), (150, 90, 80, 255), v / 0.62)
        elif v < 0.7:
            c = (96, 78, 66, 255) if (x // 24 + (0 if v < 0.66 else 1)) % 2 else (110, 90, 74, 255)
        else:
            c = mix((150, 120, 80, 255), (90, 70, 48, 255), (v - 0.7) / 0.3)
        return c

    return pixel


def sign(size):
    """A red round sign with a white hourglass."""
    r = size / 2.0 - 1

    def pixel(x, y):
        u, v = x + 0.5 - size / 2.0, y + 0.5 - size / 2.0
        d = math.hypot(u, v)
        if d > r:
            return CLEAR
        if d > r - 3:
            return (120, 20, 20, 255)
        if abs(v) < r * 0.55 and abs(u) < abs(v) * 0.8 + 1.5:
            return (250, 245, 235, 255)
        return (200, 50, 40, 255)

    return pixel


def tiered(colour_of, size, tier_colour):
    """The portrait inside a thick ring of the tier's colour."""
    base = sampled(size, colour_of)

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        if d > size / 2.0 - 1:
            return CLEAR
        if d > size / 2.0 - 6:
            return mix(tier_colour, (255, 255, 255, 255), 0.25 if d < size / 2.0 - 4 else 0.0)
        return base(x, y)

    return pixel


def main():
    out = os.path.join(OUT, "arena")
    png(os.path.join(out, "bg.png"), 64, 256, backdrop(64, 256))
    png(os.path.join(out, "card.png"), 96, 96,
        rounded(96, 96, 14, (92, 64, 44, 240), (54, 36, 26, 240), (220, 170, 90, 255), 3))
    png(os.path.join(out, "info.png"), 96, 96,
        rounded(96, 96, 14, (30, 26, 40, 210), (20, 18, 28, 210), (180, 140, 80, 255), 2))
    png(os.path.join(out, "cooldown.png"), 40, 40, sign(40))
    by_name = {p[0]: p for p in PORTRAITS}
    for stem in ("wuhun", "mingyan"):
        _, size, robe, hair, style, hat, beard = by_name[stem + ".png"]
        for tier, colour in TIERS:
            png(os.path.join(HEAD, "%s%d.png" % (stem, tier)), size, size,
                tiered(portrait(robe, hair, style, hat, beard), size, colour))
    return 0


if __name__ == "__main__":
    sys.exit(main())
