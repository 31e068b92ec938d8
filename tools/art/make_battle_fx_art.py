#!/usr/bin/env python3
"""Writes the placeholder art of the battle HUD's effects: the four hit
animations (fx/battle/hit0..hit3 with their .tpxml files), the shield shell
around a unit (fx/buff/shell), a unit's boost and pet-buff glows
(fx/role/other/yuanzhu), the burst where another player's fallen figure
rises again (fx/role/mingyan/yunshihungzha2), and the HUD's pictures in
ui/image/battle/: the XP point that flies to the gauge, the glow over a full
XP gauge, the famous-person banner's backdrop and the shield buff's icon. Uses the helpers
of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_battle_fx_art.py
The output is committed; run again only after changing the drawing below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, circle, mix, png, rounded  # noqa: E402

CLEAR = (0, 0, 0, 0)
FX = os.path.join(OUT, "..", "..", "fx")


def strip(size, draw):
    """Frames of size x size side by side; draw(frame, x, y)."""
    def pixel(x, y):
        return draw(x // size, x % size, y)
    return pixel


def slash(count, size, colour, angle):
    """A bright cut across the frame that widens and fades."""
    c = size / 2.0
    dx, dy = math.cos(angle), math.sin(angle)

    def draw(f, x, y):
        t = (f + 1) / float(count)
        px, py = x + 0.5 - c, y + 0.5 - c
        along = px * dx + py * dy
        across = abs(-px * dy + py * dx)
        reach = c * (0.4 + 0.6 * t)
        width = size * 0.05 * (1 + 2 * math.sin(t * math.pi))
        if abs(along) > reach or across > width:
            return CLEAR
        edge = across / max(1e-3, width)
        alpha = int(255 * (1 - t * 0.7) * (1 - edge * 0.6))
        return mix(colour, (255, 255, 255, 255), 0.5 * (1 - edge)) [:3] + (max(0, alpha),)
    return draw


def spark(count, size, colour, rays):
    """A star of rays that bursts out and fades."""
    c = size / 2.0

    def draw(f, x, y):
        t = (f + 1) / float(count)
        d = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
        a = math.atan2(y + 0.5 - c, x + 0.5 - c)
        ray = abs(math.cos(a * rays / 2.0)) ** 8
        limit = t * (0.35 + 0.65 * ray)
        if d > limit:
            return CLEAR
        alpha = int(240 * (1 - t * 0.8) * (1 - d / max(1e-3, limit) * 0.7))
        return colour[:3] + (max(0, alpha),)
    return draw


def bubble(count, size, colour):
    """A round shell whose rim shimmers from frame to frame."""
    c = size / 2.0

    def draw(f, x, y):
        d = math.hypot(x + 0.5 - c, y + 0.5 - c) / (c - 1)
        if d > 1:
            return CLEAR
        a = math.atan2(y + 0.5 - c, x + 0.5 - c) + f * math.pi / count
        shimmer = 0.5 + 0.5 * math.sin(a * 3)
        alpha = int(40 + 170 * d ** 4 * (0.6 + 0.4 * shimmer))
        return colour[:3] + (min(255, alpha),)
    return draw


def glow(width, height, colour):
    """A soft light, strongest in the middle."""
    def pixel(x, y):
        dx = (x + 0.5 - width / 2.0) / (width / 2.0)
        dy = (y + 0.5 - height / 2.0) / (height / 2.0)
        d = min(1.0, math.hypot(dx, dy))
        return colour[:3] + (int(colour[3] * (1 - d) ** 1.5),)
    return pixel


def banner(width, height):
    """A dark band whose ends fade out, a golden line above and below."""
    def pixel(x, y):
        edge = min(x, width - 1 - x) / (width * 0.15)
        fade = min(1.0, edge)
        if y < 3 or y >= height - 3:
            c = (240, 200, 90, 255)
        else:
            c = mix((70, 20, 20, 255), (30, 8, 10, 255), y / float(height - 1))
        return c[:3] + (int(c[3] * fade * 0.9),)
    return pixel


def tpxml(path, texture, frames, frame_width, duration):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<tpxml File="%s">' % texture,
             '\t<RelativeParams Footstep="%.6f,0.5" Headtop="%.6f,0" Hitpoint="%.6f,0.5" Box="%d,0" Duration="%d">'
             % (0.5 / frames, 0.5 / frames, 0.5 / frames, frame_width * frames, duration)]
    for i in range(frames):
        lines.append('\t\t<Frame Locate="%.6f,0" Size="%.6f,1" OpacityOffset="0.000000,0"/>'
                     % (i / float(frames), 1.0 / frames))
    lines += ['\t</RelativeParams>', '</tpxml>', '']
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def animation(folder, name, frames, size, draw, duration):
    png(os.path.join(FX, folder, name + ".png"), size * frames, size, strip(size, draw))
    tpxml(os.path.join(FX, folder, name + ".tpxml"), name + ".png", frames, size, duration)


def main():
    frames = 4
    # Hits: a cut, a cross cut, a burst, a heavy burst.
    animation("battle", "hit0", frames, 96, slash(frames, 96, (255, 240, 200, 255), math.pi / 4), 240)
    animation("battle", "hit1", frames, 96, slash(frames, 96, (200, 230, 255, 255), -math.pi / 4), 240)
    animation("battle", "hit2", frames, 96, spark(frames, 96, (255, 200, 90, 255), 8), 240)
    animation("battle", "hit3", frames, 128, spark(frames, 128, (255, 110, 70, 255), 12), 320)
    animation("buff", "shell", 6, 128, bubble(6, 128, (120, 200, 255, 255)), 900)
    # A unit's boost and pet-buff glows.
    animation("role/other/yuanzhu", "jiacheng01", frames, 128, spark(frames, 128, (255, 220, 120, 255), 6), 600)
    animation("role/other/yuanzhu", "tongyong01", frames, 128, bubble(frames, 128, (140, 255, 160, 255)), 600)
    # Another player's fallen figure rising again in a shared battle.
    animation("role/mingyan", "yunshihungzha2", frames, 128, spark(frames, 128, (190, 120, 255, 255), 10), 500)

    out = os.path.join(OUT, "battle")
    png(os.path.join(out, "xp_point.png"), 32, 32, glow(32, 32, (120, 230, 255, 255)))
    png(os.path.join(out, "xp_full.png"), 290, 30, glow(290, 30, (120, 230, 255, 200)))
    png(os.path.join(out, "famous_banner.png"), 480, 140, banner(480, 140))
    png(os.path.join(out, "buff_shell.png"), 48, 48, circle(48, (90, 170, 240, 255), (220, 240, 255, 255), 4))
    png(os.path.join(out, "buff_info_bg.png"), 64, 30,
        rounded(64, 30, 8, (30, 30, 50, 200), (20, 20, 35, 200), (120, 160, 220, 255), 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
