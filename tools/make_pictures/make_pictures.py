#!/usr/bin/env python3
"""Writes the pictures of the notice panels and the test ad overlay as PNG files.

    python3 tools/make_pictures/make_pictures.py [ASSETS_DIR]   (default: assets)

Everything is drawn from shapes (standard library only: zlib for the PNG
stream), so the files can be made again at any time and come out the same to
the byte: no clock, no randomness, no file metadata.

Notice panels (sprites/notices/), one look per store build and one for a build
without a store:
  panel_<store>.png   384 x 512  the panel: a rounded card with a coloured
                                 header band (the title is a label on top) and
                                 a thin rim; Huawei's card is dark (white text)
  close_<store>.png    44 x 44   the close button: a round badge in the store's
                                 colour with a white cross (shown at least
                                 41 x 41 screen pixels on a 1080-wide phone)
Test adverts (sprites/testads/):
  ad_1.png .. ad_4.png 600 x 400 sample advert pictures: bold, flat scenes that
                                 still read when stretched into a banner
  video_frame.png      64 x 64   the dark backdrop of the video imitation
"""

import math
import os
import struct
import sys
import zlib

# ----- canvas ------------------------------------------------------------------


class Picture:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, rgba, cover):
        """Paints `rgba` over pixel (x, y) with coverage 0..1 (straight alpha)."""
        if cover <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        p = self.px[y * self.w + x]
        a = rgba[3] / 255.0 * min(cover, 1.0)
        da = p[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i in range(3):
            p[i] = (rgba[i] * a + p[i] * da * (1 - a)) / oa
        p[3] = oa * 255.0

    def shape(self, coverage, colour, box=None):
        """Paints every pixel whose centre gets coverage(x, y) > 0 (colour may be a function)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                c = coverage(x + 0.5, y + 0.5)
                if c > 0:
                    self.blend(x, y, colour(x, y) if callable(colour) else colour, c)

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)  # no filter
            for x in range(self.w):
                raw.extend(max(0, min(255, int(round(v)))) for v in self.px[y * self.w + x])

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)  # 8-bit RGBA
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ----- shapes (signed distances: < 0 inside) -------------------------------------

def edge(d):
    """Coverage of a pixel whose centre is `d` pixels outside a shape's edge."""
    return max(0.0, min(1.0, 0.5 - d))


def rounded_rect(x0, y0, x1, y1, r):
    def cover(x, y):
        qx = max(x0 + r - x, 0, x - (x1 - r))
        qy = max(y0 + r - y, 0, y - (y1 - r))
        if qx > 0 and qy > 0:
            return edge(math.hypot(qx, qy) - r)
        return edge(max(x0 - x, x - x1, y0 - y, y - y1))
    return cover


def circle(cx, cy, r):
    return lambda x, y: edge(math.hypot(x - cx, y - cy) - r)


def ring(cx, cy, r, width):
    return lambda x, y: edge(abs(math.hypot(x - cx, y - cy) - r) - width / 2)


def segment(ax, ay, bx, by, width):
    def cover(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return edge(math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2)
    return cover


def polygon(points):
    """A convex or concave polygon, anti-aliased by the distance to its nearest edge."""
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                c = not c
        return c

    def dist(x, y):
        best = 1e9
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
            best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
        return best

    def cover(x, y):
        d = dist(x, y)
        return edge(-d if inside(x, y) else d)
    return cover


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, max(0.0, min(1.0, (y - y0) / max(1, y1 - y0))))


# ----- notice panels --------------------------------------------------------------

# store: (accent colour, card colour, rim colour)
STORES = {
    "oppo": ((27, 150, 96, 255), (250, 252, 250, 255), (200, 226, 212, 255)),
    "vivo": ((64, 96, 240, 255), (249, 250, 255, 255), (204, 212, 246, 255)),
    "xm": ((255, 105, 0, 255), (255, 252, 248, 255), (246, 214, 190, 255)),
    "hw": ((207, 10, 44, 255), (36, 38, 46, 255), (78, 80, 92, 255)),
    "none": ((70, 84, 110, 255), (248, 248, 246, 255), (210, 212, 216, 255)),
}
HEADER = 72  # pixels of the header band


def panel(accent, card, rim):
    w, h = 384, 512
    p = Picture(w, h)
    p.shape(rounded_rect(6, 10, w - 6, h - 2, 26), (0, 0, 0, 60))  # soft shadow below
    p.shape(rounded_rect(3, 3, w - 3, h - 5, 24), rim)
    p.shape(rounded_rect(5, 5, w - 5, h - 7, 22), card)
    top = mix(accent, (255, 255, 255, 255), 0.12)
    p.shape(lambda x, y: rounded_rect(5, 5, w - 5, h - 7, 22)(x, y) * (1.0 if y < HEADER else 0.0),
            vertical(top, accent, 5, HEADER))
    p.shape(lambda x, y: edge(abs(y - HEADER) - 1) if 24 < x < w - 24 else 0,
            mix(accent, (0, 0, 0, 255), 0.25))  # a fine line under the band
    return p


def close_button(accent):
    p = Picture(44, 44)
    p.shape(circle(22, 23, 20.5), (0, 0, 0, 70))
    p.shape(circle(22, 22, 20), mix(accent, (255, 255, 255, 255), 0.05))
    p.shape(ring(22, 22, 19, 2), (255, 255, 255, 200))
    p.shape(segment(15, 15, 29, 29, 4), (255, 255, 255, 255))
    p.shape(segment(29, 15, 15, 29, 4), (255, 255, 255, 255))
    return p


# ----- sample adverts ----------------------------------------------------------------

def ad_tanks():
    """A green hill with a tank under a big sun: 'tank battle'."""
    w, h = 600, 400
    p = Picture(w, h)
    p.shape(lambda x, y: 1, vertical((60, 120, 220, 255), (170, 215, 250, 255), 0, h))
    p.shape(circle(460, 110, 70), (255, 214, 80, 255))
    p.shape(ring(460, 110, 92, 8), (255, 230, 140, 150))
    p.shape(lambda x, y: edge((290 - 40 * math.sin(x / 110.0)) - y), (70, 150, 70, 255))
    p.shape(lambda x, y: edge((330 - 25 * math.sin(x / 70.0 + 1)) - y), (50, 118, 56, 255))
    p.shape(rounded_rect(160, 220, 340, 270, 14), (70, 90, 60, 255))   # hull
    p.shape(rounded_rect(200, 190, 290, 228, 16), (86, 108, 72, 255))  # turret
    p.shape(segment(285, 205, 380, 190, 12), (60, 78, 52, 255))        # barrel
    for i in range(6):
        p.shape(circle(180 + i * 28, 272, 13), (40, 44, 40, 255))
    return p


def ad_coins():
    """Stacks of gold coins on purple: 'rewards'."""
    w, h = 600, 400
    p = Picture(w, h)
    p.shape(lambda x, y: 1, lambda x, y: mix((112, 50, 170, 255), (220, 80, 140, 255), (x + y) / (w + h)))
    for i in range(9):
        p.shape(ring(300, 200, 60 + i * 34, 10), (255, 255, 255, 18))
    for sx, base, n in ((150, 330, 4), (300, 330, 7), (450, 330, 5)):
        for k in range(n):
            y = base - k * 22
            p.shape(lambda x, yy, y=y, sx=sx: edge(math.hypot((x - sx) / 70.0, (yy - y) / 20.0) * 20 - 20),
                    (196, 140, 20, 255))
            p.shape(lambda x, yy, y=y, sx=sx: edge(math.hypot((x - sx) / 70.0, (yy - y + 6) / 20.0) * 20 - 19),
                    (255, 205, 60, 255))
    p.shape(polygon([(300, 40), (314, 78), (354, 78), (322, 100), (334, 140), (300, 116),
                     (266, 140), (278, 100), (246, 78), (286, 78)]), (255, 240, 160, 255))
    return p


def ad_shield():
    """A shield with a chevron on deep blue: 'defend the base'."""
    w, h = 600, 400
    p = Picture(w, h)
    p.shape(lambda x, y: 1, vertical((18, 40, 90, 255), (30, 90, 150, 255), 0, h))
    for i in range(12):
        p.shape(segment(-50 + i * 60, 420, 100 + i * 60, -20, 18), (255, 255, 255, 14))
    shield = [(300, 50), (410, 90), (400, 230), (300, 350), (200, 230), (190, 90)]
    p.shape(polygon(shield), (220, 225, 235, 255))
    inner = [(300, 68), (392, 102), (384, 224), (300, 328), (216, 224), (208, 102)]
    p.shape(polygon(inner), (200, 40, 50, 255))
    p.shape(polygon([(240, 190), (300, 150), (360, 190), (360, 222), (300, 182), (240, 222)]),
            (255, 255, 255, 255))
    p.shape(polygon([(240, 250), (300, 210), (360, 250), (360, 282), (300, 242), (240, 282)]),
            (255, 255, 255, 255))
    return p


def ad_flags():
    """Three flags on a sunset ridge: 'capture every flag'."""
    w, h = 600, 400
    p = Picture(w, h)
    p.shape(lambda x, y: 1, vertical((250, 120, 60, 255), (255, 210, 120, 255), 0, h))
    p.shape(circle(300, 300, 120), (255, 236, 170, 255))
    p.shape(lambda x, y: edge((310 + 30 * math.cos(x / 90.0)) - y), (120, 60, 70, 255))
    for fx, fy, c in ((140, 180, (30, 160, 90, 255)), (300, 130, (220, 40, 50, 255)),
                      (460, 190, (40, 90, 210, 255))):
        p.shape(segment(fx, fy, fx, fy + 150, 7), (70, 40, 40, 255))
        p.shape(polygon([(fx + 3, fy), (fx + 90, fy + 22), (fx + 3, fy + 48)]), c)
    return p


def video_frame():
    p = Picture(64, 64)
    p.shape(lambda x, y: 1, vertical((16, 18, 24, 255), (6, 6, 10, 255), 0, 64))
    return p


# ----- output ------------------------------------------------------------------------

def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets"
    out = {}
    for store, (accent, card, rim) in STORES.items():
        out["sprites/notices/panel_%s.png" % store] = panel(accent, card, rim)
        out["sprites/notices/close_%s.png" % store] = close_button(accent)
    for i, make in enumerate((ad_tanks, ad_coins, ad_shield, ad_flags), start=1):
        out["sprites/testads/ad_%d.png" % i] = make()
    out["sprites/testads/video_frame.png"] = video_frame()
    for rel, picture in sorted(out.items()):
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(picture.png())
        print(path)


if __name__ == "__main__":
    main()
