#!/usr/bin/env python3
"""Writes the placeholder image of the battle's skill range marker into
assets/ui/image/battle/range_frame.png (a translucent red tile with a bright
border, stretched to the range), with the drawing helpers of
make_placeholder_art.py.

Run from the repository: python3 tools/art/make_battle_range_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, png, rounded  # noqa: E402


def main():
    png(os.path.join(OUT, "battle/range_frame.png"), 32, 32,
        rounded(32, 32, 4, (220, 40, 40, 90), (220, 40, 40, 90), (255, 90, 60, 220), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
