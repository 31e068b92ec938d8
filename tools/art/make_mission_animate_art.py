#!/usr/bin/env python3
"""Writes the placeholder images of the cut-scene player into
assets/ui/image/animate/: the talk frame along the bottom of the screen, the
portrait frame, the name plate under a portrait, the skip button and the
frame of the famous-person progress display, with the drawing helpers of
make_placeholder_art.py. The portraits themselves are the head icons.

Run from the repository: python3 tools/art/make_mission_animate_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, png, ring, rounded  # noqa: E402


def main():
    out = os.path.join(OUT, "animate")
    # Stretched as a nine-slice: corners of 24.
    png(os.path.join(out, "talk_frame.png"), 96, 96,
        rounded(96, 96, 20, (28, 22, 18, 225), (12, 10, 8, 235), (214, 178, 110, 255), 3))
    png(os.path.join(out, "head_frame.png"), 200, 200, ring(200, (214, 178, 110, 255), 6, (20, 16, 12, 150)))
    png(os.path.join(out, "name_plate.png"), 96, 48,
        rounded(96, 48, 14, (120, 70, 30, 240), (80, 44, 18, 240), (240, 206, 130, 255), 2))
    png(os.path.join(out, "skip.png"), 140, 56,
        rounded(140, 56, 16, (70, 70, 80, 220), (40, 40, 48, 220), (200, 200, 210, 255), 2))
    png(os.path.join(out, "skip_sel.png"), 140, 56,
        rounded(140, 56, 16, (110, 110, 124, 235), (70, 70, 82, 235), (240, 240, 250, 255), 2))
    png(os.path.join(out, "famous_frame.png"), 96, 96,
        rounded(96, 96, 18, (60, 40, 26, 230), (34, 22, 14, 230), (255, 214, 120, 255), 3))
    return 0


if __name__ == "__main__":
    sys.exit(main())
