#!/usr/bin/env python3
"""Draws the interface pictures of the game into assets/sprites/ as RGBA PNGs.

    python3 tools/make_sprites/make_sprites.py

Standard library only. Every shape is sampled 4 x 4 times per pixel, so the
edges are smooth. The output is the same on every run.

  coin_grey, coin_gold   the coin counters' icons: a coin with a rim and a star
  flag                   the flag counter's icon: a pole with a red banner
  pill                   a rounded bar, stretched behind captions and counters
"""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites")
SS = 4  # samples per pixel along each axis


def png(path, w, h, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(w, h, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1 for a point in pixel units (y down),
    or None for transparent. Colours are averaged premultiplied."""
    out = bytearray(w * h * 4)
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shade(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c is None:
                        continue
                    r, g, b, a = c
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            i = (py * w + px) * 4
            if a > 0:
                out[i:i + 4] = bytes(round(min(1, v / acc[3]) * 255) for v in acc[:3]) + bytes([round(a * 255)])
    return out


def star(x, y, cx, cy, r_out, r_in):
    """Whether (x, y) lies inside a five-pointed star."""
    dx, dy = x - cx, cy - y
    d = math.hypot(dx, dy)
    if d > r_out:
        return False
    ang = (math.atan2(dx, dy)) % (2 * math.pi / 5)
    half = math.pi / 5
    # The edge runs straight from an inner corner to an outer point.
    a0, a1 = half, 0.0
    p_in = (r_in * math.sin(a0), r_in * math.cos(a0))
    p_out = (r_out * math.sin(a1), r_out * math.cos(a1))
    phi = abs(ang - half)
    # Radius of the edge at angle (half - phi) from the point.
    ex, ey = p_out[0] - p_in[0], p_out[1] - p_in[1]
    dirx, diry = math.sin(half - phi), math.cos(half - phi)
    # Solve p_in + s * e = k * dir for k.
    den = ex * diry - ey * dirx
    if abs(den) < 1e-9:
        return d <= r_in
    s = (dirx * p_in[1] - diry * p_in[0]) / den
    kx = p_in[0] + s * ex
    ky = p_in[1] + s * ey
    return d <= math.hypot(kx, ky)


def coin(face, rim, dark, light):
    size = 64
    c = size / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if d > 30:
            return None
        if d > 26:
            return (*rim, 1)
        # The face, lit from the upper left.
        k = 0.5 + 0.5 * ((c - x) + (c - y)) / 52
        col = tuple(dark[i] + (light[i] - dark[i]) * k for i in range(3))
        if star(x, y, c, c + 1, 15, 6.5):
            return (*rim, 1)
        if d > 23:
            return (*[v * 0.85 for v in face], 1)
        return (*col, 1)

    return size, size, render(size, size, shade)


def flag():
    w, h = 48, 56

    def shade(x, y):
        if 8 <= x <= 12 and 4 <= y <= 54:
            return (0.92, 0.92, 0.9, 1)
        if 4 <= y <= 54 and 6 <= x <= 14 and y >= 50:
            return (0.92, 0.92, 0.9, 1)
        # A banner that waves a little.
        if 12 < x <= 44:
            top = 6 + 3 * math.sin((x - 12) / 32 * math.pi)
            bottom = top + 24
            if top <= y <= bottom:
                k = 0.85 + 0.15 * math.sin((x - 12) / 32 * math.pi * 2)
                return (0.9 * k, 0.16 * k, 0.14 * k, 1)
        return None

    return w, h, render(w, h, shade)


def pill():
    w, h = 128, 32
    r = h / 2

    def shade(x, y):
        cx = min(max(x, r), w - r)
        if math.hypot(x - cx, y - r) > r - 0.5:
            return None
        return (1, 1, 1, 1)

    return w, h, render(w, h, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    sprites = {
        "coin_grey": coin((0.78, 0.8, 0.84), (0.55, 0.57, 0.62), (0.62, 0.64, 0.68), (0.93, 0.94, 0.96)),
        "coin_gold": coin((1.0, 0.8, 0.2), (0.8, 0.5, 0.05), (0.93, 0.62, 0.08), (1.0, 0.9, 0.45)),
        "flag": flag(),
        "pill": pill(),
    }
    for name, (w, h, px) in sprites.items():
        png(os.path.join(OUT, name + ".png"), w, h, px)


if __name__ == "__main__":
    main()
