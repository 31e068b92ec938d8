#!/usr/bin/env python3
"""Writes the sample bundle's towns: the scene files scene/town1 and
scene/town2 (the names the map entry, the world map and the NPCs' "Navigate"
entries use), their layer pictures under scene/art/<town>/, and the figures
of the towns' NPCs (act/npcN.act) and pets (act/petN.act).

Run from the repository: python3 tools/art/make_town.py
The output is committed; run again only after changing it.
"""
import base64
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import png, mix, ring  # noqa: E402
from make_figures import FRAME_W, FRAME_H, FRAMES, CLEAR, strip, tpxml  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
WIDTH = 1440
HEIGHT = 720
TILE = 32
HORIZON = 470          # scene y where the ground meets the hills
STREET = (96, 416)     # scene y range the units may walk on

POPULACE_CLASS = "0x344BE80050F68849"
NPCS = [
    # (record id, guid, location, colour)
    (1, "4C000001-0000-0000-0000-000000000001", (640, 200), (60, 150, 90, 255)),
    (2, "4C000002-0000-0000-0000-000000000002", (1300, 190), (150, 110, 40, 255)),
]
# Each town: its scene file, title, stages, where a hero is born, the NPCs
# placed in the scene itself, and its colours.
TOWNS = [
    {"name": "town1", "title": "青石村", "stages": "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15", "born": (120, 340), "npcs": NPCS,
     "sky": ((90, 150, 225, 255), (235, 220, 190, 255)), "sun": (780, 120, (255, 240, 180, 255)),
     "hills": ((70, 110, 80, 255), (120, 150, 150, 255)), "wall": (220, 205, 175, 255),
     "roof": ((160, 55, 45, 255), (120, 40, 35, 255)), "grass": (90, 150, 70)},
    # The town at the end of the valley, in the evening light.
    {"name": "town2", "title": "落霞镇", "stages": "2;3", "born": (160, 320), "npcs": [],
     "sky": ((110, 60, 130, 255), (250, 160, 90, 255)), "sun": (300, 380, (255, 190, 110, 255)),
     "hills": ((80, 60, 85, 255), (140, 100, 120, 255)), "wall": (230, 210, 180, 255),
     "roof": ((60, 75, 140, 255), (45, 50, 105, 255)), "grass": (125, 135, 65)},
]
PETS = [(1, (235, 120, 40, 255)), (2, (110, 130, 100, 255))]
# Costumes by (profession, fashion class): the robe's colour.
FASHIONS = [((1, 1), (220, 40, 30, 255)), ((2, 1), (40, 170, 160, 255)), ((3, 1), (110, 40, 150, 255)),
            ((1, 2), (240, 200, 60, 255)), ((2, 2), (240, 240, 245, 255)), ((3, 2), (30, 30, 40, 255))]
VIP_LEVELS = 10
# The towns' music (tools/art/make_sounds.py).
MUSIC = "sound/music/town.ogg"
GOLD = (250, 210, 80, 255)

# 3 x 5 digits, rows top to bottom.
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"]


def digit_at(text, x, y, left, top, size):
    """Whether (x, y) is on the digits of text drawn from (left, top)."""
    col = (x - left) // size
    row = (y - top) // size
    if x < left or y < top or row >= 5:
        return False
    index, cx = divmod(col, 4)
    if index >= len(text) or cx == 3:
        return False
    return DIGITS[int(text[index])][row * 3 + cx] == "1"


def animation(path, width, height, frames, draw, duration, foot=(0.5, 0.5)):
    """A strip of frames of width x height drawn by draw(frame)(x, y)."""
    painters = [draw(i) for i in range(frames)]

    def pixel(x, y):
        return painters[x // width](x % width, y)

    folder, name = os.path.split(path)
    png(os.path.join(ASSETS, folder, name + ".png"), width * frames, height, pixel)
    fx = foot[0] / frames
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<tpxml File="%s.png">' % name,
             '\t<RelativeParams Footstep="%.6f,%.6f" Headtop="%.6f,0" Hitpoint="%.6f,0.5" Box="%d,0" Duration="%d">'
             % (fx, foot[1], fx, fx, width * frames, duration)]
    for i in range(frames):
        lines.append('\t\t<Frame Locate="%.6f,0" Size="%.6f,1" OpacityOffset="0.000000,0"/>' % (i / frames, 1.0 / frames))
    lines += ["\t</RelativeParams>", "</tpxml>", ""]
    with open(os.path.join(ASSETS, path + ".tpxml"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def plate(frame, colour, text):
    """A VIP title plate above the name with a light sweeping across."""
    def pixel(x, y):
        if not (2 <= x < 94 and 2 <= y < 26):
            return CLEAR
        if x < 4 or x >= 92 or y < 4 or y >= 24:
            return (120, 70, 20, 255)
        if digit_at(text, x, y, 30, 7, 3) or (abs(x - 18 - (y - 7) * 0.3) < 2 and y < 18) or (
                abs(x - 24 + (y - 7) * 0.3) < 2 and y < 18):
            return (110, 30, 20, 255)
        sweep = abs(x - (frame * 30 - 10) - (y - 14)) < 6
        return mix(colour, (255, 255, 255, 255), 0.5) if sweep else colour
    return pixel


def stars(count, frame):
    def pixel(x, y):
        cx = 8 + (x // 16) * 16
        if x // 16 >= count:
            return CLEAR
        dx, dy = x + 0.5 - cx, y + 0.5 - 8
        angle = math.atan2(dy, dx) + math.pi / 2
        r = math.hypot(dx, dy)
        edge = 7 * (0.55 + 0.45 * abs(math.cos(angle * 5 / 2)))
        if r <= edge:
            shine = (x // 16 + frame) % 4 == 0
            return (255, 250, 200, 255) if shine else GOLD
        return CLEAR
    return pixel


def target(frame):
    def pixel(x, y):
        d = math.hypot((x + 0.5 - 32) / 30.0, (y + 0.5 - 16) / 14.0)
        radius = 1.0 - frame * 0.2
        if abs(d - radius) < 0.12:
            return (120, 255, 140, 230)
        return CLEAR
    return pixel


def mark(kind, frame):
    """Mission marks over an NPC: "!" a mission to take, "?" one to hand in
    (gold) or under way (grey)."""
    colour = (150, 150, 150, 255) if kind == "doing" else GOLD
    bob = (0, 1, 2, 1)[frame]

    def pixel(x, y):
        py = y - bob
        if kind == "have":
            on = (abs(x - 12) <= 3 and 2 <= py <= 24) or math.hypot(x - 12, py - 31) <= 3.5
        else:
            r = math.hypot(x - 12, py - 10)
            arc = 5 <= r <= 9 and (py <= 10 or x >= 12)
            on = arc or (abs(x - 13) <= 2 and 17 <= py <= 24) or math.hypot(x - 13, py - 31) <= 3.5
        if on:
            return colour
        return CLEAR
    return pixel


def vip_icon(level):
    """A badge "V" and the level."""
    tier = [(150, 150, 150, 255), (120, 200, 120, 255), (100, 150, 240, 255), (240, 190, 60, 255)][
        min(3, (level + 2) // 3)]
    text = str(level)
    # Two digits are drawn smaller so that they fit the badge.
    size, top = (3, 4) if len(text) == 1 else (2, 6)

    def pixel(x, y):
        if not (1 <= x < 39 and 1 <= y < 21):
            return CLEAR
        if digit_at(text, x, y, 20, top, size):
            return (255, 255, 255, 255)
        if 4 <= y < 17 and (abs(x - 6 - (y - 4) * 0.35) < 1.6 or abs(x - 15 + (y - 4) * 0.35) < 1.6):
            return (255, 255, 255, 255)
        return tier
    return pixel


def effects():
    for n in (1, 2):
        colour = (240, 190, 60, 255) if n == 1 else (230, 90, 60, 255)
        animation("fx/vip/vip%d" % n, 96, 28, 4, lambda f, c=colour, t=str(n): plate(f, c, t), 800)
    for n in range(1, 6):
        animation("fx/role/common/%dxing" % n, 16 * n, 16, 4, lambda f, c=n: stars(c, f), 800)
    animation("fx/ui/move_target", 64, 32, 4, target, 400)
    for kind in ("have", "complete", "doing"):
        animation("fx/ui/mission_" + kind, 24, 40, 4, lambda f, k=kind: mark(k, f), 800, foot=(0.5, 1.0))
    for level in range(0, VIP_LEVELS + 1):
        png(os.path.join(ASSETS, "icon", "vip", "v%d.png" % level), 40, 22, vip_icon(level))
    # The rings under VIP players beyond the three the placeholder art has.
    for level in range(4, VIP_LEVELS + 1):
        colour = mix((240, 190, 60, 255), (230, 60, 60, 255), (level - 4) / 6.0)
        png(os.path.join(ASSETS, "ui", "image", "vip", "ring_%d.png" % level), 64, 64, ring(64, colour, 6))


def sky_of(town):
    top, bottom = town["sky"]
    sx, sy, sun = town["sun"]

    def sky(x, y):
        t = y / float(HEIGHT)
        colour = mix(top, bottom, t)
        if math.hypot(x - sx, y - sy) < 46:
            return sun
        return colour
    return sky


def hills_of(town):
    near_colour, far_colour = town["hills"]

    def hills(x, y):
        """Far hills: two rows of soft ridges above the ground's horizon."""
        top = HEIGHT - HORIZON
        far = top - 150 - 40 * math.sin(x / 97.0) - 25 * math.sin(x / 41.0 + 1)
        near = top - 70 - 30 * math.sin(x / 63.0 + 2) - 12 * math.sin(x / 23.0)
        if y >= near:
            return near_colour
        if y >= far:
            return far_colour
        return CLEAR
    return hills


def house(x, sy, town):
    """A house every 240 points along the back of the street: wall, door,
    window and a pitched roof; None off the houses."""
    hx = x % 240
    base = STREET[1] - 8
    if not 30 <= hx < 210:
        return None
    wall_top = base + 100
    if sy < base:
        return None
    if sy < wall_top:
        if 100 <= hx < 140 and sy < base + 60:
            return (90, 55, 30, 255)            # door
        if (50 <= hx < 80 or 160 <= hx < 190) and base + 50 <= sy < base + 80:
            return (120, 170, 210, 255)         # windows
        return town["wall"]                     # wall
    if sy < wall_top + 70 - abs(hx - 120) * 70 / 100.0:
        return town["roof"][0] if (sy - wall_top) % 14 else town["roof"][1]   # roof tiles
    return None


def ground_of(town):
    gr, gg, gb = town["grass"]

    def ground(x, y):
        """Scene y = HEIGHT - 1 - y: grass, houses along the back, a paved street."""
        sy = HEIGHT - 1 - y
        built = house(x, sy, town)
        if built:
            return built
        if sy >= HORIZON:
            return CLEAR
        if STREET[0] <= sy < STREET[1]:
            edge = sy - STREET[0] < 4 or STREET[1] - sy <= 4
            joint = (sy - STREET[0]) % 32 == 0 or (x + (16 if (sy // 32) % 2 else 0)) % 48 == 0
            if edge:
                return (110, 100, 90, 255)
            return (150, 145, 135, 255) if joint else (185, 178, 165, 255)
        shade = 10 if ((x // 8) * 7 + (sy // 8) * 3) % 5 == 0 else 0
        return (gr + shade, gg + shade, gb, 255)
    return ground


FORE_W = 2880
FORE_H = 120


def foreground(x, y):
    """Bushes along the bottom edge, in front of everything."""
    bx = x % 360
    if bx >= 140:
        return CLEAR
    for cx, cy, r in ((40, 95, 38), (80, 80, 46), (118, 100, 30)):
        if math.hypot(bx - cx, y - cy) <= r:
            light = 20 if math.hypot(bx - cx + 10, y - cy + 12) < r * 0.5 else 0
            return (40 + light, 100 + light, 45, 255)
    return CLEAR


def walk_grid():
    """Blocked tiles: everything off the street. Bit x + y * width, y = 0 at
    the bottom, little-endian bytes."""
    w, h = WIDTH // TILE, HEIGHT // TILE
    bits = bytearray((w * h + 31) // 32 * 4)
    for ty in range(h):
        centre = ty * TILE + TILE / 2
        if STREET[0] <= centre < STREET[1]:
            continue
        for tx in range(w):
            i = tx + ty * w
            bits[i // 8] |= 1 << (i % 8)
    return w, h, base64.b64encode(bytes(bits)).decode("ascii")


def pet_frame(colour, frame, running):
    """A small four-legged animal standing at the bottom centre."""
    phase = frame / FRAMES * 2 * math.pi
    swing = (6, 2, -6, -2)[frame % 4] if running else 0
    bob = 0 if running else round(math.sin(phase))
    dark = tuple(int(c * 0.6) for c in colour[:3]) + (255,)

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if math.hypot((px - 30) / 18.0, (py - 88 - bob) / 10.0) <= 1:
            return colour
        if math.hypot(px - 48, py - 78 - bob) <= 8:
            return DARK_EYE if math.hypot(px - 51, py - 76 - bob) < 1.6 else colour
        for lx, s in ((20, swing), (40, -swing)):
            if abs(px - (lx + s * (py - 96) / 16.0)) <= 2.5 and 94 <= py <= 111:
                return dark
        if math.hypot(px - 12, py - 84 - bob) <= 4:
            return dark
        return CLEAR

    return pixel


DARK_EYE = (20, 20, 20, 255)


def pet_strip(colour, running):
    frames = [pet_frame(colour, i, running) for i in range(FRAMES)]

    def pixel(x, y):
        return frames[x // FRAME_W](x % FRAME_W, y)

    return pixel


def sprite_file(name, guid_base, folder):
    rows = ['<?xml version="1.0" encoding="utf-8"?>', "<Table>",
            '\t<item ID="1" Guid="%s-0000-0000-0000-000000000001" Name="待机" File="act/%s/idle.tpxml"/>'
            % (guid_base, folder),
            '\t<item ID="2" Guid="%s-0000-0000-0000-000000000002" Name="跑" File="act/%s/run.tpxml"/>'
            % (guid_base, folder),
            "</Table>", ""]
    with open(os.path.join(ASSETS, "act", name), "w", encoding="utf-8") as f:
        f.write("\n".join(rows))


def figures(name, guid_base, draw):
    folder = os.path.join(ASSETS, "act", name)
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, "idle.png"), FRAME_W * FRAMES, FRAME_H, draw(False))
    png(os.path.join(folder, "run.png"), FRAME_W * FRAMES, FRAME_H, draw(True))
    tpxml(os.path.join(folder, "idle.tpxml"), "idle.png", 1200)
    tpxml(os.path.join(folder, "run.tpxml"), "run.png", 0, step=100.0 / (FRAME_W * FRAMES), frame_ms=110)
    sprite_file(name + ".act", guid_base, name)


def art_of(town):
    return "scene/art/" + town["name"]


def scene(town):
    w, h, grid = walk_grid()
    art = art_of(town)
    refs = [art + "/sky.png", art + "/hills.png", art + "/ground.png", art + "/fore.png"]
    refs += ["act/npc%d.act" % n for n, _, _, _ in town["npcs"]]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<Scene Version="1" Size="%d,%d" BattleOrigin="480,160" BornLocation="%d,%d" Classify="1" '
             'SceneName="%s" MinLevel="1" MaxLevel="0" Music="%s" BattleStages="%s">'
             % (WIDTH, HEIGHT, town["born"][0], town["born"][1], town["title"], MUSIC, town["stages"]),
             "\t<Refs>%s</Refs>" % "\n".join(refs),
             '\t<Layer Index="0" Flags="1" Distance="10000" Background="%s/sky.png"/>' % art,
             '\t<Layer Index="1" Flags="1" Distance="800" Background="%s/hills.png"/>' % art,
             '\t<Layer Index="4" Flags="1" Distance="100" Background="%s/ground.png">' % art,
             '\t\t<walktile Width="%d" Height="%d">%s</walktile>' % (w, h, grid),
             "\t</Layer>",
             '\t<Layer Index="5" Flags="1" Distance="100">']
    for n, guid, (x, y), _ in town["npcs"]:
        # Shown unless a rule says otherwise; the first rule always matches.
        lines.append('\t\t<Shape ClassID="%s" Flags="1" Location="%d,%d" Populace="%s" BID="%d" Show="True">'
                     % (POPULACE_CLASS, x, y, guid, n))
        lines.append('\t\t\t<rule Classify="0" Show="1"/>')
        lines.append("\t\t</Shape>")
    lines += ["\t</Layer>",
              '\t<Layer Index="7" Flags="1" Distance="25" Background="%s/fore.png"/>' % art,
              "</Scene>", ""]
    os.makedirs(os.path.join(ASSETS, "scene"), exist_ok=True)
    with open(os.path.join(ASSETS, "scene", town["name"]), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def town_art(town):
    art = os.path.join(ASSETS, art_of(town))
    # As wide as the view: the sky does not scroll.
    png(os.path.join(art, "sky.png"), 1280, HEIGHT, sky_of(town))
    png(os.path.join(art, "hills.png"), 1120, HEIGHT, hills_of(town))
    png(os.path.join(art, "ground.png"), WIDTH, HEIGHT, ground_of(town))
    png(os.path.join(art, "fore.png"), FORE_W, FORE_H, foreground)


def main():
    for town in TOWNS:
        town_art(town)
    for n, _, _, colour in NPCS:
        figures("npc%d" % n, "AC1000%02X" % n, lambda running, c=colour: strip(c, running))
    for n, colour in PETS:
        figures("pet%d" % n, "AC2000%02X" % n, lambda running, c=colour: pet_strip(c, running))
    for (prof, kind), colour in FASHIONS:
        figures("fashion%d_%d" % (prof, kind), "AC30%02X%02X" % (prof, kind),
                lambda running, c=colour: strip(c, running))
    effects()
    for town in TOWNS:
        scene(town)
    return 0


if __name__ == "__main__":
    sys.exit(main())
