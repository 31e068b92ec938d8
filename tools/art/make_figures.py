#!/usr/bin/env python3
"""Writes the sample bundle's animated figures: for each hero profession a
sprite file (act/heroN.act) naming its idle ("待机") and run ("跑") .tpxml
animations, each a strip of frames of a plain generated figure; the ground
shadow (fx/shadow/shade.png) and the hero's halo (fx/ui/role_halo.tpxml).

Run from the repository: python3 tools/art/make_figures.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

FRAME_W = 64
FRAME_H = 112
FRAMES = 4
CLEAR = (0, 0, 0, 0)
SKIN = (240, 205, 170, 255)
DARK = (40, 30, 30, 255)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def figure(colour, frame, running):
    """One frame of a standing (or running) figure; y = 0 is the top row,
    the feet touch the bottom row at the frame's centre."""
    phase = frame / FRAMES * 2 * math.pi
    bob = 0 if running else round(math.sin(phase) * 1.5)
    # Running: legs apart, passing, apart the other way, passing.
    swing = (14, 5, -14, -5)[frame % 4] if running else math.sin(phase) * 2
    hip = (32, 70 + bob)
    shoulder = (32, 38 + bob)
    head = (32, 24 + bob)
    legs = [((hip[0], hip[1]), (32 + swing, 111)), ((hip[0], hip[1]), (32 - swing, 111))]
    arms = [((20, shoulder[1] + 3), (20 - swing * 0.6, 66 + bob)),
            ((44, shoulder[1] + 3), (44 + swing * 0.6, 66 + bob))]
    body_dark = tuple(int(c * 0.65) for c in colour[:3]) + (255,)

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if math.hypot(px - head[0], py - head[1]) <= 11:
            return DARK if math.hypot(px - head[0], py - head[1]) > 9.5 else SKIN
        for a, b in arms:
            if segment_distance(px, py, a[0], a[1], b[0], b[1]) <= 3:
                return SKIN
        # Torso: a box between shoulders and hips.
        if abs(px - 32) <= 11 and shoulder[1] - 2 <= py <= hip[1] + 2:
            return colour if abs(px - 32) <= 9.5 else body_dark
        for a, b in legs:
            if segment_distance(px, py, a[0], a[1], b[0], b[1]) <= 4:
                return body_dark
        return CLEAR

    return pixel


def strip(colour, running):
    frames = [figure(colour, i, running) for i in range(FRAMES)]

    def pixel(x, y):
        return frames[x // FRAME_W](x % FRAME_W, y)

    return pixel


def tpxml(path, texture, duration, step=None, frame_ms=None):
    """Uniform frames across the strip; the feet at the bottom centre of
    each frame, the head top and the hit point above them."""
    width = FRAME_W * FRAMES
    fx = FRAME_W / 2.0 / width
    params = ['Footstep="%.6f,1"' % fx, 'Headtop="%.6f,0.08"' % fx, 'Hitpoint="%.6f,0.45"' % fx,
              'Box="%d,0"' % width]
    if step is not None:
        params.append('Step="%.4f"' % step)
    if duration:
        params.append('Duration="%d"' % duration)
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<tpxml File="%s">' % texture,
             '\t<RelativeParams %s>' % " ".join(params)]
    # Every frame is a whole, untrimmed figure: its corner is the corner of
    # the figure's space, so the feet keep their place from frame to frame.
    for i in range(FRAMES):
        extra = ' Duraion="%d"' % frame_ms if frame_ms else ""
        lines.append('\t\t<Frame Locate="%.6f,0" Size="%.6f,1" OpacityOffset="0.000000,0"%s/>'
                     % (i / FRAMES, 1.0 / FRAMES, extra))
    lines += ['\t</RelativeParams>', '\t<AbsParams BodyWidth="60"/>', '</tpxml>', '']
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    profs = [(200, 70, 60, 255), (70, 120, 210, 255), (200, 90, 200, 255)]
    for n, colour in enumerate(profs, start=1):
        folder = os.path.join(ASSETS, "act", "hero%d" % n)
        os.makedirs(folder, exist_ok=True)
        png(os.path.join(folder, "idle.png"), FRAME_W * FRAMES, FRAME_H, strip(colour, False))
        png(os.path.join(folder, "run.png"), FRAME_W * FRAMES, FRAME_H, strip(colour, True))
        tpxml(os.path.join(folder, "idle.tpxml"), "idle.png", 1200)
        # A footstep of 100 points: the run cycle covers two at the walking speed.
        tpxml(os.path.join(folder, "run.tpxml"), "run.png", 0, step=100.0 / (FRAME_W * FRAMES), frame_ms=110)
        rows = ['<?xml version="1.0" encoding="utf-8"?>', "<Table>",
                '\t<item ID="1" Guid="AC%06X-0000-0000-0000-000000000001" Name="待机" File="act/hero%d/idle.tpxml"/>'
                % (n, n),
                '\t<item ID="2" Guid="AC%06X-0000-0000-0000-000000000002" Name="跑" File="act/hero%d/run.tpxml"/>'
                % (n, n),
                "</Table>", ""]
        with open(os.path.join(ASSETS, "act", "hero%d.act" % n), "w", encoding="utf-8") as f:
            f.write("\n".join(rows))

    # The ground shadow: a soft dark ellipse.
    def shade(x, y):
        d = math.hypot((x + 0.5 - 48) / 48.0, (y + 0.5 - 16) / 16.0)
        return (0, 0, 0, int(max(0.0, 1.0 - d) * 150)) if d < 1 else CLEAR

    png(os.path.join(ASSETS, "fx", "shadow", "shade.png"), 96, 32, shade)

    # The hero's halo: a golden ring that pulses over four frames.
    def halo(x, y):
        frame, fx = divmod(x, 96)
        d = math.hypot((fx + 0.5 - 48) / 46.0, (y + 0.5 - 16) / 15.0)
        width = 0.12 + 0.04 * math.sin(frame / 4.0 * 2 * math.pi)
        if abs(d - 0.85) < width:
            return (250, 210, 80, int(220 * (1 - abs(d - 0.85) / width)))
        return CLEAR

    folder = os.path.join(ASSETS, "fx", "ui")
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, "role_halo.png"), 96 * 4, 32, halo)
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<tpxml File="role_halo.png">',
             '\t<RelativeParams Footstep="0.125,0.5" Headtop="0.125,0" Hitpoint="0.125,0.5" Box="384,0" Duration="800">']
    for i in range(4):
        lines.append('\t\t<Frame Locate="%.6f,0" Size="0.25,1" OpacityOffset="0.000000,0"/>' % (i / 4.0))
    lines += ['\t</RelativeParams>', '</tpxml>', '']
    with open(os.path.join(folder, "role_halo.tpxml"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
