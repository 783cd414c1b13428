#!/usr/bin/env python3
"""Draws the 16x16 format icons of the sample folder (examples/Formats/*.bmp).

Standard library only. Each icon is drawn on silver (192, 192, 192), the colour the program's
image list treats as transparent, and written as an uncompressed 24-bit Windows bitmap.

    python3 tools/make_format_icons.py [output folder]
"""

import os
import struct
import sys

SIZE = 16
SILVER = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
DARK = (64, 64, 64)


class Icon:
    def __init__(self):
        self.pixels = [[SILVER] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, colour)
            self.dot(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, colour)
            self.dot(x1, y, colour)

    def disc(self, cx, cy, radius, colour):
        for y in range(SIZE):
            for x in range(SIZE):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2:
                    self.dot(x, y, colour)

    def text(self, x, y, word, colour):
        """Writes capitals and digits in a 3x5 pixel font."""
        for letter in word:
            for row, bits in enumerate(FONT[letter]):
                for column in range(3):
                    if bits & (4 >> column):
                        self.dot(x + column, y + row, colour)
            x += 4

    def bmp(self):
        row_bytes = SIZE * 3  # 48: already a multiple of four, no padding
        image_size = row_bytes * SIZE
        header = struct.pack("<2sIHHI", b"BM", 14 + 40 + image_size, 0, 0, 14 + 40)
        info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, image_size, 2835, 2835, 0, 0)
        rows = []
        for y in reversed(range(SIZE)):  # bitmaps are stored bottom row first
            rows.append(b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in self.pixels[y]))
        return header + info + b"".join(rows)


FONT = {
    "A": (0b010, 0b101, 0b111, 0b101, 0b101),
    "C": (0b011, 0b100, 0b100, 0b100, 0b011),
    "D": (0b110, 0b101, 0b101, 0b101, 0b110),
    "F": (0b111, 0b100, 0b110, 0b100, 0b100),
    "H": (0b101, 0b101, 0b111, 0b101, 0b101),
    "L": (0b100, 0b100, 0b100, 0b100, 0b111),
    "M": (0b101, 0b111, 0b111, 0b101, 0b101),
    "N": (0b101, 0b111, 0b111, 0b111, 0b101),
    "P": (0b110, 0b101, 0b110, 0b100, 0b100),
    "S": (0b011, 0b100, 0b010, 0b001, 0b110),
    "V": (0b101, 0b101, 0b101, 0b101, 0b010),
    "3": (0b110, 0b001, 0b010, 0b001, 0b110),
}


def page(icon, band):
    """A sheet of paper with a folded top right corner and a coloured band along its foot."""
    left, right, fold = 1, 14, 4
    icon.rect(left, 0, right, 15, WHITE)
    icon.frame(left, 0, right, 15, DARK)
    for y in range(fold):
        for x in range(right - fold + 1 + y, right + 1):
            icon.dot(x, y, SILVER)  # cut off above the fold line
        icon.dot(right - fold + 1 + y, y, DARK)  # the fold line
    icon.rect(right - fold + 1, 0, right - fold + 1, fold - 1, DARK)  # back of the flap
    icon.rect(right - fold + 1, fold - 1, right, fold - 1, DARK)
    icon.rect(left + 1, 9, right - 1, 14, band)


def waveform(icon, colour, heights):
    """Bars of a sound wave standing on the middle line of the page."""
    for i, height in enumerate(heights):
        x = 3 + 2 * i
        icon.rect(x, 5 - height, x, 5 + height, colour)


def draw_flac():
    icon = Icon()
    page(icon, (0, 128, 0))
    waveform(icon, (0, 128, 0), [1, 2, 3, 2, 1])
    icon.text(4, 10, "FL", WHITE)
    return icon


def draw_shn():
    icon = Icon()
    page(icon, (0, 0, 160))
    waveform(icon, (0, 0, 160), [2, 3, 1, 3, 2])
    icon.text(2, 10, "SHN", WHITE)
    return icon


def draw_mp3():
    icon = Icon()
    page(icon, (208, 96, 0))
    # A quaver: head, stem and flag.
    icon.rect(4, 6, 6, 7, BLACK)
    icon.dot(3, 7, BLACK)
    icon.rect(6, 1, 6, 6, BLACK)
    icon.dot(7, 2, BLACK)
    icon.rect(8, 3, 8, 4, BLACK)
    icon.text(2, 10, "MP3", WHITE)
    return icon


def draw_disc(ring, label, inner):
    icon = Icon()
    icon.disc(8, 8, 7.6, DARK)
    icon.disc(8, 8, 6.8, ring)
    # A coloured sheen across the lower left of the disc.
    for (x, y) in [(3, 9), (4, 10), (5, 11), (3, 10), (4, 11), (6, 12)]:
        icon.dot(x, y, label)
    icon.disc(8, 8, 3.0, inner)
    icon.disc(8, 8, 1.5, SILVER)
    icon.dot(5, 4, WHITE)
    icon.dot(4, 5, WHITE)
    return icon


def draw_cd():
    return draw_disc((224, 224, 232), (96, 160, 255), (160, 160, 176))


def draw_dvd():
    return draw_disc((232, 208, 120), (208, 96, 208), (176, 152, 96))


def draw_tape():
    icon = Icon()
    shell = (40, 40, 48)
    icon.rect(0, 2, 15, 13, shell)
    icon.frame(0, 2, 15, 13, BLACK)
    icon.rect(2, 3, 13, 6, (240, 232, 200))  # the label
    icon.rect(3, 4, 12, 4, (200, 48, 48))
    icon.rect(3, 8, 12, 10, (96, 72, 48))  # the window with the tape
    for cx in (5, 10):  # the two reels
        icon.rect(cx - 1, 8, cx + 1, 10, WHITE)
        icon.dot(cx, 9, BLACK)
    icon.rect(4, 12, 11, 13, GREY)  # the head opening at the bottom edge
    icon.dot(5, 12, BLACK)
    icon.dot(10, 12, BLACK)
    return icon


ICONS = {
    "FLAC": draw_flac,
    "SHN": draw_shn,
    "MP3": draw_mp3,
    "CD": draw_cd,
    "Tape": draw_tape,
    "DVD": draw_dvd,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "examples", "Formats")
    os.makedirs(folder, exist_ok=True)
    for name, draw in ICONS.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as out:
            out.write(draw().bmp())


if __name__ == "__main__":
    main()
