#!/usr/bin/env python3
"""Writes the placeholder images of the item icon and the item description
popup into assets/ui/image/ (the quality backgrounds of item icons and the
popup's separators, text panel and unlit tier star), with the drawing
helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_itemdesc_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, png, rounded, star  # noqa: E402


def main():
    # Quality backgrounds 1 to 5 behind an item's picture (PathFormat 12).
    qualities = (((70, 70, 70, 255), (40, 40, 40, 255)), ((40, 110, 50, 255), (20, 60, 30, 255)),
                 ((40, 80, 150, 255), (20, 40, 90, 255)), ((110, 50, 140, 255), (60, 25, 80, 255)),
                 ((150, 100, 30, 255), (90, 55, 15, 255)))
    for quality, (top, bottom) in enumerate(qualities, start=1):
        png(os.path.join(OUT, "common/quality_bg_%d.png" % quality), 96, 96,
            rounded(96, 96, 10, top, bottom, bottom, 1))
    # The popup: a thin gold separator, the panel behind the text block and
    # the unlit star of the tier widget.
    png(os.path.join(OUT, "itemdesc/separator.png"), 240, 4,
        lambda x, y: (200, 160, 80, 255) if y in (1, 2) else (120, 90, 40, 160))
    png(os.path.join(OUT, "itemdesc/text_bg.png"), 260, 40,
        rounded(260, 40, 8, (60, 45, 30, 150), (40, 30, 20, 150), (110, 85, 50, 200), 1))
    png(os.path.join(OUT, "itemdesc/star_off.png"), 28, 28, star(28, (90, 90, 90, 255), (40, 40, 40, 255)))
    png(os.path.join(OUT, "itemdesc/star_on.png"), 28, 28, star(28, (250, 210, 60, 255), (160, 110, 20, 255)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
