#!/usr/bin/env python3
"""Draws the game's icon: a road running into the distance and the 2048 car on it, written as a
PNG with the standard library alone. Usage: make_icon.py OUTPUT.png [SIZE] [--maskable]

A maskable icon (one that a phone's launcher crops to its own shape) fills the whole square with
the sky's colour and draws the tile inside the middle four fifths, where no launcher crops."""

import struct
import sys
import zlib

# 5 x 7 digits, a row a string.
DIGITS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "2": ["01110", "10001", "00001", "00110", "01000", "10000", "11111"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
}


def hex_colour(h, a=255):
    return (int(h[1:3], 16), int(h[3:5], 16), int(h[5:7], 16), a)


def rounded_box(x, y, cx, cy, hw, hh, r):
    """True inside a box centred on (cx, cy) with half sizes hw, hh and corner radius r."""
    dx = max(abs(x - cx) - (hw - r), 0.0)
    dy = max(abs(y - cy) - (hh - r), 0.0)
    return dx * dx + dy * dy <= r * r


def digit_lit(text, x, y, left, top, cell):
    col = int((x - left) // cell)
    row = int((y - top) // cell)
    if row < 0 or row >= 7 or col < 0:
        return False
    index, inner = divmod(col, 6)
    if index >= len(text) or inner == 5:
        return False
    return DIGITS[text[index]][row][inner] == "1"


def pixel(x, y, n):
    u, v = x / n, y / n
    # The tile, with the sky fading down into the road's horizon.
    if not rounded_box(u, v, 0.5, 0.5, 0.48, 0.48, 0.12):
        return (0, 0, 0, 0)
    colour = hex_colour("#141a26")
    if v > 0.3:
        # The road narrows towards the horizon at v = 0.3.
        t = (v - 0.3) / 0.7
        half = 0.06 + 0.40 * t
        if abs(u - 0.5) < half:
            colour = hex_colour("#3a3a40")
            edge = half - 0.02 * (0.3 + t)
            if abs(u - 0.5) > edge:
                colour = hex_colour("#f2f2f2")
            for lane in (-1 / 3, 1 / 3):
                lx = 0.5 + lane * half
                if abs(u - lx) < 0.006 + 0.01 * t and int((v - 0.3) * 28 / (0.4 + t)) % 2 == 0:
                    colour = hex_colour("#d8d8d8")
        else:
            colour = hex_colour("#4f8a3a")
    # The 2048 car seen from behind: body, cabin, lights and its number.
    if rounded_box(u, v, 0.5, 0.70, 0.25, 0.13, 0.05):
        colour = hex_colour("#222831")
        if abs(v - 0.655) < 0.012 and abs(u - 0.5) < 0.24:
            colour = hex_colour("#f5c542")
        for side in (-1, 1):
            if rounded_box(u, v, 0.5 + side * 0.2, 0.805, 0.035, 0.016, 0.008):
                colour = hex_colour("#e8553f")
    if rounded_box(u, v, 0.5, 0.545, 0.17, 0.055, 0.04):
        colour = hex_colour("#9fd3ff")
    for side in (-1, 1):
        if rounded_box(u, v, 0.5 + side * 0.2, 0.84, 0.045, 0.03, 0.01):
            colour = hex_colour("#1b1b1b")
    cell = 0.016
    width = (4 * 6 - 1) * cell
    if digit_lit("2048", u, v, 0.5 - width / 2, 0.677, cell):
        colour = hex_colour("#f5c542")
    # The title's badge above the road.
    if digit_lit("2048", u, v, 0.5 - (4 * 6 - 1) * 0.03 / 2, 0.07, 0.03):
        colour = hex_colour("#7cff6b")
    return colour


def maskable_pixel(x, y, n):
    inset = 0.1 * n
    c = pixel((x - inset) / 0.8, (y - inset) / 0.8, n)
    return c if c[3] > 0 else hex_colour("#141a26")


def png(n, draw=pixel):
    rows = []
    for y in range(n):
        row = bytearray([0])
        for x in range(n):
            # Four samples a pixel smooth the edges.
            acc = [0, 0, 0, 0]
            for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
                c = draw(x + sx, y + sy, n)
                for i in range(4):
                    acc[i] += c[i]
            row += bytes(a // 4 for a in acc)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    args = [a for a in sys.argv[1:] if a != "--maskable"]
    out = args[0]
    n = int(args[1]) if len(args) > 1 else 256
    with open(out, "wb") as f:
        f.write(png(n, maskable_pixel if "--maskable" in sys.argv else pixel))


if __name__ == "__main__":
    main()
