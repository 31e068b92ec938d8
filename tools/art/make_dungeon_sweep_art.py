#!/usr/bin/env python3
"""Writes the placeholder images of the dungeon sweep dialog into
assets/ui/image/sweep/: the strip behind the round wheel, the frame that marks
its centred choice, the well behind the award list and the box behind the
round in progress, with the drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_dungeon_sweep_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, png, rounded  # noqa: E402


def main():
    out = os.path.join(OUT, "sweep")
    png(os.path.join(out, "wheel_bg.png"), 64, 64,
        rounded(64, 64, 14, (26, 22, 20, 230), (48, 40, 34, 230), (150, 120, 80, 255), 2))
    png(os.path.join(out, "wheel_focus.png"), 80, 64,
        rounded(80, 64, 12, (255, 210, 110, 60), (255, 180, 60, 60), (255, 214, 110, 255), 3))
    png(os.path.join(out, "list_bg.png"), 64, 64,
        rounded(64, 64, 12, (20, 18, 26, 220), (34, 30, 40, 220), (110, 96, 80, 255), 2))
    png(os.path.join(out, "round_bg.png"), 64, 64,
        rounded(64, 64, 16, (70, 40, 20, 255), (40, 24, 12, 255), (230, 190, 110, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
