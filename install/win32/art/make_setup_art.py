#!/usr/bin/env python3
"""Draws the installer's wizard picture: a page with a seal on a navy field, fading to the bottom.

Usage: make_setup_art.py OUTPUT_FILE. Writes a 24-bit BMP drawn from simple shapes, so the picture
belongs to the project.
"""
import struct
import sys

WIDTH, HEIGHT = 150, 320
NAVY = (24, 40, 104)
DEEP = (8, 16, 48)
GOLD = (224, 176, 48)
PAPER = (248, 244, 232)
INK = (96, 104, 136)
WHITE = (255, 255, 255)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def pixel(x, y):
    colour = mix(NAVY, DEEP, y / HEIGHT)
    # The page, with a folded corner and lines of text.
    left, top, right, bottom = 30, 60, 120, 180
    if left <= x <= right and top <= y <= bottom and not (x - (right - 18)) > (y - top):
        colour = PAPER
        if (y - top) % 12 == 8 and left + 10 <= x <= right - 14 and y < bottom - 30:
            colour = INK
    # The seal at the page's lower right: a gold ring around a navy disc with a white check.
    cx, cy = 105, 175
    r = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
    if r <= 24:
        colour = GOLD if r > 19 else NAVY
        u, v = (x - cx + 24) / 48, (y - cy + 24) / 48
        if abs(v - (0.55 + (u - 0.28))) < 0.06 and 0.25 <= u <= 0.45:
            colour = WHITE
        if abs(v - (0.75 - (u - 0.45) * 1.2)) < 0.06 and 0.42 <= u <= 0.75:
            colour = WHITE
    # A gold rule under the picture's upper part.
    if 232 <= y <= 234 and 20 <= x <= WIDTH - 20:
        colour = GOLD
    return colour


def main():
    stride = (WIDTH * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(HEIGHT)):
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(sys.argv[1], "wb") as out:
        out.write(header + info + data)


if __name__ == "__main__":
    main()
