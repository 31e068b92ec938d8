#!/usr/bin/env python3
"""Writes the professions' emblems and the intro comic's pictures into
assets/ui/image/: the profession marks of hero icons and the role
creation's picker (role/icon_N.png, role/profN_icon.png and its chosen
look profN_icon_sel.png: 力煞's broad blade, 武魂's sword, 冥炎's flame),
the head of a unit without one (pet/head_default.png, the UI data's
ImgPath 14 and 20) and the six comic panels (comic/page<P>_<S>.png, page P
step S) as shadow-play scenes, with the helpers of make_placeholder_art.py.

Run from the repository: python3 tools/art/make_role_art.py
The output is committed; run again only after changing the tables below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import OUT, mix, png  # noqa: E402
from make_head_art import sampled, triangle_has  # noqa: E402

CLEAR = (0, 0, 0, 0)
GOLD = (240, 215, 140, 255)
WHITE = (255, 250, 235, 255)
PROFS = [(200, 70, 60, 255), (70, 120, 210, 255), (170, 80, 200, 255)]


# ---- emblems, in the unit square ----

def blade(u, v):
    """A broad curved blade with a ringed pommel, point up and right."""
    # Work along the blade's axis from (0.3, 0.75) to (0.72, 0.22).
    ax, ay, bx, by = 0.3, 0.76, 0.72, 0.22
    dx, dy = bx - ax, by - ay
    length = math.hypot(dx, dy)
    t = ((u - ax) * dx + (v - ay) * dy) / (length * length)
    off = ((u - ax) * -dy + (v - ay) * dx) / length
    if 0.25 <= t <= 1.0:
        width = 0.07 + 0.05 * math.sin(math.pi * min(1.0, (t - 0.25) / 0.75)) - (0.1 if t > 0.92 else 0) * (t - 0.92) * 10
        if -0.04 <= off <= width:
            return True
    if 0.2 <= t < 0.25 and abs(off) <= 0.1:
        return True
    if 0.0 <= t < 0.2 and abs(off) <= 0.025:
        return True
    return math.hypot(u - ax + dx * 0.04, v - ay + dy * 0.04) < 0.055 and math.hypot(u - ax + dx * 0.04,
                                                                                    v - ay + dy * 0.04) > 0.03


def sword(u, v):
    """A straight sword, point up, with a cross guard and a tassel."""
    if abs(u - 0.5) <= 0.035 and 0.2 <= v <= 0.66:
        return True
    if triangle_has(u, v, (0.465, 0.2), (0.535, 0.2), (0.5, 0.12)):
        return True
    if abs(u - 0.5) <= 0.14 and 0.66 <= v <= 0.7:
        return True
    if abs(u - 0.5) <= 0.025 and 0.7 <= v <= 0.82:
        return True
    return math.hypot(u - 0.5, v - 0.845) < 0.035


def flame(u, v):
    """Three tongues of fire."""
    for cx, top, w in ((0.5, 0.16, 0.2), (0.36, 0.36, 0.12), (0.64, 0.32, 0.12)):
        if top <= v <= 0.8:
            t = (v - top) / (0.8 - top)
            # Pointed at the top, widest low down, round at the foot.
            half = w * (t / 0.75) ** 0.8 if t < 0.75 else w * math.sqrt(max(0.0, 1 - ((t - 0.75) / 0.25) ** 2))
            wobble = 0.03 * math.sin(v * 25)
            if abs(u - cx - wobble * (1 - t)) <= half:
                return True
    return False


EMBLEMS = [blade, sword, flame]


def emblem(colour, mark, chosen):
    """A round badge in the profession's colour, its mark in pale gold."""
    ring = (255, 245, 200, 255) if chosen else GOLD
    body_top = mix(colour, (255, 255, 255, 255), 0.45 if chosen else 0.3)
    body_bottom = mix(colour, (0, 0, 0, 255), 0.25)

    def colour_at(u, v):
        d = math.hypot(u - 0.5, v - 0.5)
        if d > 0.5:
            return CLEAR
        if d > (0.43 if chosen else 0.45):
            return ring
        if d > 0.42 and not chosen:
            return mix(colour, (0, 0, 0, 255), 0.5)
        if mark(u, v):
            return WHITE
        # The mark's shadow, down and right.
        if mark(u - 0.025, v - 0.025):
            return mix(colour, (0, 0, 0, 255), 0.55)
        return mix(body_top, body_bottom, v)

    return colour_at


def unknown_head(u, v):
    """A grey head and shoulders with a question mark: no picture known."""
    d = math.hypot(u - 0.5, v - 0.5)
    if d > 0.5:
        return CLEAR
    if d > 0.46:
        return (70, 70, 75, 255)
    qm = abs(math.hypot(u - 0.5, v - 0.37) - 0.09) < 0.025 and (v < 0.4 or u > 0.5)
    qm = qm or (abs(u - 0.515) < 0.025 and 0.45 <= v <= 0.52) or math.hypot(u - 0.515, v - 0.59) < 0.028
    if qm:
        return (235, 235, 240, 255)
    if math.hypot((u - 0.5) / 0.17, (v - 0.42) / 0.2) <= 1 or math.hypot((u - 0.5) / 0.36, (v - 1.02) / 0.32) <= 1:
        return (120, 120, 130, 255)
    return mix((170, 175, 185, 255), (110, 115, 125, 255), v)


# ---- comic panels: shadow-play figures against painted skies ----

PANEL_W, PANEL_H = 320, 300
INK = (28, 22, 26, 255)


def person(cx, foot, height, facing=1, weapon=None, bag=False, beard=False, robe_flare=1.0):
    """The silhouette test of a standing figure whose feet touch foot."""
    h = float(height)
    head = (cx + facing * 0.02 * h, foot - 0.86 * h, 0.075 * h)

    def has(x, y):
        if math.hypot(x - head[0], y - head[1]) <= head[2]:
            return True
        # Topknot.
        if math.hypot(x - head[0] + facing * 0.02 * h, y - head[1] + 0.09 * h) <= 0.035 * h:
            return True
        if beard and math.hypot(x - head[0] - facing * 0.03 * h, y - head[1] - 0.08 * h) <= 0.045 * h:
            return True
        top = foot - 0.78 * h
        if top <= y <= foot - 0.04 * h:
            t = (y - top) / (0.74 * h)
            half = (0.09 + 0.1 * t * robe_flare) * h
            if abs(x - cx) <= half:
                return True
        # Legs below the robe.
        if foot - 0.05 * h <= y <= foot and (abs(x - cx - 0.05 * h) <= 0.025 * h or abs(x - cx + 0.05 * h) <= 0.025 * h):
            return True
        if bag and math.hypot(x - cx + facing * 0.13 * h, y - (foot - 0.6 * h)) <= 0.07 * h:
            return True
        if weapon == "sword":
            wx = cx + facing * 0.16 * h
            if abs(x - wx - (y - foot + 0.3 * h) * 0.25 * facing) <= 0.012 * h and foot - 0.95 * h <= y <= foot - 0.3 * h:
                return True
        if weapon == "staff":
            wx = cx + facing * 0.16 * h
            if abs(x - wx) <= 0.014 * h and foot - 1.05 * h <= y <= foot:
                return True
        return False

    return has


def horse(cx, foot, size, facing=1):
    def has(x, y):
        s = float(size)
        bx, by = cx, foot - 0.55 * s
        if math.hypot((x - bx) / (0.45 * s), (y - by) / (0.17 * s)) <= 1:
            return True
        nx = bx + facing * 0.36 * s
        if abs((x - nx) - (by - y) * 0.35 * facing) <= 0.09 * s and by - 0.32 * s <= y <= by:
            return True
        hx, hy = nx + facing * 0.18 * s, by - 0.3 * s
        if abs((y - hy) - (x - hx) * 0.6 * facing) <= 0.06 * s and abs(x - hx) <= 0.12 * s:
            return True
        if facing * (x - nx) > 0 and math.hypot(x - nx - facing * 0.1 * s, y - by + 0.38 * s) <= 0.04 * s:
            return True
        for lx in (-0.3, -0.18, 0.22, 0.34):
            if abs(x - bx - lx * s) <= 0.035 * s and by <= y <= foot:
                return True
        if abs((x - bx + facing * 0.46 * s) + (y - by) * 0.3 * facing) <= 0.04 * s and by - 0.05 * s <= y <= by + 0.3 * s:
            return True
        return False
    return has


def panel(sky, ground_colour, horizon, layers, shapes, glow=None):
    """sky: (top, bottom); layers: (ridge function of x, colour) back to
    front; shapes: silhouette tests drawn in ink, or (test, colour) pairs,
    front first; glow: (x, y, r, colour)."""

    def colour(x, y):
        r = 16
        cx = min(max(x, r), PANEL_W - 1 - r)
        cy = min(max(y, r), PANEL_H - 1 - r)
        d = math.hypot(x - cx, y - cy)
        if d > r:
            return CLEAR
        if r - d < 3 or (d == 0 and min(x, y, PANEL_W - 1 - x, PANEL_H - 1 - y) < 3):
            return (60, 40, 30, 255)
        for shape in shapes:
            test, ink = shape if isinstance(shape, tuple) else (shape, INK)
            if test(x, y):
                return ink
        c = None
        for ridge, tone in reversed(layers):
            if y >= ridge(x):
                c = tone
                break
        if c is None:
            if y >= horizon:
                c = mix(ground_colour, mix(ground_colour, (0, 0, 0, 255), 0.4), (y - horizon) / (PANEL_H - horizon))
            else:
                c = mix(sky[0], sky[1], y / float(horizon))
        if glow:
            g = max(0.0, 1.0 - math.hypot(x - glow[0], y - glow[1]) / glow[2])
            c = mix(c, glow[3], g * g)
        return c

    return colour


def hills(base, amp, period, phase):
    return lambda x: base - amp * (0.6 + 0.4 * math.sin(x / period + phase)) - amp * 0.3 * math.sin(x / (period * 0.41))


def flat(y0):
    return lambda x: y0


def city(base, seed):
    """Roof lines of a burning town."""
    def ridge(x):
        block = x // 34
        h = 30 + (block * 37 + seed) % 29
        roof = h + 10 - abs(x % 34 - 17) * 0.7
        return base - max(h, roof)
    return ridge


def flames_over(base):
    def has(x, y):
        for k in range(6):
            fx = 30 + k * 52
            top = base - 70 - (k * 13) % 25
            if top <= y <= base - 20:
                t = (y - top) / float(base - 20 - top)
                if abs(x - fx - 4 * math.sin(y / 6.0)) <= 12 * t:
                    return True
        return False
    return has


def house(cx, foot, w):
    def has(x, y):
        if abs(x - cx) <= w and foot - w * 0.9 <= y <= foot:
            return not (abs(x - cx) < w * 0.2 and y > foot - w * 0.5)
        return abs(x - cx) <= w * 1.3 - (foot - w * 0.9 - y) * 1.3 and foot - w * 1.5 <= y < foot - w * 0.9
    return has


def road(vanish_x, vanish_y, foot_y, half):
    def has(x, y):
        if y < vanish_y:
            return False
        t = (y - vanish_y) / float(foot_y - vanish_y)
        return abs(x - vanish_x - (PANEL_W / 2 - vanish_x) * t) <= half * t
    return has


def pine(cx, foot, h):
    def has(x, y):
        if foot - h <= y <= foot - 0.1 * h and abs(x - cx) <= (y - (foot - h)) * 0.35 * (1 if (y // 8) % 2 else 0.8):
            return True
        return abs(x - cx) <= 0.04 * h and foot - 0.1 * h <= y <= foot
    return has


def cliff(left, top):
    def has(x, y):
        edge = left + (y - top) * 0.15 + 6 * math.sin(y / 11.0)
        return y >= top and x >= edge
    return has


COMIC = [
    # Page 0: 乱世将至, 少年离乡, 奇缘初现.
    ("page0_0", panel(((60, 10, 10, 255), (230, 100, 40, 255)), (40, 20, 20, 255), 230,
                      [(city(230, 5), (70, 25, 20, 255))],
                      [person(250, 292, 70, -1, "sword"), person(210, 292, 58, -1, "staff"),
                       (flames_over(230), (255, 140, 40, 255))],
                      glow=(160, 200, 170, (255, 170, 60, 255)))),
    ("page0_1", panel(((250, 200, 150, 255), (255, 235, 200, 255)), (150, 130, 90, 255), 200,
                      [(hills(200, 40, 40, 1), (170, 140, 140, 255)), (hills(215, 20, 25, 3), (130, 120, 100, 255))],
                      [person(200, 285, 80, 1, bag=True), house(70, 215, 22), house(115, 210, 16),
                       (road(60, 205, 300, 70), (205, 180, 130, 255))],
                      glow=(260, 70, 60, (255, 250, 220, 255)))),
    ("page0_2", panel(((40, 60, 110, 255), (150, 170, 200, 255)), (60, 70, 80, 255), 220,
                      [(hills(220, 60, 30, 0), (70, 85, 110, 255)), (hills(235, 25, 18, 2), (50, 60, 80, 255))],
                      [person(100, 285, 84, 1, "staff", beard=True, robe_flare=1.4), person(220, 285, 70, -1)],
                      glow=(120, 190, 120, (255, 240, 170, 255)))),
    # Page 1: 拜师学艺, 结伴同行, 踏上征途.
    ("page1_0", panel(((120, 170, 200, 255), (235, 230, 210, 255)), (90, 100, 80, 255), 250,
                      [(hills(180, 50, 35, 2), (140, 160, 170, 255))],
                      [cliff(10, 220), pine(40, 225, 80), person(170, 250, 76, 1, "sword"),
                       person(250, 250, 82, -1, "staff", beard=True, robe_flare=1.3)],
                      glow=(60, 60, 50, (255, 250, 230, 255)))),
    ("page1_1", panel(((240, 170, 110, 255), (250, 220, 170, 255)), (120, 100, 70, 255), 210,
                      [(hills(210, 30, 45, 0.5), (180, 120, 110, 255))],
                      [person(110, 280, 74, 1, "sword"), person(160, 284, 70, 1, bag=True),
                       person(210, 280, 66, 1, "staff"), (road(200, 200, 300, 90), (200, 165, 120, 255))],
                      glow=(250, 90, 70, (255, 240, 190, 255)))),
    ("page1_2", panel(((255, 200, 120, 255), (255, 240, 200, 255)), (110, 90, 70, 255), 215,
                      [(hills(215, 70, 28, 1), (160, 120, 120, 255)), (hills(225, 35, 20, 0), (120, 95, 90, 255))],
                      [horse(170, 285, 110, 1), person(160, 222, 56, 1, "sword"), pine(40, 250, 60)],
                      glow=(250, 130, 80, (255, 250, 220, 255)))),
]


def main():
    for i, colour in enumerate(PROFS, start=1):
        mark = EMBLEMS[i - 1]
        png(os.path.join(OUT, "role/icon_%d.png" % i), 48, 48, sampled(48, emblem(colour, mark, False)))
        png(os.path.join(OUT, "role/prof%d_icon.png" % i), 96, 96, sampled(96, emblem(colour, mark, False)))
        png(os.path.join(OUT, "role/prof%d_icon_sel.png" % i), 96, 96, sampled(96, emblem(colour, mark, True)))
    png(os.path.join(OUT, "pet/head_default.png"), 96, 96, sampled(96, unknown_head))
    for name, picture in COMIC:
        png(os.path.join(OUT, "comic", name + ".png"), PANEL_W, PANEL_H, picture)
    return 0


if __name__ == "__main__":
    sys.exit(main())
