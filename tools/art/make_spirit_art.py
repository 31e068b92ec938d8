#!/usr/bin/env python3
"""Writes the original spirit's figure: hero/daohun/daohun.act naming its
idle ("待机") animation, a strip of four frames of a glowing, floating
figure (hero/daohun/idle.png, idle.tpxml).

Run from the repository: python3 tools/art/make_spirit_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_figures import segment_distance, tpxml, FRAME_W, FRAME_H, FRAMES  # noqa: E402
from make_placeholder_art import png  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
CLEAR = (0, 0, 0, 0)
CORE = (190, 230, 255)
GLOW = (90, 150, 255)


def spirit(frame):
    """A translucent figure hovering above the ground, its glow breathing."""
    phase = frame / FRAMES * 2 * math.pi
    lift = round(math.sin(phase) * 3)
    pulse = 0.85 + 0.15 * math.sin(phase)
    head = (32, 22 + lift)
    shoulder_y = 36 + lift
    # The body narrows to a wisp instead of legs.
    tail = (32, 104)
    arms = [((21, shoulder_y + 2), (10, 60 + lift)), ((43, shoulder_y + 2), (54, 60 + lift))]

    def body_distance(px, py):
        d = math.hypot(px - head[0], py - head[1]) - 9
        for a, b in arms:
            d = min(d, segment_distance(px, py, a[0], a[1], b[0], b[1]) - 2.5)
        if shoulder_y - 2 <= py <= tail[1]:
            t = (py - shoulder_y) / float(tail[1] - shoulder_y)
            half = 11 * (1 - t) + 1.5 * t
            d = min(d, abs(px - 32) - half)
        return d

    def pixel(x, y):
        d = body_distance(x + 0.5, y + 0.5)
        if d <= 0:
            mix = min(1.0, -d / 6.0)
            colour = tuple(int(GLOW[i] + (CORE[i] - GLOW[i]) * mix) for i in range(3))
            return colour + (int(200 * pulse + 40 * mix),)
        if d < 7:
            return GLOW + (int(120 * pulse * (1 - d / 7.0)),)
        return CLEAR

    return pixel


def main():
    folder = os.path.join(ASSETS, "hero", "daohun")
    os.makedirs(folder, exist_ok=True)
    frames = [spirit(i) for i in range(FRAMES)]
    png(os.path.join(folder, "idle.png"), FRAME_W * FRAMES, FRAME_H,
        lambda x, y: frames[x // FRAME_W](x % FRAME_W, y))
    tpxml(os.path.join(folder, "idle.tpxml"), "idle.png", 1600)
    rows = ['<?xml version="1.0" encoding="utf-8"?>', "<Table>",
            '\t<item ID="1" Guid="AD000001-0000-0000-0000-000000000001" Name="待机" File="hero/daohun/idle.tpxml"/>',
            "</Table>", ""]
    with open(os.path.join(folder, "daohun.act"), "w", encoding="utf-8") as f:
        f.write("\n".join(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
