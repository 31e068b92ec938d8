#!/usr/bin/env python3
"""Writes the placeholder images of the equipment forge screen into
assets/ui/image/forge/: the screen's backdrop, the equipment cell, the tab
faces, the cards of the forge view (now and next level), the band behind the
cost rows, the light plate of the needed level and the arrow between the cards, with the drawing helpers of
make_placeholder_art.py.

Run from the repository: python3 tools/art/make_forge_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import arrow, OUT, png, rounded  # noqa: E402


def main():
    out = os.path.join(OUT, "forge")
    png(os.path.join(out, "backdrop.png"), 96, 96,
        rounded(96, 96, 18, (52, 38, 30, 250), (30, 22, 18, 250), (190, 140, 70, 255), 3))
    png(os.path.join(out, "cell.png"), 96, 96,
        rounded(96, 96, 12, (74, 58, 44, 240), (48, 38, 30, 240), (150, 112, 64, 255), 2))
    png(os.path.join(out, "tab_on.png"), 150, 52,
        rounded(150, 52, 12, (236, 196, 110, 255), (186, 132, 60, 255), (110, 70, 24, 255), 2))
    png(os.path.join(out, "tab_off.png"), 150, 52,
        rounded(150, 52, 12, (92, 74, 58, 255), (62, 50, 40, 255), (140, 110, 70, 255), 2))
    png(os.path.join(out, "card.png"), 120, 120,
        rounded(120, 120, 14, (60, 48, 40, 235), (38, 30, 24, 235), (186, 140, 74, 255), 2))
    png(os.path.join(out, "band.png"), 120, 40,
        rounded(120, 40, 10, (46, 40, 36, 220), (32, 28, 24, 220), (124, 98, 62, 230), 1))
    # Light, so the needed level reads in black and in red.
    png(os.path.join(out, "plate.png"), 64, 28,
        rounded(64, 28, 8, (240, 230, 206, 255), (214, 200, 170, 255), (150, 120, 80, 255), 1))
    png(os.path.join(out, "arrow.png"), 72, 48, arrow(72, 48, (255, 170, 60, 255), (140, 70, 16, 255)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
