#!/usr/bin/env python3
"""Writes the placeholder images of the mission, stage and arena widgets into
assets/ui/image/: the marks of the stage-choice cell, the clear slot the
difficulty cell lays its plaque into, and the backgrounds of the arena and tracker rows, with the
drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_stage_widgets_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, png, rounded, star  # noqa: E402


def main():
    # The arena row (its place badges come from make_placeholder_art.py).
    png(os.path.join(OUT, "toplist/row_bg.png"), 96, 48,
        rounded(96, 48, 10, (70, 60, 50, 230), (40, 34, 28, 230), (150, 120, 80, 255), 2))
    # The stage-choice cell: a difficulty mark and the treasure mark (its
    # landscape tiles: make_stage_art.py).
    png(os.path.join(OUT, "battle/level_mark.png"), 20, 20, star(20, (255, 220, 80, 255), (120, 80, 20, 255)))
    png(os.path.join(OUT, "battle/treasure.png"), 32, 32, circle(32, (240, 180, 40, 255), (110, 70, 10, 255)))
    # The difficulty cell's picture part: clear, so that the plaque laid
    # into it (the UI data's BattleDlevChooseImgPath) is what shows.
    png(os.path.join(OUT, "battle/level_slot.png"), 160, 48, lambda x, y: (0, 0, 0, 0))
    # The mission tracker's row.
    png(os.path.join(OUT, "mission/track_bg.png"), 64, 32,
        rounded(64, 32, 8, (20, 20, 30, 200), (10, 10, 20, 200), (80, 80, 110, 255), 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
