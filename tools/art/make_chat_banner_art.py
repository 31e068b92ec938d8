#!/usr/bin/env python3
"""Writes the art of the private chat window, the main-screen chat ticker and
the system banners under ui/image/chat_banner/, and the VIP badges 11 and 12
(icon/vip/v11.png, v12.png) in the style of the town's badges 0 to 10.

Run from the repository: python3 tools/art/make_chat_banner_art.py
The output is committed; run again only after changing it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, rounded  # noqa: E402
from make_town import vip_icon  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "chat_banner")


def strip(width, height, alpha, edge):
    """A dark see-through strip with a thin gold line along top and bottom."""

    def pixel(x, y):
        if y < 2 or y >= height - 2:
            return edge
        fade = min(x, width - 1 - x)
        a = alpha if fade >= 24 else alpha * fade // 24
        return (20, 14, 10, a)

    return pixel


def speaker(size):
    """A small gold horn for the broadcast banner."""

    def pixel(x, y):
        cy = size // 2
        if 4 <= x < 10 and abs(y - cy) <= 4:
            return (250, 210, 80, 255)
        if 10 <= x < size - 4 and abs(y - cy) <= 4 + (x - 10) * 0.7:
            return (250, 210, 80, 255)
        return (0, 0, 0, 0)

    return pixel


def main():
    for level in (11, 12):
        png(os.path.join(ASSETS, "icon", "vip", "v%d.png" % level), 40, 22, vip_icon(level))
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "broadcast_bg.png"), 200, 44, strip(200, 44, 170, (200, 160, 80, 255)))
    png(os.path.join(OUT, "speaker.png"), 32, 32, speaker(32))
    png(os.path.join(OUT, "ticker_bg.png"), 100, 30, strip(100, 30, 110, (0, 0, 0, 0)))
    png(os.path.join(OUT, "notice_bg.png"), 200, 56, strip(200, 56, 190, (240, 200, 110, 255)))
    png(os.path.join(OUT, "list_bg.png"), 64, 64,
        rounded(64, 64, 10, (40, 30, 24, 235), (28, 20, 16, 235), (150, 110, 60, 255), 2))
    png(os.path.join(OUT, "name_btn.png"), 64, 40,
        rounded(64, 40, 8, (110, 80, 50, 255), (80, 56, 34, 255), (200, 160, 90, 255), 2))


if __name__ == "__main__":
    main()
