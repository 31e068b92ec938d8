#!/usr/bin/env python3
"""Writes the placeholder images of the NPC shop and the treasure shop into
assets/ui/image/shop/: the goods cell (a framed slot for the item icon on the
left, room for the name, price and sale button), the backdrop of the goods
list, the title band and the frame of the treasure shop's count-down, with
the drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_shop_art.py
The output is committed; run again only after changing the numbers below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, mix, png, rounded  # noqa: E402

CELL_W, CELL_H = 330, 100
# The item slot of a cell: 80 pixels square, 10 from the left, centred.
SLOT, SLOT_X = 80, 10
LIST_W, LIST_H = 690, 440


def cell(width, height):
    """A warm rounded card with a darker framed slot for the item icon."""
    card = rounded(width, height, 12, (96, 72, 52, 255), (62, 46, 34, 255), (168, 132, 82, 255), 2)
    slot_y = (height - SLOT) // 2
    slot = rounded(SLOT, SLOT, 10, (44, 34, 28, 255), (30, 24, 20, 255), (200, 160, 96, 255), 2)

    def pixel(x, y):
        if SLOT_X <= x < SLOT_X + SLOT and slot_y <= y < slot_y + SLOT:
            c = slot(x - SLOT_X, y - slot_y)
            if c[3]:
                return c
        c = card(x, y)
        # A faint line under the name.
        if c[3] and 102 <= x < width - 16 and y == 44:
            return mix(c, (200, 160, 96, 255), 0.5)
        return c

    return pixel


def band(width, height):
    """The title band: a gold-rimmed dark red strip fading at both ends."""
    base = rounded(width, height, 14, (128, 40, 32, 255), (84, 22, 20, 255), (230, 190, 110, 255), 2)

    def pixel(x, y):
        c = base(x, y)
        if not c[3]:
            return c
        fade = min(x, width - 1 - x) / 40.0
        if fade < 1:
            c = c[:3] + (int(c[3] * (0.35 + 0.65 * fade)),)
        return c

    return pixel


def main():
    out = os.path.join(OUT, "shop")
    png(os.path.join(out, "cell.png"), CELL_W, CELL_H, cell(CELL_W, CELL_H))
    png(os.path.join(out, "list_bg.png"), LIST_W, LIST_H,
        rounded(LIST_W, LIST_H, 16, (34, 26, 22, 200), (24, 18, 16, 210), (120, 96, 60, 230), 2))
    png(os.path.join(out, "title_band.png"), 320, 48, band(320, 48))
    png(os.path.join(out, "timer_bg.png"), 300, 44,
        rounded(300, 44, 12, (30, 36, 44, 220), (20, 24, 30, 230), (110, 150, 190, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
