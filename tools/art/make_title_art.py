#!/usr/bin/env python3
"""Writes the four ranking-title plates shown above a title holder's name:
fx/vip/pai1 .. pai4 (titles 0 to 3), in the style of the VIP plates."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_town import animation, plate  # noqa: E402

COLOURS = [(250, 210, 80, 255), (230, 120, 70, 255), (250, 230, 120, 255), (140, 200, 110, 255)]


def main():
    for n, colour in enumerate(COLOURS, start=1):
        animation("fx/vip/pai%d" % n, 96, 28, 4, lambda f, c=colour, t=str(n): plate(f, c, t), 800)


if __name__ == "__main__":
    main()
