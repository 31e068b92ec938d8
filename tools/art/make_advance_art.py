#!/usr/bin/env python3
"""Writes the placeholder images of the equipment advance view into
assets/ui/image/advance/: the card behind each of the two items (before and
after), the band behind the requirement rows and the arrow between the cards,
with the drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_advance_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import arrow, OUT, png, rounded  # noqa: E402


def main():
    out = os.path.join(OUT, "advance")
    png(os.path.join(out, "card.png"), 120, 120,
        rounded(120, 120, 14, (62, 46, 34, 235), (40, 30, 22, 235), (176, 132, 70, 255), 2))
    png(os.path.join(out, "band.png"), 120, 40,
        rounded(120, 40, 10, (48, 40, 34, 220), (34, 28, 24, 220), (120, 96, 60, 230), 1))
    png(os.path.join(out, "arrow.png"), 72, 48, arrow(72, 48, (250, 200, 70, 255), (130, 80, 20, 255)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
