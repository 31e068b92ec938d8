#!/usr/bin/env python3
"""Writes the placeholder images of the main screen into assets/ui/image/main/:
the round function button, the total button with its plus sign, the red dot,
the panel behind the second-level buttons, and the status area (panel, head
frame, stamina and experience bars, chat and talk buttons, the small round
notice buttons), with the drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_main_hud_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, png, rounded  # noqa: E402


def plus(size, fill, border, sign):
    """A round button with a plus sign across its middle."""
    base = circle(size, fill, border)
    c = (size - 1) / 2.0
    arm = size * 0.28
    half = max(2.0, size * 0.06)

    def pixel(x, y):
        dx, dy = abs(x - c), abs(y - c)
        if (dx <= arm and dy <= half) or (dy <= arm and dx <= half):
            return sign
        return base(x, y)
    return pixel


def main():
    out = os.path.join(OUT, "main")
    png(os.path.join(out, "btn_func.png"), 84, 84, circle(84, (70, 96, 140, 255), (230, 200, 120, 255)))
    png(os.path.join(out, "btn_func_sel.png"), 84, 84, circle(84, (110, 140, 190, 255), (255, 230, 150, 255)))
    png(os.path.join(out, "btn_total.png"), 96, 96,
        plus(96, (150, 90, 40, 255), (250, 220, 140, 255), (255, 244, 210, 255)))
    png(os.path.join(out, "reddot.png"), 24, 24, circle(24, (225, 40, 30, 255), (255, 210, 200, 255), 2))
    png(os.path.join(out, "panel.png"), 64, 64,
        rounded(64, 64, 14, (40, 34, 30, 200), (20, 16, 14, 200), (200, 170, 110, 255), 2))
    png(os.path.join(out, "status_bg.png"), 96, 96,
        rounded(96, 96, 18, (30, 36, 52, 210), (16, 18, 28, 210), (210, 180, 110, 255), 2))
    png(os.path.join(out, "head_frame.png"), 100, 100, circle(100, (50, 44, 40, 255), (235, 200, 110, 255), 5))
    png(os.path.join(out, "bar_small_bg.png"), 200, 16,
        rounded(200, 16, 7, (30, 30, 30, 230), (10, 10, 10, 230), (140, 130, 110, 255), 1))
    png(os.path.join(out, "bar_stamina.png"), 200, 16,
        rounded(200, 16, 7, (120, 230, 110, 255), (50, 150, 50, 255), (190, 250, 180, 255), 1))
    png(os.path.join(out, "bar_exp.png"), 340, 10,
        rounded(340, 10, 4, (190, 120, 250, 255), (120, 60, 190, 255), (220, 190, 255, 255), 1))
    png(os.path.join(out, "btn_chat.png"), 80, 80, circle(80, (60, 120, 90, 255), (230, 200, 120, 255)))
    # Small enough to stand beside an NPC's head without covering the hero
    # who walked up to it.
    png(os.path.join(out, "btn_talk.png"), 72, 40,
        rounded(72, 40, 16, (190, 125, 50, 240), (140, 85, 30, 240), (255, 230, 150, 255), 2))
    png(os.path.join(out, "btn_small.png"), 120, 44,
        rounded(120, 44, 12, (90, 70, 130, 235), (50, 40, 80, 235), (230, 200, 120, 255), 2))
    png(os.path.join(out, "attention.png"), 120, 44,
        rounded(120, 44, 12, (250, 200, 80, 235), (200, 120, 30, 235), (255, 240, 180, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
