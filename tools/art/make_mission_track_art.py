#!/usr/bin/env python3
"""Writes the placeholder images of the mission tracker into
assets/ui/image/: the panel at the right edge of the town screen, its
collapse button, the small tab it folds into and the attention mark the tab
shows when a new mission can be accepted, with the drawing helpers of
make_placeholder_art.py.

Run from the repository: python3 tools/art/make_mission_track_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, png, rounded  # noqa: E402

CLEAR = (0, 0, 0, 0)


def arrow_right(width, height, colour):
    """A chevron pointing right, centred in the picture."""
    reach = height * 0.32

    def pixel(x, y):
        dy = abs(y + 0.5 - height / 2.0)
        # Two strokes meeting at the tip on the right, a fifth of the width thick.
        right = width / 2.0 - width * 0.14 + (reach - dy)
        if dy <= reach and right - width * 0.06 <= x + 0.5 <= right + width * 0.16:
            return colour
        return CLEAR
    return pixel


def over(top, bottom):
    """top drawn over bottom where it is not clear."""
    def pixel(x, y):
        c = top(x, y)
        return c if c[3] else bottom(x, y)
    return pixel


def tab(width, height):
    """A tab that sticks out of the right edge: rounded on the left only."""
    return rounded(width + 16, height, 12, (96, 70, 46, 240), (60, 42, 28, 240), (220, 186, 120, 255), 2)


def bang(size):
    """A round attention mark with an exclamation sign."""
    base = circle(size, (230, 70, 40, 255), (255, 230, 150, 255), ring=2)
    ink = (255, 250, 230, 255)

    def pixel(x, y):
        cx = size / 2.0
        if abs(x + 0.5 - cx) <= size * 0.09:
            if size * 0.22 <= y <= size * 0.58 or size * 0.68 <= y <= size * 0.78:
                return ink
        return base(x, y)
    return pixel


def main():
    out = os.path.join(OUT, "mission")
    # The panel, drawn as nine slices.
    png(os.path.join(out, "track_panel.png"), 96, 96,
        rounded(96, 96, 16, (40, 32, 26, 240), (22, 18, 14, 240), (200, 166, 104, 255), 2))
    # The collapse button.
    png(os.path.join(out, "track_hide.png"), 36, 36,
        over(arrow_right(36, 36, (255, 236, 190, 255)),
             rounded(36, 36, 8, (96, 70, 46, 255), (60, 42, 28, 255), (220, 186, 120, 255), 2)))
    # The tab the tracker folds into.
    png(os.path.join(out, "track_tab.png"), 44, 112, tab(44, 112))
    png(os.path.join(OUT, "effect", "mission_new.png"), 24, 24, bang(24))
    return 0


if __name__ == "__main__":
    sys.exit(main())
