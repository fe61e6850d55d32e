#!/usr/bin/env python3
"""Makes the pictures of the sample remote configuration (content/config/pictures/): the
cross-promotion picture shown over the menu and the more-games tiles of the level-complete
strip. Drawn from shapes and a small block font, written as PNG with zlib only.

Deterministic: the same script writes the same files. Run from anywhere:
    python3 tools/make_promo_pictures.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "config", "pictures")

# A 5 x 7 block font: each glyph is seven rows of five bits, the top row first.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    " ": ["00000"] * 7,
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
}


class Picture:
    def __init__(self, w, h, color):
        self.w, self.h = w, h
        self.px = [list(color) for _ in range(w * h)]

    def blend(self, x, y, color, alpha=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            p = self.px[y * self.w + x]
            for i in range(3):
                p[i] = int(p[i] + (color[i] - p[i]) * alpha)

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = [int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)]
            for x in range(self.w):
                self.px[y * self.w + x] = c + [255]

    def disc(self, cx, cy, r, color, alpha=1.0):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    self.blend(x, y, color, alpha * min(1.0, r - d + 0.5))

    def ring(self, cx, cy, r, width, color):
        for y in range(int(cy - r - width), int(cy + r + width) + 1):
            for x in range(int(cx - r - width), int(cx + r + width) + 1):
                d = abs(math.hypot(x - cx, y - cy) - r)
                if d <= width / 2:
                    self.blend(x, y, color, min(1.0, width / 2 - d + 0.5))

    def rect(self, x0, y0, x1, y1, color, alpha=1.0):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, color, alpha)

    def ridge(self, base, amplitude, seed, color):
        """A mountain line: filled below a sum of sines."""
        for x in range(self.w):
            t = x / self.w
            top = base - amplitude * (0.6 * math.sin(t * 7 + seed) + 0.3 * math.sin(t * 17 + seed * 2) +
                                      0.1 * math.sin(t * 41 + seed * 3))
            for y in range(max(0, int(top)), self.h):
                self.blend(x, y, color)

    def text(self, s, x, y, scale, color, shadow=None):
        for dx, dy, c in ([(scale // 2 + 1, scale // 2 + 1, shadow)] if shadow else []) + [(0, 0, color)]:
            cx = x + dx
            for ch in s:
                glyph = FONT[ch]
                for row, bits in enumerate(glyph):
                    for col, bit in enumerate(bits):
                        if bit == "1":
                            self.rect(cx + col * scale, y + dy + row * scale, cx + (col + 1) * scale,
                                      y + dy + (row + 1) * scale, c)
                cx += 6 * scale

    def text_width(self, s, scale):
        return len(s) * 6 * scale - scale

    def png(self, path):
        raw = b"".join(b"\x00" + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                    chunk(b"IEND", b""))


def centred(pic, s, y, scale, color, shadow=(0, 0, 0)):
    pic.text(s, (pic.w - pic.text_width(s, scale)) // 2, y, scale, color, shadow)


def menu_promo():
    p = Picture(900, 506, (0, 0, 0, 255))
    p.gradient((18, 24, 52), (120, 70, 60))
    p.disc(790, 250, 50, (240, 230, 200))
    p.ridge(330, 60, 1.0, (40, 40, 60))
    p.ridge(400, 40, 2.5, (22, 24, 34))
    p.ring(160, 330, 80, 6, (230, 60, 40))
    p.rect(156, 230, 164, 430, (230, 60, 40))
    p.rect(60, 326, 260, 334, (230, 60, 40))
    p.rect(0, 0, 900, 10, (255, 200, 60))
    p.rect(0, 496, 900, 506, (255, 200, 60))
    centred(p, "KORVANTIX 2", 60, 9, (255, 215, 80))
    centred(p, "NIGHT OPS", 150, 6, (255, 255, 255))
    p.rect(300, 400, 600, 470, (255, 200, 60))
    centred(p, "PLAY NOW", 414, 6, (30, 30, 30), None)
    return p


def tile(title, top, bottom, accent, seed):
    p = Picture(200, 110, (0, 0, 0, 255))
    p.gradient(top, bottom)
    p.ridge(90, 14, seed, tuple(int(c * 0.4) for c in bottom))
    p.disc(160, 30, 14, accent)
    centred(p, title, 40, 3, (255, 255, 255))
    p.rect(0, 0, 200, 4, accent)
    return p


def main():
    os.makedirs(OUT, exist_ok=True)
    menu_promo().png(os.path.join(OUT, "menu_promo.png"))
    tiles = [("SKY RAID", (40, 90, 160), (150, 200, 230), (255, 220, 90), 0.5),
             ("TANK ZONE", (70, 80, 40), (160, 150, 90), (230, 90, 40), 1.5),
             ("DRIFT KING", (90, 30, 60), (220, 120, 90), (255, 255, 255), 2.5),
             ("ZOMBIE WAR", (20, 50, 30), (90, 140, 80), (200, 40, 40), 3.5)]
    for i, (title, top, bottom, accent, seed) in enumerate(tiles, 1):
        tile(title, top, bottom, accent, seed).png(os.path.join(OUT, "more_games_%d.png" % i))


if __name__ == "__main__":
    main()
