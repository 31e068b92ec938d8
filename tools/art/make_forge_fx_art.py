#!/usr/bin/env python3
"""Writes the forge family's effect pictures (assets/ui/image/effect/forge_*),
the icons of the gems and magic pieces that had none, and the short forge
sounds (assets/sound/forge/*.wav, plain tones).

Run from the repository: python3 tools/art/make_forge_fx_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import struct
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import mix, png  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
EFFECT = os.path.join(ASSETS, "ui", "image", "effect")
ICONS = os.path.join(ASSETS, "ui", "image", "icon", "item")
SOUND = os.path.join(ASSETS, "sound", "forge")


def burst(size, core, edge, rays):
    """A glowing disc with rays: bright in the middle, fading out."""
    half = size / 2.0

    def pixel(x, y):
        dx, dy = x + 0.5 - half, y + 0.5 - half
        d = math.hypot(dx, dy) / half
        if d >= 1.0:
            return (0, 0, 0, 0)
        angle = math.atan2(dy, dx)
        ray = max(0.0, math.cos(angle * rays)) ** 6 if rays else 0.0
        glow = max(0.0, 1.0 - d) ** 1.5 + ray * max(0.0, 1.0 - d) * 0.8
        a = int(max(0.0, min(1.0, glow)) * 255)
        c = mix(edge, core, max(0.0, min(1.0, 1.0 - d)))
        return (c[0], c[1], c[2], a)

    return pixel


def cracked(size, colour):
    """A dark puff with a jagged crack: the failed forge."""
    half = size / 2.0

    def pixel(x, y):
        dx, dy = x + 0.5 - half, y + 0.5 - half
        d = math.hypot(dx, dy) / half
        if d >= 1.0:
            return (0, 0, 0, 0)
        a = int(max(0.0, 1.0 - d) * 200)
        zig = abs(dx - 6 * math.sin(dy / 5.0)) < 2.5 and abs(dy) < half * 0.8
        if zig:
            return (255, 255, 255, 230)
        return (colour[0], colour[1], colour[2], a)

    return pixel


def hole(size):
    """A ring that opens: the dug gem hole."""
    half = size / 2.0

    def pixel(x, y):
        d = math.hypot(x + 0.5 - half, y + 0.5 - half) / half
        if d >= 1.0:
            return (0, 0, 0, 0)
        if 0.55 < d < 0.8:
            return (255, 220, 120, int(255 * (1.0 - abs(d - 0.675) / 0.125)))
        if d <= 0.55:
            return (30, 20, 10, 160)
        return (255, 200, 80, int(80 * (1.0 - d)))

    return pixel


def gem(size, colour):
    """A cut stone: a diamond with a lighter top facet."""
    half = size / 2.0

    def pixel(x, y):
        dx, dy = abs(x + 0.5 - half), y + 0.5 - half
        if dx / (half * 0.8) + abs(dy) / (half * 0.9) > 1.0:
            return (0, 0, 0, 0)
        light = 0.45 if dy < -half * 0.2 else 0.0
        return mix(colour, (255, 255, 255, 255), light)

    return pixel


def relic(size, colour, shape):
    """A magic piece: a dark plate with a coloured emblem."""
    half = size / 2.0

    def pixel(x, y):
        dx, dy = x + 0.5 - half, y + 0.5 - half
        d = math.hypot(dx, dy) / half
        if max(abs(dx), abs(dy)) > half - 2:
            return (0, 0, 0, 0)
        if shape == "ring" and 0.45 < d < 0.7:
            return colour
        if shape == "disc" and d < 0.6:
            return mix(colour, (255, 255, 255, 255), max(0.0, 0.5 - d))
        if shape == "bell" and abs(dx) < (dy + half * 0.6) * 0.5 and -half * 0.6 < dy < half * 0.5:
            return colour
        if shape == "tag" and abs(dx) < half * 0.35 and abs(dy) < half * 0.65:
            return colour if (int(dy) // 6) % 2 == 0 else mix(colour, (0, 0, 0, 255), 0.4)
        return (40, 30, 50, 255) if d < 1.2 else (0, 0, 0, 0)

    return pixel


def tone(path, notes, rate=22050):
    """Notes as (frequency, seconds); a soft attack and decay each."""
    frames = bytearray()
    for freq, secs in notes:
        n = int(rate * secs)
        for i in range(n):
            env = min(1.0, i / (rate * 0.01)) * (1.0 - i / n)
            v = int(12000 * env * math.sin(2 * math.pi * freq * i / rate))
            frames += struct.pack("<h", v)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def main():
    # Image list entries 11 (forge button, dig), 12 (dig on the function
    # layer), 17 (failure) and 18 (success, advance, compose).
    png(os.path.join(EFFECT, "forge_spark.png"), 96, 96, burst(96, (255, 255, 220, 255), (255, 140, 20, 255), 4))
    png(os.path.join(EFFECT, "forge_dig.png"), 96, 96, hole(96))
    png(os.path.join(EFFECT, "forge_fail.png"), 128, 128, cracked(128, (60, 60, 70)))
    png(os.path.join(EFFECT, "forge_success.png"), 128, 128, burst(128, (255, 255, 255, 255), (80, 200, 255, 255), 6))
    png(os.path.join(ICONS, "sapphire.png"), 64, 64, gem(64, (40, 90, 230, 255)))
    png(os.path.join(ICONS, "magic_talisman.png"), 64, 64, relic(64, (230, 60, 60, 255), "tag"))
    png(os.path.join(ICONS, "magic_bell.png"), 64, 64, relic(64, (230, 190, 60, 255), "bell"))
    png(os.path.join(ICONS, "magic_mirror.png"), 64, 64, relic(64, (120, 220, 230, 255), "ring"))
    png(os.path.join(ICONS, "magic_pearl.png"), 64, 64, relic(64, (170, 90, 230, 255), "disc"))
    tone(os.path.join(SOUND, "forge.wav"), [(220, 0.08), (330, 0.12)])
    tone(os.path.join(SOUND, "success.wav"), [(523, 0.1), (659, 0.1), (784, 0.2)])
    tone(os.path.join(SOUND, "fail.wav"), [(392, 0.12), (262, 0.25)])
    tone(os.path.join(SOUND, "levup.wav"), [(440, 0.08), (880, 0.16)])
    tone(os.path.join(SOUND, "gem_compose.wav"), [(660, 0.06), (990, 0.06), (1320, 0.12)])


if __name__ == "__main__":
    main()
