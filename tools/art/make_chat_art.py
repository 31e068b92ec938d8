#!/usr/bin/env python3
"""Writes the chat window's art under ui/image/chat/: the paper behind the
message list, the name popup's strip, the record button, the microphone with
its backdrop and four sound-wave arcs, and the voice line's play control
(bubble and speaker, idle and playing).

Run from the repository: python3 tools/art/make_chat_art.py
The output is committed; run again only after changing it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import circle, png, rounded  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
OUT = os.path.join(ASSETS, "ui", "image", "chat")

CLEAR = (0, 0, 0, 0)


def microphone(width, height, body, edge):
    """A capsule on a stand: the microphone picture."""
    cx = width / 2.0
    head_w, head_top, head_bottom = width * 0.22, height * 0.08, height * 0.58
    cup_r, stand_y = width * 0.34, height * 0.82

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        # The capsule: a rectangle with round ends.
        if head_top + head_w <= py <= head_bottom - head_w and abs(px - cx) <= head_w:
            return edge if abs(px - cx) > head_w - 2.5 else body
        for end in (head_top + head_w, head_bottom - head_w):
            d = math.hypot(px - cx, py - end)
            if d <= head_w:
                return edge if d > head_w - 2.5 else body
        # The cup around the capsule's lower half.
        d = math.hypot(px - cx, py - (head_bottom - head_w))
        if py >= head_bottom - head_w and cup_r - 3.5 <= d <= cup_r:
            return edge
        # The stand and its foot.
        if head_bottom - head_w + cup_r <= py <= stand_y and abs(px - cx) <= 2.5:
            return edge
        if stand_y <= py <= stand_y + 4 and abs(px - cx) <= width * 0.26:
            return edge
        return CLEAR

    return pixel


def arc(width, height, radius, thickness, colour, right):
    """One sound-wave arc, opening away from the microphone."""
    cx = 0.0 if right else float(width)
    cy = height / 2.0

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = math.hypot(px - cx, py - cy)
        if abs(d - radius) > thickness / 2.0:
            return CLEAR
        angle = math.degrees(math.atan2(py - cy, abs(px - cx)))
        return colour if abs(angle) <= 50 else CLEAR

    return pixel


def backdrop(size, colour):
    """A soft round shadow behind the microphone."""
    r = size / 2.0

    def pixel(x, y):
        d = math.hypot(x + 0.5 - r, y + 0.5 - r) / r
        if d >= 1.0:
            return CLEAR
        alpha = int(colour[3] * min(1.0, (1.0 - d) * 3.0))
        return (colour[0], colour[1], colour[2], alpha)

    return pixel


def speaker(size, colour, waves):
    """A small speaker with `waves` arcs to its right."""
    cy = size / 2.0

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if size * 0.08 <= px <= size * 0.28 and abs(py - cy) <= size * 0.14:
            return colour
        if size * 0.28 <= px <= size * 0.48 and abs(py - cy) <= size * 0.14 + (px - size * 0.28) * 1.2:
            return colour
        for k in range(waves):
            radius = size * (0.24 + 0.14 * k)
            d = math.hypot(px - size * 0.42, py - cy)
            angle = math.degrees(math.atan2(py - cy, px - size * 0.42))
            if abs(d - radius) <= 1.2 and abs(angle) <= 45 and px > size * 0.42:
                return colour
        return CLEAR

    return pixel


def main():
    png(os.path.join(OUT, "list_bg.png"), 900, 420,
        rounded(900, 420, 12, (18, 26, 40, 215), (12, 18, 30, 215), (120, 150, 190, 255), 2))
    png(os.path.join(OUT, "popup_bg.png"), 336, 44,
        rounded(336, 44, 12, (250, 236, 200, 245), (214, 182, 128, 245), (120, 70, 30, 255), 3))
    png(os.path.join(OUT, "record_btn.png"), 72, 72, circle(72, (60, 130, 210, 255), (230, 240, 255, 255)))
    png(os.path.join(OUT, "record_mic.png"), 40, 52, microphone(40, 52, (250, 250, 255, 255), (40, 60, 110, 255)))
    png(os.path.join(OUT, "mic_bg.png"), 240, 240, backdrop(240, (0, 0, 0, 170)))
    png(os.path.join(OUT, "mic.png"), 72, 110, microphone(72, 110, (235, 240, 250, 255), (70, 200, 120, 255)))
    wave = (110, 230, 150, 255)
    png(os.path.join(OUT, "wave_in_l.png"), 30, 70, arc(30, 70, 24, 5, wave, right=False))
    png(os.path.join(OUT, "wave_in_r.png"), 30, 70, arc(30, 70, 24, 5, wave, right=True))
    png(os.path.join(OUT, "wave_out_l.png"), 44, 100, arc(44, 100, 40, 5, wave, right=False))
    png(os.path.join(OUT, "wave_out_r.png"), 44, 100, arc(44, 100, 40, 5, wave, right=True))
    png(os.path.join(OUT, "voice_bg_idle.png"), 96, 28,
        rounded(96, 28, 12, (240, 248, 255, 235), (200, 220, 240, 235), (80, 120, 170, 255), 2))
    png(os.path.join(OUT, "voice_bg_play.png"), 96, 28,
        rounded(96, 28, 12, (225, 255, 225, 240), (170, 235, 175, 240), (40, 150, 60, 255), 2))
    png(os.path.join(OUT, "voice_idle.png"), 24, 24, speaker(24, (70, 90, 120, 255), 1))
    png(os.path.join(OUT, "voice_play.png"), 24, 24, speaker(24, (30, 150, 60, 255), 3))


if __name__ == "__main__":
    main()
