#!/usr/bin/env python3
"""Writes the sample bundle's placeholder images (plain shapes, no text) into
assets/ui/image/. Texts are drawn by the layouts' labels on top of them.

Run from the repository: python3 tools/art/make_placeholder_art.py
The output is committed; run again only after changing the table below.
"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "ui", "image")


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); y = 0 is the top row."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def rounded(width, height, radius, fill_top, fill_bottom, border, border_width=2):
    """A rounded box with a vertical gradient and a border; outside is clear."""

    def pixel(x, y):
        cx = min(max(x, radius), width - 1 - radius)
        cy = min(max(y, radius), height - 1 - radius)
        d = math.hypot(x - cx, y - cy)
        if d > radius:
            return (0, 0, 0, 0)
        t = y / max(1, height - 1)
        inner = mix(fill_top, fill_bottom, t)
        edge = min(x, y, width - 1 - x, height - 1 - y)
        if radius - d < border_width or (d == 0 and edge < border_width):
            return border
        return inner

    return pixel


def gradient(top, bottom, stripes=None):
    def pixel(x, y, height):
        c = mix(top, bottom, y / max(1, height - 1))
        if stripes and (x // stripes) % 2 == 0:
            c = mix(c, (255, 255, 255, 255), 0.04)
        return c

    return pixel


def circle(size, fill, border, ring=3):
    r = size / 2.0 - 1

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        if d > r:
            return (0, 0, 0, 0)
        if d > r - ring:
            return border
        return mix(fill, (255, 255, 255, 255), max(0.0, 0.35 - d / r * 0.35))

    return pixel


def background(name, width, height, top, bottom, horizon=None):
    def pixel(x, y):
        c = mix(top, bottom, y / (height - 1))
        if horizon is not None and y > horizon:
            c = mix(c, (20, 30, 20, 255), 0.35)
        # Soft diagonal bands so that the screens are told apart at a glance.
        if ((x + y) // 48) % 2 == 0:
            c = mix(c, (255, 255, 255, 255), 0.03)
        return c

    png(os.path.join(OUT, name), width, height, pixel)


def ring(size, colour, width, fill=(0, 0, 0, 0)):
    """A round frame: a coloured band inside the edge, fill within."""
    r = size / 2.0 - 1

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
        if d > r:
            return (0, 0, 0, 0)
        return colour if d > r - width else fill

    return pixel


def frame(size, colour, width, radius=10):
    """A square frame with rounded corners and a clear middle."""
    return rounded(size, size, radius, (0, 0, 0, 0), (0, 0, 0, 0), colour, width)


def triangle(width, height, colour, up=True):
    def pixel(x, y):
        t = y if up else (height - 1 - y)
        half = (width / 2.0) * (t + 1) / height
        return colour if abs(x + 0.5 - width / 2.0) <= half else (0, 0, 0, 0)

    return pixel


def arrow(width, height, fill, border):
    """A right-pointing arrow: a shaft and a head, clear around."""
    shaft_top = height * 3 // 8
    shaft_bottom = height - shaft_top
    head_start = width * 5 // 9

    def inside(x, y):
        if not (0 <= x < width and 0 <= y < height):
            return False
        if x < head_start:
            return shaft_top <= y < shaft_bottom
        half = (height / 2.0) * (width - 1 - x) / max(1, width - 1 - head_start)
        return abs(y - (height - 1) / 2.0) <= half

    def pixel(x, y):
        if not inside(x, y):
            return (0, 0, 0, 0)
        edge = any(not inside(x + dx, y + dy) for dx, dy in ((-2, 0), (2, 0), (0, -2), (0, 2)))
        return border if edge else fill

    return pixel


def star(size, fill, border):
    """A five-pointed star."""
    c = size / 2.0
    outer, inner = size / 2.0 - 1, size / 5.0
    points = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = outer if k % 2 == 0 else inner
        points.append((c + r * math.cos(a), c + r * math.sin(a)))

    def inside(px, py):
        hit = False
        for i in range(10):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % 10]
            if (y1 > py) != (y2 > py) and px < (x2 - x1) * (py - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit

    def pixel(x, y):
        if not inside(x + 0.5, y + 0.5):
            return (0, 0, 0, 0)
        edge = any(not inside(x + 0.5 + dx, y + 0.5 + dy) for dx, dy in ((-1.5, 0), (1.5, 0), (0, -1.5), (0, 1.5)))
        return border if edge else fill

    return pixel


def row_of(count, size, pixel_of_one):
    """count copies of a square picture side by side."""
    return lambda x, y: pixel_of_one(x % size, y)


def main():
    W, H = 1280, 720
    background("bg/login.png", W, H, (40, 60, 110, 255), (120, 80, 60, 255), horizon=520)
    background("bg/server_select.png", W, H, (30, 40, 60, 255), (60, 70, 100, 255))
    background("bg/role_creation.png", W, H, (70, 40, 70, 255), (30, 20, 40, 255), horizon=560)
    background("bg/loading.png", W, H, (20, 20, 30, 255), (50, 50, 80, 255))
    background("bg/loading_alt.png", W, H, (30, 40, 30, 255), (70, 90, 60, 255))
    background("bg/comic_page0.png", W, H, (200, 180, 140, 255), (120, 90, 60, 255))
    background("bg/comic_page1.png", W, H, (140, 170, 200, 255), (50, 70, 110, 255))
    background("bg/update.png", W, H, (25, 35, 55, 255), (80, 60, 40, 255), horizon=600)

    # The splash: a dark field with a golden emblem in the middle.
    def splash(x, y):
        c = mix((10, 10, 16, 255), (36, 28, 20, 255), y / (H - 1))
        d = ((x - W / 2) ** 2 + (y - H / 2) ** 2) ** 0.5
        if 150 <= d <= 170 or d <= 60:
            return (214, 182, 112, 255)
        if d < 150:
            return mix(c, (214, 182, 112, 255), 0.12)
        return c

    png(os.path.join(OUT, "bg/splash.png"), W, H, splash)

    panel = rounded(96, 96, 18, (58, 52, 74, 240), (34, 30, 46, 240), (214, 182, 112, 255), 3)
    png(os.path.join(OUT, "common/panel9.png"), 96, 96, panel)
    tip = rounded(64, 32, 12, (0, 0, 0, 190), (0, 0, 0, 190), (90, 90, 90, 220), 1)
    png(os.path.join(OUT, "common/tip_bg.png"), 64, 32, tip)
    mask = lambda x, y: (0, 0, 0, 140)
    png(os.path.join(OUT, "common/mask.png"), 8, 8, mask)

    buttons = {
        "btn_gold": ((236, 196, 92, 255), (176, 122, 40, 255), (110, 70, 20, 255)),
        "btn_blue": ((110, 160, 230, 255), (50, 90, 170, 255), (20, 40, 90, 255)),
        "btn_red": ((230, 120, 110, 255), (170, 50, 50, 255), (90, 20, 20, 255)),
        "btn_grey": ((170, 170, 170, 255), (110, 110, 110, 255), (60, 60, 60, 255)),
    }
    for name, (top, bottom, border) in buttons.items():
        png(os.path.join(OUT, "common/%s.png" % name), 200, 64, rounded(200, 64, 16, top, bottom, border, 3))
        png(os.path.join(OUT, "common/%s_sel.png" % name), 200, 64,
            rounded(200, 64, 16, mix(top, (0, 0, 0, 255), 0.25), mix(bottom, (0, 0, 0, 255), 0.25), border, 3))

    png(os.path.join(OUT, "common/cell.png"), 360, 72,
        rounded(360, 72, 12, (70, 80, 110, 235), (40, 46, 70, 235), (150, 160, 200, 255), 2))
    png(os.path.join(OUT, "common/cell_sel.png"), 360, 72,
        rounded(360, 72, 12, (110, 120, 160, 235), (70, 80, 120, 235), (240, 220, 140, 255), 3))
    png(os.path.join(OUT, "common/input.png"), 320, 56,
        rounded(320, 56, 10, (250, 248, 240, 255), (225, 220, 205, 255), (120, 100, 70, 255), 2))

    for i, colour in enumerate([(90, 200, 90, 255), (230, 190, 60, 255), (220, 80, 70, 255), (130, 130, 130, 255)]):
        png(os.path.join(OUT, "common/status%d.png" % i), 24, 24, circle(24, colour, (30, 30, 30, 255), 2))

    png(os.path.join(OUT, "common/check_off.png"), 40, 40, rounded(40, 40, 8, (240, 240, 240, 255), (200, 200, 200, 255), (80, 80, 80, 255), 2))

    def check_on(x, y):
        base = rounded(40, 40, 8, (240, 240, 240, 255), (200, 200, 200, 255), (80, 80, 80, 255), 2)(x, y)
        if base[3] and (abs((y - 22) - (x - 10)) <= 2 and 10 <= x <= 18 or abs((y - 28) + (x - 18) * 1.4) <= 2.5 and 18 <= x <= 32):
            return (30, 140, 40, 255)
        return base

    png(os.path.join(OUT, "common/check_on.png"), 40, 40, check_on)

    def spinner(x, y):
        d = math.hypot(x - 31.5, y - 31.5)
        if d < 20 or d > 30:
            return (0, 0, 0, 0)
        a = (math.atan2(y - 31.5, x - 31.5) + math.pi) / (2 * math.pi)
        return (255, 230, 160, int(40 + 215 * a))

    png(os.path.join(OUT, "common/spinner.png"), 64, 64, spinner)
    png(os.path.join(OUT, "common/bar_bg.png"), 600, 24, rounded(600, 24, 10, (40, 40, 40, 230), (20, 20, 20, 230), (120, 120, 120, 255), 2))
    png(os.path.join(OUT, "common/bar_fill.png"), 600, 24, rounded(600, 24, 10, (250, 210, 90, 255), (200, 140, 40, 255), (250, 230, 160, 255), 1))
    png(os.path.join(OUT, "common/pointer.png"), 24, 32, circle(24, (255, 240, 200, 255), (160, 110, 40, 255), 3)
        if False else (lambda x, y: (255, 240, 200, 255) if abs(x - 12) <= (32 - y) * 0.4 else (0, 0, 0, 0)))

    profs = [(200, 70, 60, 255), (70, 120, 210, 255), (200, 90, 200, 255)]
    for i, colour in enumerate(profs, start=1):
        # The emblems (profN_icon, profN_icon_sel, icon_N): make_role_art.py.
        png(os.path.join(OUT, "role/prof%d_name.png" % i), 160, 48,
            rounded(160, 48, 12, mix(colour, (255, 255, 255, 255), 0.2), colour, (240, 220, 150, 255), 2))

        def figure(x, y, c=colour):
            head = math.hypot(x - 60, y - 40) < 28
            body = 30 <= x <= 90 and 70 <= y <= 230 and abs(x - 60) <= 20 + (y - 70) * 0.12
            if head or body:
                return mix(c, (0, 0, 0, 255), 0.15 if body else 0)
            return (0, 0, 0, 0)

        png(os.path.join(OUT, "role/prof%d_figure.png" % i), 120, 240, figure)
    png(os.path.join(OUT, "role/arrow_left.png"), 48, 64, lambda x, y: (255, 230, 160, 255) if x >= 48 - (32 - abs(y - 32)) * 1.4 and x > 6 else (0, 0, 0, 0))
    png(os.path.join(OUT, "role/arrow_right.png"), 48, 64, lambda x, y: (255, 230, 160, 255) if x <= (32 - abs(y - 32)) * 1.4 and x < 42 else (0, 0, 0, 0))
    png(os.path.join(OUT, "role/star.png"), 28, 28, circle(28, (250, 210, 60, 255), (160, 110, 20, 255), 2))

    # The lists and path formats of ui/config/ui_data.xml.
    dark = (30, 30, 30, 255)
    values = {
        "copper": (200, 130, 60, 255), "gold": (250, 210, 60, 255), "none": (120, 120, 120, 255),
        "bag": (150, 100, 60, 255), "stamina": (90, 200, 90, 255), "exp": (120, 170, 250, 255),
        "guild": (180, 60, 60, 255), "vigour": (240, 120, 60, 255), "favour": (240, 120, 180, 255),
        "arena": (200, 200, 220, 255), "pill": (150, 90, 200, 255), "steal": (80, 80, 80, 255),
        "petegg": (250, 240, 200, 255), "iron": (160, 170, 180, 255), "potential": (90, 220, 220, 255),
    }
    for name, colour in values.items():
        png(os.path.join(OUT, "icon/value_%s.png" % name), 40, 40, circle(40, colour, dark, 2))

    for name, colour in (("item", (150, 160, 200, 255)), ("pet", (120, 200, 120, 255)),
                         ("skill", (220, 160, 80, 255)), ("value", (200, 200, 200, 255))):
        png(os.path.join(OUT, "common/frame_%s.png" % name), 96, 96, frame(96, colour, 4))
    png(os.path.join(OUT, "common/select.png"), 96, 96, frame(96, (255, 240, 150, 255), 5))
    png(os.path.join(OUT, "common/disable.png"), 96, 96, rounded(96, 96, 10, (0, 0, 0, 150), (0, 0, 0, 150), (0, 0, 0, 150), 1))
    png(os.path.join(OUT, "common/lock.png"), 32, 40,
        lambda x, y: (200, 170, 90, 255) if (y >= 16 and 2 <= x <= 29) or (y < 16 and 8 <= abs(x - 15.5) <= 12 and y >= 2) else (0, 0, 0, 0))
    png(os.path.join(OUT, "common/mark_new.png"), 24, 24, circle(24, (230, 60, 50, 255), (255, 255, 255, 255), 2))
    png(os.path.join(OUT, "common/mark_equip.png"), 24, 24, circle(24, (60, 160, 230, 255), (255, 255, 255, 255), 2))
    for name, colour in (("mission_accept", (250, 210, 60, 255)), ("mission_done", (90, 200, 90, 255)),
                         ("forge_ok", (250, 150, 60, 255))):
        png(os.path.join(OUT, "effect/%s.png" % name), 128, 128, star(128, colour, (255, 255, 255, 255)))
    for name, colour in (("talk", (120, 170, 250, 255)), ("kill", (220, 80, 70, 255)), ("collect", (90, 200, 90, 255))):
        png(os.path.join(OUT, "mission/%s.png" % name), 40, 40, circle(40, colour, dark, 2))
    # The difficulty plaques: make_stage_art.py.
    for i, colour in enumerate(((250, 210, 60, 255), (250, 120, 60, 255)), start=1):
        png(os.path.join(OUT, "shootsun/arrow_%d.png" % i), 24, 96,
            lambda x, y, c=colour: c if (y < 24 and abs(x - 11.5) <= y / 2.0) or (y >= 24 and 9 <= x <= 14) else (0, 0, 0, 0))
        png(os.path.join(OUT, "shootsun/armory_%d.png" % i), 96, 96, ring(96, colour, 8, (60, 50, 40, 200)))
    for i, colour in enumerate(((200, 170, 120, 255), (170, 190, 220, 255), (220, 170, 200, 255)), start=1):
        png(os.path.join(OUT, "sign/card_%d.png" % i), 160, 220,
            rounded(160, 220, 16, mix(colour, (255, 255, 255, 255), 0.3), colour, dark, 3))
    medals = ((250, 210, 60, 255), (200, 200, 210, 255), (200, 130, 70, 255))
    for i, colour in enumerate(medals, start=1):
        png(os.path.join(OUT, "toplist/rank_%d.png" % i), 48, 48, circle(48, colour, dark, 3))
    png(os.path.join(OUT, "toplist/arrow_up.png"), 24, 24, triangle(24, 24, (90, 200, 90, 255), up=True))
    png(os.path.join(OUT, "toplist/arrow_down.png"), 24, 24, triangle(24, 24, (220, 80, 70, 255), up=False))
    vip = ((150, 150, 150, 255), (120, 200, 120, 255), (100, 150, 240, 255), (240, 190, 60, 255))
    for level, colour in enumerate(vip):
        png(os.path.join(OUT, "vip/label_%d.png" % level), 96, 40,
            rounded(96, 40, 12, mix(colour, (255, 255, 255, 255), 0.25), colour, dark, 2))
        if level:
            png(os.path.join(OUT, "vip/ring_%d.png" % level), 64, 64, ring(64, colour, 6))

    # Path formats, for the indexes the sample uses: crop kinds 1 to 3 (the
    # seedling and the grown plant), item qualities 1 to 5, pet stars less one.
    for kind, colour in enumerate(((120, 200, 80, 255), (200, 180, 60, 255), (200, 90, 160, 255)), start=1):
        png(os.path.join(OUT, "home/seedling_%d.png" % kind), 64, 64,
            lambda x, y, c=colour: c if (40 <= y <= 63 and 30 <= x <= 33) or math.hypot(x - 24, y - 36) < 10 or math.hypot(x - 40, y - 32) < 10 else (0, 0, 0, 0))
        png(os.path.join(OUT, "home/plant_%d.png" % kind), 96, 96,
            lambda x, y, c=colour: c if (48 <= y <= 95 and 45 <= x <= 50) or math.hypot(x - 48, y - 34) < 28 else (0, 0, 0, 0))
    qualities = ((255, 255, 255, 255), (90, 200, 90, 255), (80, 140, 240, 255), (180, 90, 230, 255), (250, 160, 40, 255))
    for quality, colour in enumerate(qualities, start=1):
        png(os.path.join(OUT, "common/quality_frame_%d.png" % quality), 96, 96, frame(96, colour, 4))
    one_star = star(28, (250, 210, 60, 255), (160, 110, 20, 255))
    for stars in range(6):
        png(os.path.join(OUT, "common/star_%d.png" % stars), 28 * (stars + 1), 28, row_of(stars + 1, 28, one_star))
    # pet/head_default.png, the head of a unit without one: make_role_art.py.
    return 0


if __name__ == "__main__":
    sys.exit(main())
