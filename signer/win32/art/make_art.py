#!/usr/bin/env python3
"""Draws the windowed signer's program icon and the certificate viewer's frame pictures.

Usage: make_art.py OUTPUT_FOLDER. Writes vanemark.ico, frame_edge.bmp and frame_corner.bmp.
Everything is drawn from simple shapes here, so the artwork belongs to the project.
"""
import struct
import sys
from pathlib import Path

NAVY = (32, 48, 112)
GOLD = (224, 176, 48)
CREAM = (248, 240, 216)
WHITE = (255, 255, 255)
RED = (176, 32, 32)


def icon_pixel(x, y, size):
    """A seal: a navy disc with a gold ring and a white check stroke (a signed mark)."""
    c = (size - 1) / 2.0
    dx, dy = x - c, y - c
    r = (dx * dx + dy * dy) ** 0.5
    outer = size / 2.0
    if r > outer:
        return None
    if r > outer - max(2, size / 10):
        return GOLD
    u, v = x / size, y / size
    # The check: a short stroke down to the right, then a long one up to the right.
    if abs(v - (0.55 + (u - 0.28))) < 0.07 and 0.25 <= u <= 0.45:
        return WHITE
    if abs(v - (0.75 - (u - 0.45) * 1.2)) < 0.07 and 0.42 <= u <= 0.75:
        return WHITE
    return NAVY


def icon_image(size):
    """One 32-bit BGRA DIB with its AND mask, bottom row first."""
    rows, mask_rows = [], []
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row = bytearray()
        bits = bytearray(mask_stride)
        for x in range(size):
            p = icon_pixel(x, y, size)
            if p is None:
                row += bytes((0, 0, 0, 0))
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                row += bytes((p[2], p[1], p[0], 255))
        rows.append(bytes(row))
        mask_rows.append(bytes(bits))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         size * size * 4 + mask_stride * size, 0, 0, 0, 0)
    return header + b"".join(rows) + b"".join(mask_rows)


def write_icon(path, sizes=(16, 32, 48)):
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    path.write_bytes(out + b"".join(images))


def write_bmp(path, width, height, pixel):
    stride = (width * 3 + 3) // 4 * 4
    body = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        body += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    path.write_bytes(header + info + bytes(body))


def edge_pixel(x, y):
    """A 16x16 tile of the frame: a gold rope between two navy rules on cream."""
    if y in (1, 14):
        return NAVY
    if 4 <= y <= 11:
        phase = (x + y) % 8
        return GOLD if phase < 4 else CREAM
    return CREAM


def corner_pixel(x, y):
    """A 16x16 rosette for the corners."""
    dx, dy = x - 7.5, y - 7.5
    r = (dx * dx + dy * dy) ** 0.5
    if r < 2.5:
        return RED
    if r < 5:
        return GOLD
    if r < 7:
        return NAVY
    return CREAM


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    write_icon(out / "vanemark.ico")
    write_bmp(out / "frame_edge.bmp", 16, 16, edge_pixel)
    write_bmp(out / "frame_corner.bmp", 16, 16, corner_pixel)


if __name__ == "__main__":
    main()
