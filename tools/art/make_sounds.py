#!/usr/bin/env python3
"""Writes the sample bundle's music and sound effects under assets/sound/:
the looping music of the login, role creation, town and battle scenes
(music/*.ogg) and the effects the configuration (config/rn_client.xml
"Sound/..."), the layouts' click sounds, the skills, the units' hit and
death sounds and the comic's steps name (ui/, battle/, skill/, comic/).
Everything is synthesised here: plucked strings, drums, gongs, bells, a
flute and filtered noise over the pentatonic scale; nothing is sampled.

Needs oggenc (Debian package vorbis-tools) for the Ogg Vorbis files.
Run from the repository: python3 tools/art/make_sounds.py
The output is committed; run again only after changing it.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
SOUND = os.path.join(ASSETS, "sound")
RATE = 22050
TAU = 2 * math.pi


# ---- building blocks: each returns a list of samples in -1..1 ----

def silence(seconds):
    return [0.0] * int(RATE * seconds)


def mix_into(dst, src, at=0.0, gain=1.0):
    """Adds src into dst from at seconds on; dst grows when needed."""
    start = int(at * RATE)
    end = start + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


def decay(samples, seconds):
    """An exponential fall to 1/e every seconds."""
    k = math.exp(-1.0 / (seconds * RATE))
    g = 1.0
    out = []
    for v in samples:
        out.append(v * g)
        g *= k
    return out


def attack(samples, seconds):
    n = max(1, int(seconds * RATE))
    return [v * min(1.0, i / n) for i, v in enumerate(samples)]


def fade_out(samples, seconds):
    n = max(1, int(seconds * RATE))
    total = len(samples)
    return [v * min(1.0, (total - i) / n) for i, v in enumerate(samples)]


def lowpass(samples, cutoff):
    """One pole; cutoff in Hz, or a function of the sample index."""
    out = []
    y = 0.0
    for i, v in enumerate(samples):
        c = cutoff(i) if callable(cutoff) else cutoff
        a = 1.0 - math.exp(-TAU * c / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [v - l for v, l in zip(samples, low)]


def bandpass(samples, low, high):
    return lowpass(highpass(samples, low), high)


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def tone(freq, seconds, shape="sine", vibrato=0.0, rate_hz=5.0, glide_to=None):
    """An oscillator; freq glides to glide_to (exponentially) when given."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if glide_to is None else freq * (glide_to / freq) ** (i / max(1, n - 1))
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TAU * rate_hz * t)
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(TAU * p)
        elif shape == "saw":
            v = 2.0 * p - 1.0
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        else:  # triangle
            v = 4.0 * abs(p - 0.5) - 1.0
        out.append(v)
    return out


def pluck(freq, seconds, bright=0.5, seed=1):
    """A plucked string (Karplus-Strong): a zither or lute note."""
    rng = random.Random(seed)
    period = max(2, int(round(RATE / freq)))
    line = lowpass([rng.uniform(-1.0, 1.0) for _ in range(period)], 2000 + 6000 * bright)
    mean = sum(line) / period
    line = [v - mean for v in line]
    out = []
    damp = 0.4985 + 0.0013 * bright
    for i in range(int(seconds * RATE)):
        j = i % period
        v = line[j]
        out.append(v)
        line[j] = damp * (v + line[(j + 1) % period])
    return fade_out(out, 0.02)


def bell(freq, seconds, partials=((1.0, 1.0), (2.76, 0.5), (5.4, 0.25), (8.93, 0.12))):
    out = silence(seconds)
    for ratio, gain in partials:
        part = decay(tone(freq * ratio, seconds), seconds / (1.0 + ratio * 0.8))
        mix_into(out, part, 0.0, gain)
    return attack(out, 0.002)


def gong(freq, seconds):
    """Inharmonic partials that beat slowly, and a soft strike."""
    out = silence(seconds)
    for ratio, gain, dt in ((1.0, 1.0, 1.0), (1.52, 0.6, 0.7), (2.02, 0.45, 0.6), (2.74, 0.3, 0.4),
                            (3.3, 0.2, 0.3), (1.007, 0.6, 1.0)):
        mix_into(out, decay(tone(freq * ratio, seconds, vibrato=0.003, rate_hz=0.7), seconds * dt * 0.5), 0, gain)
    strike = decay(lowpass(noise(0.08, 7), 1500), 0.02)
    mix_into(out, strike, 0, 0.6)
    return attack(out, 0.01)


def drum(seconds=0.5, start=120.0, end=50.0, body=1.0, skin=0.35, seed=3):
    """A drum: a falling sine and a noisy slap."""
    out = decay(tone(start, seconds, glide_to=end), seconds * 0.35)
    out = [v * body for v in out]
    slap = decay(lowpass(noise(min(seconds, 0.12), seed), 2500), 0.025)
    mix_into(out, slap, 0, skin)
    return out


def woodblock(freq=900.0, seconds=0.09):
    out = decay(tone(freq, seconds), 0.015)
    mix_into(out, decay(tone(freq * 2.1, seconds), 0.008), 0, 0.4)
    return out


def flute(freq, seconds, seed=5):
    """A breathy bamboo flute: sine and a little octave, vibrato, breath."""
    body = tone(freq, seconds, vibrato=0.006, rate_hz=5.2)
    over = tone(freq * 2, seconds, vibrato=0.006, rate_hz=5.2)
    breath = bandpass(noise(seconds, seed), freq * 0.8, freq * 3)
    out = [b + 0.18 * o + 0.12 * n for b, o, n in zip(body, over, breath)]
    return fade_out(attack(out, 0.06), min(0.12, seconds / 3))


def swish(seconds, low, high, seed=11, rising=True):
    """Noise through a band that sweeps, louder in the middle: a blade or wind."""
    raw = noise(seconds, seed)
    n = len(raw)

    def cut(i):
        t = i / max(1, n - 1)
        if not rising:
            t = 1.0 - t
        return low * (high / low) ** t

    out = lowpass(highpass(raw, low * 0.5), cut)
    return [v * math.sin(math.pi * i / n) ** 1.5 for i, v in enumerate(out)]


def sparkle(seconds, count, low, high, seed):
    rng = random.Random(seed)
    out = silence(seconds)
    for _ in range(count):
        f = rng.uniform(low, high)
        at = rng.uniform(0, seconds * 0.7)
        mix_into(out, decay(tone(f, 0.25), 0.05), at, rng.uniform(0.2, 0.5))
    return out[:int(seconds * RATE)]


def reverb(samples, wet=0.25, size=1.0):
    """Four combs and two all-passes (Schroeder), mixed under the dry sound."""
    n = len(samples)
    combs = [int(d * size) for d in (1116, 1188, 1277, 1356)]
    total = [0.0] * n
    for delay in combs:
        d = max(1, delay * RATE // 44100)
        buf = [0.0] * n
        for i in range(n):
            buf[i] = samples[i] + (0.78 * buf[i - d] if i >= d else 0.0)
        for i in range(n):
            total[i] += buf[i]
    for delay in (556, 441):
        d = max(1, delay * RATE // 44100)
        out = [0.0] * n
        for i in range(n):
            x = total[i]
            prev = out[i - d] if i >= d else 0.0
            prev_x = total[i - d] if i >= d else 0.0
            out[i] = -0.5 * x + prev_x + 0.5 * prev
        total = out
    return [s + wet * 0.12 * t for s, t in zip(samples, total)]


def normalise(samples, peak):
    top = max(1e-9, max(abs(v) for v in samples))
    return [v * peak / top for v in samples]


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


# ---- writing ----

def pcm(samples):
    data = bytearray()
    for v in samples:
        data += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767))
    return bytes(data)


def write_wav(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm(samples))


def write_ogg(path, samples, quality):
    """Ogg Vorbis through oggenc; a fixed stream serial keeps the file the same
    from run to run."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        raw = os.path.join(folder, "in.wav")
        write_wav(raw, samples)
        subprocess.run(["oggenc", "--quiet", "-q", str(quality), "--serial", "97", "-o", path, raw], check=True)


def effect(name, samples, peak=0.8):
    samples = normalise(samples, peak)
    write_ogg(os.path.join(SOUND, name), fade_out(samples, 0.01), 2)


# ---- the effects ----

def effects():
    # Interface.
    effect("ui/click.ogg", concat(woodblock(1100.0, 0.07), silence(0.02)), 0.6)
    effect("ui/open.ogg", concat(
        mix_into(swish(0.22, 300, 2600, seed=21), pluck(midi(81), 0.35, 0.7, 22), 0.16, 0.7), silence(0.05)), 0.6)
    effect("ui/pop.ogg", mix_into(pluck(midi(81), 0.2, 0.8, 23), pluck(midi(86), 0.25, 0.8, 24), 0.06), 0.55)
    effect("ui/fold.ogg", mix_into(pluck(midi(86), 0.2, 0.8, 25), pluck(midi(81), 0.25, 0.8, 26), 0.06), 0.55)
    coins = silence(0.5)
    rng = random.Random(31)
    for k in range(6):
        clink = bell(rng.uniform(2600, 3600), 0.18, ((1.0, 1.0), (1.47, 0.6), (2.09, 0.4)))
        mix_into(coins, clink, k * 0.055 + rng.uniform(0, 0.02), rng.uniform(0.5, 1.0))
    effect("ui/coins.ogg", reverb(coins, 0.2), 0.6)
    award = silence(1.0)
    for k, note in enumerate((74, 78, 81, 86)):
        mix_into(award, bell(midi(note + 12), 0.7), k * 0.09, 0.8)
    effect("ui/award.ogg", reverb(award, 0.35), 0.7)
    creak = lowpass(tone(95.0, 0.28, "saw", vibrato=0.15, rate_hz=23.0, glide_to=150.0), 900)
    box = mix_into(attack(creak, 0.03), sparkle(0.6, 9, 2500, 4200, 32), 0.22, 0.9)
    mix_into(box, bell(midi(93), 0.5), 0.25, 0.5)
    effect("ui/open_box.ogg", reverb(box, 0.3), 0.7)
    accept = mix_into(mix_into(pluck(midi(69), 0.5, 0.6, 33), pluck(midi(74), 0.5, 0.6, 34)),
                      pluck(midi(76), 0.45, 0.7, 35), 0.12)
    effect("ui/task_accept.ogg", reverb(accept, 0.3), 0.7)
    done = silence(1.1)
    for k, note in enumerate((74, 78, 81, 86)):
        mix_into(done, pluck(midi(note), 0.7, 0.7, 36 + k), k * 0.08, 0.8)
    mix_into(done, bell(midi(98), 0.7), 0.32, 0.45)
    effect("ui/task_done.ogg", reverb(done, 0.35), 0.75)
    rise = tone(300.0, 0.9, vibrato=0.02, rate_hz=11.0, glide_to=1300.0)
    rise = [v * math.sin(math.pi * i / len(rise)) for i, v in enumerate(rise)]
    gate = mix_into(mix_into(rise, swish(0.9, 500, 5000, seed=41), 0, 0.6), sparkle(0.9, 10, 1800, 4000, 42), 0.1)
    effect("ui/teleport.ogg", reverb(gate, 0.4), 0.65)
    feed = silence(0.4)
    for k in range(3):
        mix_into(feed, decay(tone(650.0 - k * 40, 0.09, glide_to=220.0), 0.03), k * 0.1, 1.0)
    effect("ui/feed.ogg", feed, 0.55)
    # Battle.
    fight = mix_into(drum(0.6, 110, 45, seed=51), gong(196.0, 1.6), 0.05, 0.55)
    effect("battle/open_fight.ogg", reverb(fight, 0.3), 0.85)
    begin = silence(1.6)
    for at, size in ((0.0, 0.7), (0.22, 0.7), (0.44, 0.8), (0.7, 1.0)):
        mix_into(begin, drum(0.7, 100, 42, seed=52 + int(at * 10)), at, size)
    mix_into(begin, decay(highpass(noise(1.0, 56), 3000), 0.3), 0.7, 0.25)
    effect("battle/begin.ogg", reverb(begin, 0.3), 0.85)
    end = mix_into(gong(147.0, 2.4), bell(midi(86), 1.2), 0.3, 0.35)
    effect("battle/end.ogg", reverb(end, 0.3), 0.8)
    horn = silence(2.0)
    for k in range(3):
        blast = lowpass(mix_into(tone(110.0, 0.5, "saw", vibrato=0.01), tone(164.8, 0.5, "saw", vibrato=0.01),
                                 0, 0.7), 1100)
        blast = fade_out(attack(blast, 0.08), 0.15)
        mix_into(horn, blast, k * 0.6, 1.0)
    mix_into(horn, drum(0.5, 80, 40, seed=57), 0.0, 0.8)
    effect("battle/boss_warning.ogg", reverb(horn, 0.35), 0.85)
    effect("battle/hit.ogg", mix_into(drum(0.16, 150, 60, skin=0.6, seed=61), swish(0.08, 800, 3000, seed=62), 0, 0.3),
           0.75)
    yelp = decay(tone(880.0, 0.14, vibrato=0.04, rate_hz=30.0, glide_to=520.0), 0.06)
    effect("battle/hit_beast.ogg", mix_into(drum(0.16, 140, 60, skin=0.6, seed=63), yelp, 0.01, 0.35), 0.75)
    groan = lowpass(decay(tone(200.0, 0.6, "saw", vibrato=0.03, rate_hz=7.0, glide_to=85.0), 0.25), 900)
    effect("battle/death.ogg", mix_into(attack(groan, 0.03), drum(0.4, 90, 40, seed=64), 0.3, 0.8), 0.75)
    whimper = decay(tone(760.0, 0.5, vibrato=0.05, rate_hz=9.0, glide_to=300.0), 0.2)
    effect("battle/death_beast.ogg", mix_into(attack(whimper, 0.02), drum(0.4, 90, 40, seed=65), 0.3, 0.8), 0.7)
    # Skills.
    effect("skill/slash.ogg", concat(swish(0.2, 700, 6000, seed=71), silence(0.05)), 0.75)
    fire = mix_into(lowpass(noise(0.7, 72), 700), swish(0.5, 300, 2500, seed=73), 0, 1.2)
    rng = random.Random(74)
    for _ in range(14):
        mix_into(fire, decay(highpass(noise(0.02, rng.randint(0, 999)), 2000), 0.004), rng.uniform(0.05, 0.6), 0.8)
    fire = [v * math.sin(math.pi * i / len(fire)) ** 0.7 for i, v in enumerate(fire)]
    effect("skill/blaze.ogg", fire, 0.8)
    cry = silence(0.8)
    for f in (110.0, 164.8, 220.0):
        mix_into(cry, lowpass(tone(f, 0.75, "saw", vibrato=0.02, rate_hz=6.0), 1400), 0, 0.5)
    cry = fade_out(attack(cry, 0.12), 0.3)
    effect("skill/warcry.ogg", reverb(mix_into(cry, drum(0.5, 90, 40, seed=75), 0, 0.8), 0.3), 0.8)
    clang = bell(330.0, 0.9, ((1.0, 1.0), (2.41, 0.7), (3.87, 0.5), (5.3, 0.3)))
    effect("skill/guard.ogg", reverb(mix_into(clang, drum(0.3, 120, 60, seed=76), 0, 0.5), 0.3), 0.75)
    ping = decay(mix_into(tone(2093.0, 0.35), tone(3136.0, 0.35), 0, 0.4), 0.09)
    effect("skill/sword_qi.ogg", mix_into(swish(0.25, 1500, 7000, seed=77), ping, 0.08, 0.5), 0.7)
    boom = decay(lowpass(noise(0.6, 78), lambda i: max(150.0, 3000.0 * math.exp(-i / (0.12 * RATE)))), 0.2)
    effect("skill/fireball.ogg", concat(swish(0.25, 200, 1800, seed=79), boom), 0.85)
    heal = silence(1.0)
    for k, note in enumerate((81, 86, 88, 93)):
        mix_into(heal, bell(midi(note), 0.6), k * 0.12, 0.6)
    mix_into(heal, sparkle(1.0, 8, 2500, 4500, 80), 0.1, 0.5)
    effect("skill/heal.ogg", reverb(heal, 0.4), 0.65)
    whirl = silence(0.7)
    for k in range(3):
        mix_into(whirl, swish(0.22, 500, 4500, seed=81 + k, rising=k % 2 == 0), k * 0.16, 1.0)
    effect("skill/whirl.ogg", whirl, 0.75)
    wind = noise(1.0, 84)
    wind = lowpass(highpass(wind, 200), lambda i: 700 + 600 * math.sin(TAU * 1.3 * i / RATE))
    wind = [v * math.sin(math.pi * i / len(wind)) for i, v in enumerate(wind)]
    effect("skill/gust.ogg", wind, 0.75)
    effect("skill/bite.ogg", mix_into(drum(0.15, 200, 80, skin=0.9, seed=85), decay(noise(0.05, 86), 0.01), 0, 0.5),
           0.75)
    growl = lowpass(tone(82.0, 0.9, "saw", vibrato=0.08, rate_hz=27.0, glide_to=70.0), 600)
    growl = mix_into(growl, lowpass(noise(0.9, 87), 500), 0, 0.8)
    growl = [v * math.sin(math.pi * i / len(growl)) ** 0.5 for i, v in enumerate(growl)]
    effect("skill/roar.ogg", reverb(growl, 0.3), 0.85)
    # The intro comic: a brush stroke and a drum for each panel.
    effect("comic/panel.ogg", reverb(mix_into(swish(0.3, 400, 3000, seed=91), drum(0.6, 90, 40, seed=92), 0.12, 0.8),
                                     0.35), 0.75)


# ---- the music ----

def scale(root, steps, count):
    """count notes of the mode steps (semitones above the root) upward."""
    return [root + 12 * (k // len(steps)) + steps[k % len(steps)] for k in range(count)]


MAJOR = (0, 2, 4, 7, 9)      # gong mode
MINOR = (0, 3, 5, 7, 10)     # yu mode


def render_loop(seconds, build, wet=0.3, size=1.0, tail=3.0, peak=0.6):
    """build(track) fills a track a tail longer than the loop; the tail is laid
    back over the start so that the loop joins without a click."""
    track = silence(seconds + tail)
    build(track)
    track = reverb(track, wet, size)
    n = int(seconds * RATE)
    loop = track[:n]
    for i in range(len(track) - n):
        loop[i % n] += track[n + i]
    return normalise(loop, peak)


def melody(track, notes, beat, start, voice, gain):
    """notes: (midi or None, beats) in order from start seconds."""
    at = start
    for note, beats in notes:
        if note is not None:
            mix_into(track, voice(midi(note), beats * beat), at, gain)
        at += beats * beat
    return at


def login_music():
    """Slow and wide: a zither's rising arpeggios over a drone, a flute above,
    a gong at every phrase."""
    beat = 60.0 / 66
    bars = 8
    seconds = bars * 4 * beat
    notes = scale(50, MAJOR, 15)  # D3 upward
    roots = [0, 0, 4, 4, 3, 3, 1, 2]  # degrees: D, D, B, B, A, A, E, F#

    def build(track):
        for bar in range(bars):
            at = bar * 4 * beat
            r = roots[bar]
            mix_into(track, lowpass(decay(tone(midi(notes[r] - 12), 4 * beat + 1, "saw"), 2.5), 400), at, 0.25)
            for k, step in enumerate((0, 2, 4, 5, 7, 5, 4, 2)):
                mix_into(track, pluck(midi(notes[r + step]), 1.6, 0.45, 100 + bar * 8 + k), at + k * beat / 2, 0.35)
            if bar % 4 == 0:
                mix_into(track, gong(midi(38), 4.0), at, 0.35)
        tune = [(81, 2), (79, 1), (76, 1), (74, 3), (None, 1), (76, 1.5), (79, 0.5), (81, 1), (83, 1), (81, 4),
                (86, 2), (83, 1), (81, 1), (79, 3), (None, 1), (76, 1.5), (74, 0.5), (76, 1), (79, 1), (74, 4)]
        melody(track, tune, beat, 0.0, lambda f, s: flute(f, s + 0.1, 7), 0.3)

    return render_loop(seconds, build, wet=0.45, size=1.2)


def role_music():
    """Gentle and hopeful: plucked chords and a flute tune in G."""
    beat = 60.0 / 84
    bars = 8
    seconds = bars * 4 * beat
    notes = scale(55, MAJOR, 15)  # G3
    roots = [0, 3, 4, 2, 0, 3, 1, 0]

    def build(track):
        for bar in range(bars):
            at = bar * 4 * beat
            r = roots[bar]
            mix_into(track, pluck(midi(notes[r] - 12), 2.5, 0.3, 200 + bar), at, 0.45)
            for k, step in enumerate((2, 4, 5, 4, 2, 4, 5, 7)):
                mix_into(track, pluck(midi(notes[r + step]), 1.0, 0.55, 210 + bar * 8 + k), at + k * beat / 2, 0.25)
        tune = [(74, 1.5), (76, 0.5), (79, 2), (81, 1), (79, 1), (76, 2), (74, 1.5), (71, 0.5), (74, 2), (76, 4),
                (79, 1.5), (81, 0.5), (83, 2), (86, 1), (83, 1), (81, 2), (79, 1), (76, 1), (74, 2), (79, 4)]
        melody(track, tune, beat, 0.0, lambda f, s: flute(f, s + 0.05, 8), 0.35)

    return render_loop(seconds, build, wet=0.35)


def town_music():
    """A market day: a lute tune over a walking bass, woodblock and a small
    drum."""
    beat = 60.0 / 104
    bars = 16
    seconds = bars * 4 * beat
    notes = scale(62, MAJOR, 12)  # D4
    bass = scale(38, MAJOR, 10)   # D2
    tune = [0, 2, 3, 2, 4, 3, 2, 1, 0, 1, 2, 4, 3, None, 2, 1,
            2, 4, 5, 4, 3, 2, 1, 0, 1, 2, 1, 0, 0, None, None, None]
    answer = [5, 4, 5, 7, 6, 5, 4, 3, 4, 3, 2, 3, 4, None, 3, 2,
              1, 2, 3, 4, 3, 2, 1, 2, 1, 0, 1, 2, 0, None, None, None]

    def build(track):
        for bar in range(bars):
            at = bar * 4 * beat
            root = (0, 3, 4, 0, 0, 3, 1, 0)[bar % 8]
            for k in range(4):
                step = (0, 2, 0, 3)[k]
                mix_into(track, pluck(midi(bass[root + step]), 0.9, 0.25, 300 + bar * 4 + k), at + k * beat, 0.45)
                mix_into(track, woodblock(1400.0 if k % 2 else 1000.0), at + k * beat + beat / 2, 0.12)
            mix_into(track, drum(0.3, 180, 90, skin=0.3, seed=310 + bar), at, 0.25)
            mix_into(track, drum(0.3, 180, 90, skin=0.3, seed=330 + bar), at + 2 * beat, 0.18)
        for half, line in enumerate((tune, answer)):
            for k, degree in enumerate(line):
                if degree is None:
                    continue
                at = (half * 32 + k) * beat
                length = 2 if k % 8 == 7 else 1
                mix_into(track, pluck(midi(notes[degree]), length * beat + 0.6, 0.7, 400 + half * 40 + k), at, 0.4)
                if k % 4 == 0:
                    mix_into(track, pluck(midi(notes[degree] + 12), beat, 0.8, 480 + half * 40 + k), at, 0.12)

    return render_loop(seconds, build, wet=0.25, size=0.8)


def battle_music():
    """Drums and a driving ostinato in E minor, a shrill pipe on top."""
    beat = 60.0 / 138
    bars = 16
    seconds = bars * 4 * beat
    low = scale(40, MINOR, 12)    # E2
    high = scale(76, MINOR, 10)   # E5
    pattern = [0, 0, 3, 0, 2, 0, 3, 4]

    def pipe(f, s):
        body = lowpass(tone(f, s, "square", vibrato=0.008, rate_hz=6.0), 2500)
        return fade_out(attack(body, 0.02), 0.05)

    def build(track):
        for bar in range(bars):
            at = bar * 4 * beat
            shift = (0, 0, 2, 1)[(bar // 2) % 4]
            for k, step in enumerate(pattern):
                mix_into(track, pluck(midi(low[shift + step]), beat * 0.6, 0.6, 600 + bar * 8 + k), at + k * beat / 2,
                         0.4)
            for k, (when, size) in enumerate(((0, 1.0), (1.5, 0.6), (2, 0.9), (3, 0.5), (3.5, 0.7))):
                mix_into(track, drum(0.45, 95, 42, skin=0.4, seed=700 + bar * 5 + k), at + when * beat, 0.6 * size)
            for k in range(8):
                mix_into(track, decay(highpass(noise(0.05, 760 + bar * 8 + k), 5000), 0.01), at + k * beat / 2, 0.08)
            if bar % 4 == 3:
                mix_into(track, decay(highpass(noise(0.8, 790 + bar), 2500), 0.25), at + 3.5 * beat, 0.2)
        tune = [(0, 1), (2, 0.5), (3, 0.5), (4, 2), (3, 1), (2, 1), (3, 2), (None, 2),
                (4, 1), (5, 0.5), (4, 0.5), (3, 1), (2, 1), (0, 3), (None, 1),
                (5, 1), (6, 0.5), (5, 0.5), (4, 2), (3, 1), (4, 1), (5, 2), (None, 2),
                (7, 1.5), (6, 0.5), (5, 1), (4, 1), (3, 1), (2, 1), (0, 2)]
        notes = [(None if d is None else high[d], b) for d, b in tune]
        # Enters after four bars of drums, rests for the last three.
        melody(track, notes, beat, 16 * beat, pipe, 0.16)

    return render_loop(seconds, build, wet=0.2, size=0.7, peak=0.65)


def music():
    for name, make in (("login", login_music), ("role", role_music), ("town", town_music), ("battle", battle_music)):
        write_ogg(os.path.join(SOUND, "music", name + ".ogg"), make(), 0)


def main():
    effects()
    music()
    return 0


if __name__ == "__main__":
    sys.exit(main())
