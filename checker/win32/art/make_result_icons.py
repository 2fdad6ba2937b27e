#!/usr/bin/env python3
"""Draws the verifier window's result icons, one a result, each a disc of its own colour.

Usage: make_result_icons.py OUTPUT_FOLDER. Writes valid.ico (green, a check), untrusted.ico (amber,
a check), changed.ico (red, a cross), appended.ico (red, a plus: data added after the signature)
and unsigned.ico (grey, a bar). Drawn from simple shapes here, so the artwork belongs to the project.
"""
import struct
import sys
from pathlib import Path

WHITE = (255, 255, 255)
COLOURS = {
    "valid": (32, 150, 64),
    "untrusted": (232, 168, 24),
    "changed": (192, 32, 32),
    "appended": (192, 32, 32),
    "unsigned": (136, 136, 136),
}


def mark(kind, u, v):
    """True where the white mark lies, at (u, v) in 0..1 of the icon."""
    w = 0.075
    if kind in ("valid", "untrusted"):
        return (abs(v - (0.55 + (u - 0.28))) < w and 0.25 <= u <= 0.45) or \
               (abs(v - (0.75 - (u - 0.45) * 1.2)) < w and 0.42 <= u <= 0.75)
    if kind == "changed":
        inside = 0.28 <= u <= 0.72 and 0.28 <= v <= 0.72
        return inside and (abs(u - v) < w or abs(u + v - 1) < w)
    if kind == "appended":
        return (abs(u - 0.5) < w and 0.25 <= v <= 0.75) or (abs(v - 0.5) < w and 0.25 <= u <= 0.75)
    return abs(v - 0.5) < w and 0.25 <= u <= 0.75


def pixel(kind, x, y, size):
    c = (size - 1) / 2.0
    r = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
    if r > size / 2.0:
        return None
    return WHITE if mark(kind, x / size, y / size) else COLOURS[kind]


def image(kind, size):
    """One 32-bit BGRA DIB with its AND mask, bottom row first."""
    rows, mask_rows = [], []
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row = bytearray()
        bits = bytearray(mask_stride)
        for x in range(size):
            p = pixel(kind, x, y, size)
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


def write_icon(path, kind, sizes=(16, 32, 48)):
    images = [image(kind, s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    path.write_bytes(out + b"".join(images))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for kind in COLOURS:
        write_icon(out / (kind + ".ico"), kind)


if __name__ == "__main__":
    main()
