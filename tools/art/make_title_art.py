#!/usr/bin/env python3
"""Writes the honours shown above a name: the four ranking-title plates
fx/vip/pai1 .. pai4 (titles 0 to 3: a pennant with a crown and the title's
number in pips, its own colour each, a light sweeping across) and the arena
leaders' medals fx/vip/pvp1 .. pvp3 (gold, silver, bronze, turning)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import mix  # noqa: E402
from make_town import CLEAR, animation  # noqa: E402

COLOURS = [(200, 40, 40, 255), (60, 90, 200, 255), (200, 150, 20, 255), (40, 140, 70, 255)]
GOLD = (255, 220, 90, 255)
EDGE = (60, 30, 10, 255)


def pennant(frame, colour, pips):
    def pixel(x, y):
        # A banner with swallow-tail ends.
        notch = 6 - abs(y - 14) * 0.5
        if not (2 <= y < 26) or x < 2 + max(0, notch) or x >= 94 - max(0, notch):
            return CLEAR
        if y < 4 or y >= 24:
            return EDGE
        # A crown: three points over a band.
        cx = x - 20
        if 16 <= y < 20 and -8 <= cx <= 8:
            return GOLD
        if 7 <= y < 16 and any(abs(cx - p) <= (16 - y) * 0.35 for p in (-7, 0, 7)):
            return GOLD
        # The title's number in pips on the right.
        for i in range(pips):
            if (x - (44 + i * 12)) ** 2 + (y - 14) ** 2 <= 12:
                return GOLD
        sweep = abs(x - (frame * 30 - 10) - (y - 14)) < 6
        return mix(colour, (255, 255, 255, 255), 0.45) if sweep else colour
    return pixel


MEDALS = [(250, 200, 60, 255), (200, 205, 215, 255), (200, 120, 60, 255)]


def medal(frame, colour):
    # The disc narrows and widens as it turns.
    squeeze = (1.0, 0.7, 0.4, 0.7)[frame]

    def pixel(x, y):
        dx = (x - 16) / squeeze
        dy = y - 16
        r = (dx * dx + dy * dy) ** 0.5
        if r > 13:
            return CLEAR
        if r > 11:
            return EDGE
        if abs(dx) < 3 and abs(dy) < 7:
            return mix(colour, (255, 255, 255, 255), 0.5)
        return colour
    return pixel


def main():
    for n, colour in enumerate(COLOURS, start=1):
        animation("fx/vip/pai%d" % n, 96, 28, 4, lambda f, c=colour, k=n: pennant(f, c, k), 800)
    for n, colour in enumerate(MEDALS, start=1):
        animation("fx/vip/pvp%d" % n, 32, 32, 4, lambda f, c=colour: medal(f, c), 800)


if __name__ == "__main__":
    main()
