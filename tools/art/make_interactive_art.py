#!/usr/bin/env python3
"""Writes the placeholder images of the NPC dialog into
assets/ui/image/interactive/: the dialog panel, the panel that flips away as
the dialog opens, the command button, the close button, the NPC picture
frame, a stand-in NPC picture and one icon per command kind (named by
ui/config/icon.xml), with the drawing helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_interactive_art.py
The output is committed; run again only after changing the table below.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, png, ring, rounded, star, triangle  # noqa: E402


def mark(size, fill, border, sign):
    """A round icon with a small sign (a picture of the kind) in its middle."""
    base = circle(size, fill, border)
    inner = size // 2

    def pixel(x, y):
        ox, oy = x - (size - inner) // 2, y - (size - inner) // 2
        if 0 <= ox < inner and 0 <= oy < inner:
            c = sign(ox, oy)
            if c[3]:
                return c
        return base(x, y)
    return pixel


def main():
    out = os.path.join(OUT, "interactive")
    png(os.path.join(out, "panel.png"), 96, 96,
        rounded(96, 96, 18, (66, 48, 34, 235), (34, 24, 18, 235), (214, 178, 110, 255), 3))
    png(os.path.join(out, "cover.png"), 96, 96,
        rounded(96, 96, 18, (120, 92, 60, 255), (80, 58, 38, 255), (240, 210, 140, 255), 3))
    png(os.path.join(out, "cmd.png"), 460, 68,
        rounded(460, 68, 16, (96, 70, 46, 255), (60, 42, 28, 255), (220, 186, 120, 255), 2))
    png(os.path.join(out, "cmd_sel.png"), 460, 68,
        rounded(460, 68, 16, (140, 104, 66, 255), (96, 70, 44, 255), (255, 226, 150, 255), 2))
    png(os.path.join(out, "close.png"), 56, 56, circle(56, (150, 50, 40, 255), (240, 200, 140, 255)))
    png(os.path.join(out, "close_sel.png"), 56, 56, circle(56, (190, 80, 60, 255), (255, 230, 170, 255)))
    png(os.path.join(out, "head_frame.png"), 180, 180, ring(180, (214, 178, 110, 255), 6, (30, 22, 16, 160)))
    png(os.path.join(out, "npc_head.png"), 160, 160, circle(160, (190, 150, 110, 255), (120, 80, 50, 255), 4))
    gold, ink = (255, 214, 90, 255), (255, 250, 230, 255)
    icons = {
        "mission_acceptable": mark(48, (200, 140, 30, 255), (255, 230, 150, 255), triangle(24, 24, ink, up=False)),
        "mission_accepted": mark(48, (110, 110, 110, 255), (220, 220, 220, 255), ring(24, ink, 4)),
        "mission_accomplished": mark(48, (60, 150, 60, 255), (200, 255, 180, 255), star(24, gold, ink)),
        "shop": mark(48, (40, 100, 170, 255), (170, 210, 255, 255), rounded(24, 24, 4, ink, ink, ink)),
        "activity": mark(48, (170, 50, 120, 255), (255, 190, 230, 255), star(24, ink, ink)),
        "default": mark(48, (90, 80, 70, 255), (210, 190, 160, 255), circle(24, ink, ink)),
    }
    for name, pixel in icons.items():
        png(os.path.join(out, "icon_%s.png" % name), 48, 48, pixel)
    return 0


if __name__ == "__main__":
    sys.exit(main())
