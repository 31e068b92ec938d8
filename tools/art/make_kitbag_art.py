#!/usr/bin/env python3
"""Writes the placeholder images of the bag screen into assets/ui/image/kitbag/:
the backdrop of one page of slots (five columns, four rows of 76-pixel cells,
10 pixels apart side by side and 8 pixels between rows, flush with the sides
and 6 pixels from the top, as the layout's page scroll places them) and the
translucent cover of a locked row, with the drawing helpers of
make_placeholder_art.py.

Run from the repository: python3 tools/art/make_kitbag_art.py
The output is committed; run again only after changing the numbers below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, png, rounded  # noqa: E402

PAGE_W, PAGE_H = 420, 340
COLS, ROWS = 5, 4
CELL, COL_SPACE, ROW_SPACE = 76, 10, 8
LEFT, TOP = 0, 6


def slots(width, height):
    """One rounded slot frame per cell of a page; clear between them."""
    frame = rounded(CELL, CELL, 10, (58, 46, 36, 235), (40, 31, 24, 235), (150, 118, 74, 255), 2)

    def pixel(x, y):
        cx, cy = x - LEFT, y - TOP
        if cx < 0 or cy < 0:
            return (0, 0, 0, 0)
        col, ox = divmod(cx, CELL + COL_SPACE)
        row, oy = divmod(cy, CELL + ROW_SPACE)
        if col >= COLS or row >= ROWS or ox >= CELL or oy >= CELL:
            return (0, 0, 0, 0)
        return frame(ox, oy)

    return pixel


def main():
    out = os.path.join(OUT, "kitbag")
    png(os.path.join(out, "slots_bg.png"), PAGE_W, PAGE_H, slots(PAGE_W, PAGE_H))
    # The cover of a locked row: dark and see-through, with a dim gold rim.
    png(os.path.join(out, "lock_row.png"), 64, 40,
        rounded(64, 40, 10, (20, 16, 14, 200), (10, 8, 8, 210), (120, 96, 60, 230), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
