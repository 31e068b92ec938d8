#!/usr/bin/env python3
"""Writes the placeholder image of a monster's life bar into
assets/ui/image/battle/monster_blood.png (a red bar with a dark border, its
width the bar's full life), with the drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_battle_blood_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, png, rounded  # noqa: E402


def main():
    png(os.path.join(OUT, "battle/monster_blood.png"), 80, 8,
        rounded(80, 8, 2, (210, 40, 30, 255), (150, 20, 20, 255), (40, 20, 20, 255), 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
