#!/usr/bin/env python3
"""Draws the client's built-in images and writes them as PNG files to data/.

The images are the game logo, the scroll-lock indicator of the status bar
(21 x 21) and the five status icons (17 x 17): not wielding anything, asleep,
and the spells 'burning hands', 'shocking grasp' and 'sickening touch'.
Everything is drawn here from simple shapes, so the output is reproducible.
Uses only the standard library (zlib writes the PNG data).

It also draws the desktop icon at the sizes the icon theme installs, into
data/icons/ (not compiled in).

Run from the project root: python3 tools/make_builtin_images.py
"""

import math
import os
import struct
import sys
import zlib


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(fill) for _ in range(width * height)]

    def put(self, x, y, color):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.width and 0 <= y < self.height:
            self.blend(x, y, color)

    def blend(self, x, y, color):
        r, g, b, a = color
        dst = self.pixels[y * self.width + x]
        if a >= 255 or dst[3] == 0:
            dst[:] = [r, g, b, a]
            return
        alpha = a / 255.0
        out_a = alpha + dst[3] / 255.0 * (1 - alpha)
        for i, c in enumerate((r, g, b)):
            dst[i] = int((c * alpha + dst[i] * dst[3] / 255.0 * (1 - alpha)) / out_a)
        dst[3] = int(out_a * 255)

    def rect(self, x0, y0, x1, y1, color):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, color)

    def disc(self, cx, cy, radius, color, soft=True):
        for y in range(self.height):
            for x in range(self.width):
                d = math.hypot(x - cx, y - cy)
                if d <= radius - 0.5:
                    self.put(x, y, color)
                elif soft and d <= radius + 0.5:
                    edge = radius + 0.5 - d
                    self.put(x, y, color[:3] + (int(color[3] * edge),))

    def line(self, x0, y0, x1, y1, color, width=1.0):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 3) + 1
        for i in range(steps + 1):
            t = i / steps
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t
            half = width / 2.0
            for yy in range(int(y - half), int(y + half) + 1):
                for xx in range(int(x - half), int(x + half) + 1):
                    if 0 <= xx < self.width and 0 <= yy < self.height:
                        pixel = self.pixels[yy * self.width + xx]
                        if pixel[:3] != list(color[:3]) or pixel[3] < color[3]:
                            self.blend(xx, yy, color)

    def outline(self, color):
        """A one-pixel dark rim around every opaque pixel, so icons read on any background."""
        opaque = [p[3] > 128 for p in self.pixels]
        for y in range(self.height):
            for x in range(self.width):
                if opaque[y * self.width + x]:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < self.width and 0 <= ny < self.height and opaque[ny * self.width + nx]:
                        self.pixels[y * self.width + x] = list(color)
                        break

    def shade(self, light=(-0.6, -0.8), ripple=0.04):
        """Lights the picture from the top left, so flat shapes look rounded."""
        for y in range(self.height):
            for x in range(self.width):
                pixel = self.pixels[y * self.width + x]
                if pixel[3] == 0:
                    continue
                dx = (x - self.width / 2) / self.width
                dy = (y - self.height / 2) / self.height
                factor = 1.0 - 0.9 * (dx * light[0] + dy * light[1]) + ripple * math.sin(x * 2.1 + y * 1.7)
                for i in range(3):
                    pixel[i] = max(0, min(255, int(pixel[i] * factor)))

    def png(self):
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)
            for x in range(self.width):
                raw.extend(bytes(self.pixels[y * self.width + x]))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# A 5 x 7 pixel font, just the letters of the game's name.
GLYPHS = {
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
}


def logo():
    c = Canvas(156, 58, (0, 0, 0, 255))
    # A night sky fading to deep blue, a moon and a mountain ridge.
    for y in range(c.height):
        for x in range(c.width):
            c.pixels[y * c.width + x] = [4, 6 + y // 3, 24 + y * 2, 255]
    c.disc(128, 14, 8, (235, 230, 190, 255))
    c.disc(132, 11, 7, (8, 12, 40, 255))
    ridge = [(0, 46), (22, 30), (38, 40), (60, 22), (82, 38), (104, 28), (126, 42), (155, 34)]
    for x in range(c.width):
        for (x0, y0), (x1, y1) in zip(ridge, ridge[1:]):
            if x0 <= x <= x1:
                top = y0 + (y1 - y0) * (x - x0) / (x1 - x0)
                for y in range(int(top), c.height):
                    shade = 40 + (y - int(top)) * 3
                    c.pixels[y * c.width + x] = [shade // 2, shade // 2 + 8, shade, 255]
    for sx, sy in ((10, 6), (30, 12), (52, 4), (70, 10), (95, 6), (112, 16), (148, 26), (6, 20)):
        c.put(sx, sy, (255, 255, 255, 255))
    # The name in gold, each letter 2 pixels per font dot.
    text = "VELLMOOR"
    x = (c.width - (len(text) * 12 - 2)) // 2
    for letter in text:
        for row, bits in enumerate(GLYPHS[letter]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    color = (255, 200 - row * 8, 60, 255)
                    c.rect(x + col * 2, 30 + row * 2, x + col * 2 + 1, 31 + row * 2, color)
        x += 12
    return c


def scroll_lock():
    c = Canvas(21, 21)
    c.rect(5, 10, 15, 18, (230, 180, 40, 255))
    c.line(7, 10, 7, 6, (200, 200, 210, 255), 2)
    c.line(13, 10, 13, 6, (200, 200, 210, 255), 2)
    c.line(7, 5, 13, 5, (200, 200, 210, 255), 2)
    c.rect(10, 13, 10, 15, (60, 40, 0, 255))
    c.shade(ripple=0.0)
    return c


def not_wielding():
    c = Canvas(17, 17)
    c.line(4, 13, 13, 4, (210, 210, 220, 255), 2)
    c.line(3, 10, 7, 14, (150, 100, 50, 255), 2)
    c.disc(8.5, 8.5, 7, (220, 30, 30, 255), soft=False)
    c.disc(8.5, 8.5, 5.5, (0, 0, 0, 0), soft=False)
    for i in range(17):
        c.pixels[i * 17 + i] = [0, 0, 0, 0]
    c.line(3.5, 3.5, 13.5, 13.5, (220, 30, 30, 255), 1.5)
    c.line(4, 13, 13, 4, (210, 210, 220, 255), 1.5)
    c.shade()
    c.outline((40, 0, 0, 200))
    return c


def asleep():
    c = Canvas(17, 17)
    blue = (120, 170, 255, 255)
    for x0, y0, size in ((2, 9, 6), (8, 4, 5), (12, 0, 4)):
        c.line(x0, y0, x0 + size, y0, blue, 1)
        c.line(x0 + size, y0, x0, y0 + size, blue, 1)
        c.line(x0, y0 + size, x0 + size, y0 + size, blue, 1)
    c.shade()
    c.outline((0, 0, 40, 200))
    return c


def burning_hands():
    c = Canvas(17, 17)
    for y in range(17):
        for x in range(17):
            flame = math.sin(x * 1.3) * 2 + (16 - y) - abs(x - 8) * 1.4
            if flame > 3:
                heat = min(1.0, flame / 10)
                c.put(x, y, (255, int(80 + 170 * heat), int(40 * heat), int(140 + 115 * heat)))
    c.rect(4, 13, 12, 16, (210, 150, 110, 255))
    c.shade()
    c.outline((60, 0, 0, 220))
    return c


def shocking_grasp():
    c = Canvas(17, 17)
    bolt = [(10, 0), (5, 8), (9, 8), (6, 16), (13, 6), (9, 6), (12, 0)]
    for (x0, y0), (x1, y1) in zip(bolt, bolt[1:]):
        c.line(x0, y0, x1, y1, (255, 255, 120, 255), 1.5)
    c.disc(4, 4, 1.5, (160, 200, 255, 180))
    c.disc(13, 12, 1.5, (160, 200, 255, 180))
    c.shade()
    c.outline((30, 30, 90, 220))
    return c


def sickening_touch():
    c = Canvas(17, 17)
    c.disc(8.5, 7, 5.5, (90, 200, 60, 255))
    c.disc(6.5, 6, 1.5, (20, 40, 10, 255))
    c.disc(10.5, 6, 1.5, (20, 40, 10, 255))
    for x, y in ((4, 13), (8, 14), (12, 13), (6, 16), (10, 16)):
        c.disc(x, y, 1.2, (140, 230, 80, 200))
    c.shade()
    c.outline((10, 50, 0, 220))
    return c


def app_icon(size):
    """The desktop's icon for the client: the logo's night, moon and ridge
    in a square, with a gold "V", drawn for each size rather than scaled."""
    c = Canvas(size, size)
    unit = size / 48.0
    corner = 6 * unit
    for y in range(size):
        for x in range(size):
            # Rounded corners: outside the quarter circles stays transparent.
            dx = max(corner - x, x - (size - 1 - corner), 0)
            dy = max(corner - y, y - (size - 1 - corner), 0)
            if math.hypot(dx, dy) > corner:
                continue
            c.pixels[y * size + x] = [4, 6 + int(y / unit) // 3, 24 + int(y / unit) * 2, 255]
    c.disc(40.5 * unit, 9 * unit, 4.5 * unit, (235, 230, 190, 255))
    c.disc(42.5 * unit, 7.5 * unit, 4 * unit, (8, 12, 40, 255))
    ridge = [(0, 40), (12, 30), (22, 36), (34, 26), (47, 36)]
    for x in range(size):
        ux = x / unit
        for (x0, y0), (x1, y1) in zip(ridge, ridge[1:]):
            if x0 <= ux <= x1:
                top = (y0 + (y1 - y0) * (ux - x0) / (x1 - x0)) * unit
                for y in range(int(top), size):
                    if c.pixels[y * size + x][3] == 0:
                        continue
                    shade = 40 + int((y - top) / unit) * 3
                    c.pixels[y * size + x] = [shade // 2, shade // 2 + 8, shade, 255]
    # The "V" of the name, 4 units per font dot.
    bits = GLYPHS["V"]
    left = (48 - 5 * 4) / 2
    for row, line in enumerate(bits):
        for col, bit in enumerate(line):
            if bit == "1":
                x0 = int((left + col * 4) * unit)
                y0 = int((10 + row * 4) * unit)
                c.rect(x0, y0, int((left + col * 4 + 4) * unit) - 1, int((10 + row * 4 + 4) * unit) - 1,
                       (255, 200 - row * 12, 60, 255))
    return c


# Sizes of the desktop icon, installed into the icon theme.
ICON_SIZES = (48, 128, 256)

IMAGES = {
    "logo": logo,
    "scroll_lock": scroll_lock,
    "status_icon_1": not_wielding,
    "status_icon_2": asleep,
    "status_icon_3": burning_hands,
    "status_icon_4": shocking_grasp,
    "status_icon_5": sickening_touch,
}


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "data"
    os.makedirs(out_dir, exist_ok=True)
    for name, draw in IMAGES.items():
        data = draw().png()
        with open(os.path.join(out_dir, name + ".png"), "wb") as f:
            f.write(data)
        print(f"{name}.png: {len(data)} bytes")
    icon_dir = os.path.join(out_dir, "icons")
    os.makedirs(icon_dir, exist_ok=True)
    for size in ICON_SIZES:
        data = app_icon(size).png()
        name = f"vellmoor-{size}.png"
        with open(os.path.join(icon_dir, name), "wb") as f:
            f.write(data)
        print(f"icons/{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
