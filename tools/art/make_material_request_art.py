#!/usr/bin/env python3
"""Writes the placeholder images of the rename dialog and the material request
popup into assets/ui/image/equip/ (the popup's title band, the panel behind
its rows and the obtain-way pictures: level reward, stage and shop), with the
drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_material_request_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, png, rounded, star, triangle  # noqa: E402


def overlay(base, top):
    """top drawn over base where top is not clear."""

    def pixel(x, y):
        c = top(x, y)
        return c if c[3] else base(x, y)

    return pixel


def inset(pixel, size, margin):
    """pixel (drawn for a size - 2 * margin square) in the middle of a size square."""
    inner = size - 2 * margin

    def shifted(x, y):
        if margin <= x < margin + inner and margin <= y < margin + inner:
            return pixel(x - margin, y - margin)
        return (0, 0, 0, 0)

    return shifted


def main():
    out = os.path.join(OUT, "equip")
    # The title band across the top of the popup and the rows' panel.
    png(os.path.join(out, "title_band.png"), 200, 40,
        rounded(200, 40, 12, (120, 70, 30, 255), (80, 45, 20, 255), (220, 170, 80, 255), 2))
    png(os.path.join(out, "rows_bg.png"), 200, 40,
        rounded(200, 40, 8, (50, 38, 28, 200), (35, 26, 18, 200), (140, 105, 60, 220), 1))
    # One picture per obtain-way kind: a gold star (level reward), a red
    # sword tip (stage) and a green coin (shop), each on a dark disc.
    disc = circle(40, (60, 50, 40, 255), (200, 160, 80, 255), 2)
    png(os.path.join(out, "way_reward.png"), 40, 40,
        overlay(disc, inset(star(26, (250, 210, 60, 255), (160, 110, 20, 255)), 40, 7)))
    png(os.path.join(out, "way_stage.png"), 40, 40,
        overlay(disc, inset(triangle(20, 20, (230, 80, 60, 255)), 40, 10)))
    png(os.path.join(out, "way_shop.png"), 40, 40,
        overlay(disc, inset(circle(22, (90, 190, 100, 255), (40, 110, 50, 255), 2), 40, 9)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
