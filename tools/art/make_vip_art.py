#!/usr/bin/env python3
"""Writes the VIP screen's art under ui/image/vip/: the level badges
badge_1.png .. badge_12.png and badge_max.png (the "VipLabelImgPath" list of
ui_data.xml, entry n being level n + 1), the level button frame, the header
strip, the paper of the capability list, the charge bar and the
new-capability mark.

Run from the repository: python3 tools/art/make_vip_art.py
The output is committed; run again only after changing it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "vip")

# A 5 x 7 pixel font for the few letters the badges carry.
GLYPHS = {
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}

# Badge colours by tier: levels 1-3 bronze, 4-6 silver, 7-9 gold, 10-12 purple.
TIERS = [
    ((214, 140, 80, 255), (150, 80, 40, 255)),
    ((225, 230, 240, 255), (140, 150, 170, 255)),
    ((255, 220, 90, 255), (200, 130, 20, 255)),
    ((220, 140, 255, 255), (120, 50, 170, 255)),
]


def with_text(base, width, height, text, scale, colour, shadow):
    """base(x, y) with text centred on it in the pixel font."""
    advance = 6 * scale
    text_w = len(text) * advance - scale
    text_h = 7 * scale
    left = (width - text_w) // 2
    top = (height - text_h) // 2

    def ink(x, y):
        gx, gy = x - left, y - top
        if gx < 0 or gy < 0 or gy >= text_h:
            return False
        index, off = divmod(gx, advance)
        if index >= len(text) or off >= 5 * scale:
            return False
        return GLYPHS[text[index]][gy // scale][off // scale] == "1"

    def pixel(x, y):
        if ink(x, y):
            return colour
        if ink(x - 1, y - 1):
            return shadow
        return base(x, y)

    return pixel


def badge(name, text, tier):
    width, height = 80, 34
    top, bottom = TIERS[tier]
    base = rounded(width, height, 10, top, bottom, (70, 40, 20, 255), 2)
    png(os.path.join(OUT, name), width, height,
        with_text(base, width, height, text, 3 if len(text) <= 4 else 2, (255, 255, 255, 255), (60, 30, 10, 255)))


def main():
    for level in range(1, 13):
        badge("badge_%d.png" % level, "VIP%d" % level, (level - 1) // 3)
    badge("badge_max.png", "MAX", 3)
    png(os.path.join(OUT, "btn_frame.png"), 32, 32,
        rounded(32, 32, 6, (90, 60, 40, 255), (60, 40, 28, 255), (170, 130, 80, 255), 2))
    png(os.path.join(OUT, "header.png"), 100, 80,
        rounded(100, 80, 12, (70, 40, 70, 255), (40, 24, 46, 255), (200, 160, 90, 255), 3))
    png(os.path.join(OUT, "paper.png"), 100, 80,
        rounded(100, 80, 12, (250, 238, 205, 255), (232, 212, 168, 255), (160, 110, 60, 255), 3))
    png(os.path.join(OUT, "bar_bg.png"), 420, 24,
        rounded(420, 24, 10, (40, 30, 30, 255), (20, 16, 16, 255), (150, 120, 80, 255), 2))
    png(os.path.join(OUT, "bar_fill.png"), 420, 24,
        rounded(420, 24, 10, (255, 214, 90, 255), (220, 140, 30, 255), (150, 120, 80, 255), 2))
    mark = rounded(48, 22, 6, (240, 60, 50, 255), (190, 30, 30, 255), (255, 220, 200, 255), 1)
    png(os.path.join(OUT, "new_mark.png"), 48, 22,
        with_text(mark, 48, 22, "NEW", 2, (255, 255, 255, 255), (120, 10, 10, 255)))


if __name__ == "__main__":
    main()
