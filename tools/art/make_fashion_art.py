#!/usr/bin/env python3
"""Writes the fashion screen's art: the third costume of each profession
(act/fashionN_3.act, its idle and run strips), the stage the preview figure
stands on and the costume cell's plain and chosen frames, under
ui/image/fashion/.

Run from the repository: python3 tools/art/make_fashion_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402
from make_figures import strip  # noqa: E402
from make_town import figures  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "fashion")

# The third costume of professions 1..3: the robe's colour.
THIRD_COSTUMES = [(1, (60, 140, 80, 255)), (2, (90, 170, 240, 255)), (3, (240, 120, 200, 255))]


def stage(width, height):
    """A dark backdrop with a lit round floor near the bottom."""
    top, bottom = (40, 32, 60, 255), (90, 70, 110, 255)
    cx, cy = width / 2.0, height - 40.0

    def pixel(x, y):
        c = mix(top, bottom, y / (height - 1))
        # A soft spotlight from above.
        d = abs(x + 0.5 - cx) / (width * 0.35)
        if d < 1:
            c = mix(c, (255, 240, 200, 255), 0.18 * (1 - d) * (1 - y / height))
        e = math.hypot((x + 0.5 - cx) / (width * 0.36), (y + 0.5 - cy) / 26.0)
        if e < 1:
            c = mix(c, (210, 180, 120, 255), 0.6 if e > 0.86 else 0.3)
        edge = min(x, y, width - 1 - x, height - 1 - y)
        if edge < 3:
            c = (200, 160, 90, 255)
        return c

    return pixel


def main():
    for prof, colour in THIRD_COSTUMES:
        figures("fashion%d_3" % prof, "AC30%02X%02X" % (prof, 3), lambda running, c=colour: strip(c, running))
    png(os.path.join(OUT, "stage.png"), 360, 440, stage(360, 440))
    png(os.path.join(OUT, "cell.png"), 200, 96,
        rounded(200, 96, 12, (84, 62, 48, 255), (56, 40, 32, 255), (150, 120, 80, 255), 3))
    png(os.path.join(OUT, "cell_sel.png"), 200, 96,
        rounded(200, 96, 12, (120, 88, 48, 255), (80, 56, 30, 255), (255, 214, 90, 255), 4))
    return 0


if __name__ == "__main__":
    sys.exit(main())
