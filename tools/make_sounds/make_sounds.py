#!/usr/bin/env python3
"""Writes the game's sound effects and music loops as WAV files.

    python3 tools/make_sounds/make_sounds.py [OUTPUT_DIR]   (default: assets/sounds)

Everything is synthesised from tones and noise (standard library only), so
the files can be made again at any time and always come out the same: the
noise comes from a fixed-seed generator. Output: mono, 22050 Hz, 16-bit PCM.

Effects (the names the sound player plays):
  tag      coin pickup: a short bright two-step blip
  tagto    a coin paid into a site: a dry wooden tick
  charge   the fight starts: a brass-like horn call, rising fifth
  alarm    after the horn: a two-tone siren, three cycles
  hurt     the commander is hit hard: a low thud with a crunch
  lose     the level is lost: a falling sad slide
  flag     a flag comes down: a filtered noise whoosh
  win      an intermediate flag is counted: a bell-like chime arpeggio
  wingame  the level is won: a short major fanfare
  tent     a tent or depot appears: a soft heavy thump
  solid    a soldier is made: a short shouted "hup" (formant-like buzz)
Music (quiet loops; the loop points are seamless):
  music_march   a marching bass and melody in C major, 6 s
  music_patrol  a calmer minor pattern with a pulse, 6 s
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050


# ----- building blocks -------------------------------------------------------

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def tone(freq, seconds, shape="sine", vibrato=0.0, vib_rate=5.0, freq_end=None):
    """A tone whose frequency may glide linearly to freq_end."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if freq_end is None else freq + (freq_end - freq) * (i / max(1, n - 1))
        if vibrato:
            f *= 1.0 + vibrato * math.sin(2 * math.pi * vib_rate * t)
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "saw":
            v = 2.0 * p - 1.0
        elif shape == "triangle":
            v = 4.0 * abs(p - 0.5) - 1.0
        else:
            raise ValueError(shape)
        out.append(v)
    return out


def noise(seconds, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def envelope(samples, attack, release, sustain_level=1.0, decay=0.0):
    """Attack, optional decay to sustain_level, then a release at the end (seconds)."""
    n = len(samples)
    a, d, r = int(attack * RATE), int(decay * RATE), int(release * RATE)
    out = []
    for i, s in enumerate(samples):
        if i < a:
            g = i / max(1, a)
        elif i < a + d:
            g = 1.0 - (1.0 - sustain_level) * (i - a) / max(1, d)
        else:
            g = sustain_level
        if i >= n - r:
            g *= (n - i) / max(1, r)
        out.append(s * g)
    return out


def exp_decay(samples, rate):
    return [s * math.exp(-rate * i / RATE) for i, s in enumerate(samples)]


def lowpass(samples, cutoff):
    """One-pole low-pass; cutoff in Hz (may be a function of the sample index)."""
    out, y = [], 0.0
    for i, s in enumerate(samples):
        c = cutoff(i) if callable(cutoff) else cutoff
        k = 1.0 - math.exp(-2 * math.pi * c / RATE)
        y += k * (s - y)
        out.append(y)
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        for i, s in enumerate(p):
            out[i] += s
    return out


def gain(samples, g):
    return [s * g for s in samples]


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def place(base, part, at):
    """Adds `part` into `base` starting at `at` seconds (extends base when needed)."""
    start = int(at * RATE)
    if len(base) < start + len(part):
        base.extend([0.0] * (start + len(part) - len(base)))
    for i, s in enumerate(part):
        base[start + i] += s
    return base


def normalise(samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def note(name):
    """Frequency of a note name such as 'C4', 'F#3', 'Bb4'."""
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    base = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        base += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        base -= 1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + base
    return 440.0 * 2 ** ((midi - 69) / 12)


# ----- the effects -----------------------------------------------------------

def make_tag(rng):
    a = envelope(tone(1318.5, 0.05, "square"), 0.002, 0.01)
    b = envelope(tone(1975.5, 0.09, "square"), 0.002, 0.06)
    return normalise(lowpass(concat(a, b), 6000), 0.6)


def make_tagto(rng):
    click = exp_decay(noise(0.04, rng), 140)
    knock = exp_decay(tone(880, 0.05, "triangle"), 90)
    return normalise(mix(lowpass(click, 3000), gain(knock, 0.8)), 0.6)


def horn_note(freq, seconds):
    body = mix(tone(freq, seconds, "saw", vibrato=0.006), gain(tone(freq * 2, seconds, "saw"), 0.3))
    body = lowpass(body, lambda i: 900 + 1800 * min(1.0, i / (0.08 * RATE)))
    return envelope(body, 0.04, 0.08, 0.8, 0.1)


def make_charge(rng):
    out = concat(horn_note(note("G3"), 0.22), silence(0.03), horn_note(note("G3"), 0.12),
                 silence(0.02), horn_note(note("D4"), 0.55))
    return normalise(out, 0.75)


def make_alarm(rng):
    cycle = concat(envelope(tone(880, 0.22, "square"), 0.005, 0.02),
                   envelope(tone(660, 0.22, "square"), 0.005, 0.02))
    return normalise(lowpass(concat(cycle, cycle, cycle), 3500), 0.5)


def make_hurt(rng):
    thud = exp_decay(tone(120, 0.35, "sine", freq_end=55), 9)
    crunch = exp_decay(lowpass(noise(0.12, rng), 1800), 30)
    return normalise(mix(thud, gain(crunch, 0.6)), 0.85)


def make_lose(rng):
    parts = []
    for f0 in (note("G4"), note("F#4"), note("F4")):
        parts.append(envelope(tone(f0, 0.28, "triangle", vibrato=0.01), 0.01, 0.05))
    parts.append(envelope(tone(note("E4"), 0.9, "triangle", vibrato=0.015, freq_end=note("C4")), 0.01, 0.4))
    return normalise(lowpass(concat(*parts), 2500), 0.7)


def make_flag(rng):
    n = noise(0.7, rng)
    sweep = lowpass(n, lambda i: 300 + 3500 * math.sin(math.pi * i / (0.7 * RATE)))
    return normalise(envelope(sweep, 0.25, 0.3), 0.6)


def bell(freq, seconds):
    partials = mix(tone(freq, seconds), gain(tone(freq * 2.76, seconds), 0.4),
                   gain(tone(freq * 5.4, seconds), 0.2))
    return exp_decay(envelope(partials, 0.003, 0.05), 5)


def make_win(rng):
    out = []
    for k, name in enumerate(("C5", "E5", "G5", "C6")):
        place(out, bell(note(name), 0.6), 0.09 * k)
    return normalise(out, 0.6)


def brass(freq, seconds):
    body = mix(tone(freq, seconds, "saw"), gain(tone(freq * 1.005, seconds, "saw"), 0.6))
    return envelope(lowpass(body, 2200), 0.02, 0.06, 0.85, 0.05)


def make_wingame(rng):
    out = []
    seq = [("C4", 0.00, 0.14), ("C4", 0.16, 0.14), ("C4", 0.32, 0.14), ("G4", 0.48, 0.3),
           ("E4", 0.80, 0.14), ("G4", 0.96, 0.14), ("C5", 1.12, 0.7)]
    for name, at, length in seq:
        place(out, brass(note(name), length), at)
        place(out, gain(brass(note(name) / 2, length), 0.5), at)
    place(out, gain(exp_decay(lowpass(noise(0.6, rng), 5000), 6), 0.25), 1.12)  # cymbal
    return normalise(out, 0.75)


def make_tent(rng):
    thump = exp_decay(tone(80, 0.3, "sine", freq_end=45), 12)
    cloth = exp_decay(lowpass(noise(0.15, rng), 700), 25)
    return normalise(mix(thump, gain(cloth, 0.5)), 0.8)


def make_solid(rng):
    # A voiced buzz shaped by two resonances, like a short "hup!".
    n = int(0.22 * RATE)
    buzz = tone(150, 0.22, "saw", freq_end=120)
    f1 = lowpass(buzz, 700)
    f2 = lowpass(buzz, 1300)
    voice = [a * 0.8 + (b - a) * 0.6 for a, b in zip(f1, f2)]
    breath = gain(lowpass(noise(0.05, rng), 2500), 0.3)
    out = place(envelope(voice[:n], 0.015, 0.08, 0.7, 0.05), breath, 0.0)
    return normalise(out, 0.7)


EFFECTS = {
    "tag": make_tag,
    "tagto": make_tagto,
    "charge": make_charge,
    "alarm": make_alarm,
    "hurt": make_hurt,
    "lose": make_lose,
    "flag": make_flag,
    "win": make_win,
    "wingame": make_wingame,
    "tent": make_tent,
    "solid": make_solid,
}


# ----- the music -------------------------------------------------------------

def pluck(freq, seconds, shape="triangle", decay=6.0):
    return exp_decay(envelope(tone(freq, seconds, shape), 0.005, 0.03), decay)


def loop_of(beats, bpm, voices):
    """Notes placed on a beat grid. voices: list of (notes, shape, level, decay),
    notes a list of (beat, length in beats, name or None)."""
    beat = 60.0 / bpm
    total = int(beats * beat * RATE)
    out = [0.0] * total
    for notes, shape, level, decay in voices:
        for at, length, name in notes:
            if name is None:
                continue
            part = gain(pluck(note(name), length * beat, shape, decay), level)
            start = int(at * beat * RATE)
            for i, s in enumerate(part):
                out[(start + i) % total] += s  # wraps into the start: a seamless loop
    return out


def make_march(rng):
    bass = [(b, 0.9, n) for b, n in enumerate(["C2", "G2", "C2", "G2", "F2", "C3", "F2", "C3",
                                                 "G2", "D3", "G2", "D3", "C2", "G2", "C2", "G2"])]
    melody = [(0, 1, "E4"), (1, 0.5, "G4"), (1.5, 0.5, "E4"), (2, 1, "C4"), (3, 1, "G4"),
              (4, 1, "A4"), (5, 0.5, "C5"), (5.5, 0.5, "A4"), (6, 2, "F4"),
              (8, 1, "D4"), (9, 0.5, "G4"), (9.5, 0.5, "B4"), (10, 1, "D5"), (11, 1, "B4"),
              (12, 1, "C5"), (13, 1, "G4"), (14, 2, "E4")]
    drum = [(b + 0.5, 0.1, "C6") for b in range(16)]
    out = loop_of(16, 160, [(bass, "triangle", 0.7, 4.0), (melody, "square", 0.18, 5.0),
                            (drum, "sine", 0.05, 40.0)])
    return normalise(lowpass(out, 3000), 0.35)


def make_patrol(rng):
    bass = [(2 * k, 1.8, n) for k, n in enumerate(["A2", "A2", "F2", "F2", "D2", "D2", "E2", "E2"])]
    pulse = [(b, 0.4, n) for b, n in enumerate(["A3", "C4", "E4", "C4"] * 2 + ["D4", "F4", "A4", "F4"]
                                                + ["E4", "G#4", "B4", "G#4"])]
    out = loop_of(16, 160, [(bass, "sine", 0.8, 2.0), (pulse, "triangle", 0.35, 7.0)])
    return normalise(lowpass(out, 2500), 0.3)


MUSIC = {"music_march": make_march, "music_patrol": make_patrol}


# ----- output ----------------------------------------------------------------

def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def soften_edges(samples, fade_in=0.002, fade_out=0.006):
    """Short fades so an effect never starts or stops with a click."""
    return envelope(samples, fade_in, fade_out)


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = argv[1] if len(argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in list(EFFECTS.items()) + list(MUSIC.items()):
        samples = make(random.Random(name))  # each sound its own fixed noise
        if name in EFFECTS:
            samples = soften_edges(samples)
        path = os.path.join(out_dir, name + ".wav")
        write_wav(path, samples)
        print(f"{path}: {len(samples) / RATE:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
