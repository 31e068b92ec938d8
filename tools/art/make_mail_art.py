#!/usr/bin/env python3
"""Writes the mailbox's art under ui/image/mail/: the list row, the envelope
in front of each title, the paper clip that marks attachments, the paper of
the reading pane and the tray the attachments sit in.

Run from the repository: python3 tools/art/make_mail_art.py
The output is committed; run again only after changing it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "mail")


def envelope(width, height):
    """A closed envelope: pale body, darker border and the flap's V."""
    body, edge, flap = (246, 232, 196, 255), (150, 110, 60, 255), (200, 170, 120, 255)

    def pixel(x, y):
        if x < 1 or y < 1 or x >= width - 1 or y >= height - 1:
            return (0, 0, 0, 0)
        if x < 3 or y < 3 or x >= width - 3 or y >= height - 3:
            return edge
        # The flap's two slopes meet at the middle, a little below the centre.
        cx, tip = width / 2.0, height * 0.58
        slope = tip / cx
        d = abs(abs(x + 0.5 - cx) * slope - (tip - (y + 0.5)))
        if d < 1.6 and y + 0.5 <= tip + 1:
            return flap
        return mix(body, (255, 250, 235, 255), 1 - y / height)

    return pixel


def clip(size):
    """A paper clip: two nested rounded loops, tilted by drawing on a slant."""
    colour = (200, 210, 225, 255)
    dark = (90, 100, 120, 255)

    def loop(x, y, left, top, right, bottom):
        r = (right - left) / 2.0
        cx = (left + right) / 2.0
        if y < top + r:
            cy = top + r
        elif y > bottom - r:
            cy = bottom - r
        else:
            return abs(x - left) < 1.3 or abs(x - right) < 1.3
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        return abs(d - r) < 1.3

    def pixel(x, y):
        sx = x + 0.5 - (y + 0.5 - size / 2.0) * 0.35
        sy = y + 0.5
        outer = loop(sx, sy, size * 0.30, size * 0.06, size * 0.70, size * 0.94)
        inner = loop(sx, sy, size * 0.40, size * 0.22, size * 0.60, size * 0.80) and sy > size * 0.30
        if outer or inner:
            return colour if (x + y) % 5 else dark
        return (0, 0, 0, 0)

    return pixel


def paper(width, height):
    """Warm paper with faint ruled lines and a brown border."""
    inner = rounded(width, height, 14, (250, 240, 214, 255), (236, 220, 186, 255), (140, 96, 52, 255), 3)

    def pixel(x, y):
        c = inner(x, y)
        if c[3] == 0 or c == (140, 96, 52, 255):
            return c
        if y > 40 and (y - 40) % 34 == 0 and 16 < x < width - 16:
            return mix(c, (170, 130, 90, 255), 0.35)
        return c

    return pixel


def main():
    png(os.path.join(OUT, "row.png"), 300, 80,
        rounded(300, 80, 12, (96, 70, 50, 255), (66, 46, 34, 255), (170, 130, 84, 255), 3))
    png(os.path.join(OUT, "envelope.png"), 52, 38, envelope(52, 38))
    png(os.path.join(OUT, "clip.png"), 32, 32, clip(32))
    png(os.path.join(OUT, "paper.png"), 120, 120, paper(120, 120))
    png(os.path.join(OUT, "tray.png"), 120, 80,
        rounded(120, 80, 10, (120, 90, 60, 255), (96, 70, 46, 255), (150, 110, 70, 255), 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
