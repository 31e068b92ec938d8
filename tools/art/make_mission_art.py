#!/usr/bin/env python3
"""Writes the placeholder images of the mission screen into
assets/ui/image/mission/: the screen's backdrop, the well behind the mission
list, the panel behind the description and the list row, with the drawing
helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_mission_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, background, png, rounded  # noqa: E402


def main():
    out = os.path.join(OUT, "mission")
    background("mission/screen_bg.png", 1280, 720, (62, 44, 30, 255), (28, 20, 16, 255))
    png(os.path.join(out, "list_bg.png"), 64, 64,
        rounded(64, 64, 14, (24, 20, 18, 225), (36, 30, 26, 225), (150, 118, 74, 255), 2))
    png(os.path.join(out, "desc_bg.png"), 64, 64,
        rounded(64, 64, 14, (70, 54, 38, 235), (46, 36, 28, 235), (196, 156, 96, 255), 3))
    png(os.path.join(out, "row_bg.png"), 64, 64,
        rounded(64, 64, 10, (88, 68, 46, 255), (60, 46, 32, 255), (170, 134, 84, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
