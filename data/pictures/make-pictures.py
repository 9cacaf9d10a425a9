#!/usr/bin/env python3
"""Draws the small pictures the browser needs in its picture folder: the glyphs of its seven
buttons, the check mark of the local collection and the marks of the links window's tree (a full
disc for a record in the local collection, a ring for one that is not), and the cross of a form's
delete buttons (the entries of a dynamic part). Run it to make them anew; the BMP files beside
it are its output."""

import struct
from pathlib import Path

SIZE = 13
INK = (0x80, 0x00, 0x00)     # navy, as blue, green, red
TICK = (0x00, 0x80, 0x00)    # green
PAPER = (0xC0, 0xC0, 0xC0)   # the button face; white for the check mark


def triangle(rows, top, up=True):
    """A filled triangle of `rows` rows starting at row `top`, pointing up or down."""
    points = set()
    for i in range(rows):
        width = i if up else rows - 1 - i
        for x in range(6 - width, 7 + width):
            points.add((x, top + i))
    return points


def bar(y):
    return {(x, y) for x in range(1, 12)}


def flip(points):
    return {(x, SIZE - 1 - y) for x, y in points}


def glyphs():
    up = triangle(5, 4)
    totop = bar(2) | triangle(5, 4)
    pgup = triangle(4, 1) | triangle(4, 6)
    toselect = {(x, y) for x in range(SIZE) for y in range(SIZE) if abs(x - 6) + abs(y - 6) <= 4}
    return {
        "toselect.bmp": toselect,
        "totop.bmp": totop,
        "pgup.bmp": pgup,
        "up.bmp": up,
        "toend.bmp": flip(totop),
        "pgdn.bmp": flip(pgup),
        "dn.bmp": flip(up),
    }


def tick():
    points = set()
    for x, y in [(2, 6), (3, 7), (4, 8), (5, 9), (6, 8), (7, 7), (8, 6), (9, 5), (10, 4), (11, 3)]:
        points |= {(x, y), (x, y + 1)}
    return points


def disc(inner):
    """The points of a disc of radius 5 around the middle, without those nearer than `inner`."""
    points = set()
    for x in range(SIZE):
        for y in range(SIZE):
            d = (x - 6) ** 2 + (y - 6) ** 2
            if inner ** 2 <= d <= 5.5 ** 2:
                points.add((x, y))
    return points


def cross():
    """Two strokes corner to corner, two points thick."""
    points = set()
    for i in range(2, 11):
        points |= {(i, i), (i + 1, i), (SIZE - 1 - i, i), (SIZE - 2 - i, i)}
    return points


def bmp(points, ink, paper):
    """A 24-bit uncompressed Windows bitmap, rows bottom-up, each padded to four bytes."""
    row_size = (SIZE * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(SIZE)):
        row = bytearray()
        for x in range(SIZE):
            row += bytes(ink if (x, y) in points else paper)
        pixels += row + bytes(row_size - len(row))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def main():
    here = Path(__file__).resolve().parent
    for name, points in glyphs().items():
        (here / name).write_bytes(bmp(points, INK, PAPER))
    (here / "kolekcja.bmp").write_bytes(bmp(tick(), TICK, (0xFF, 0xFF, 0xFF)))
    (here / "pow-kole.bmp").write_bytes(bmp(disc(0), TICK, (0xFF, 0xFF, 0xFF)))
    (here / "pow-pust.bmp").write_bytes(bmp(disc(4), INK, (0xFF, 0xFF, 0xFF)))
    (here / "usun.bmp").write_bytes(bmp(cross(), (0x00, 0x00, 0xC0), PAPER))


if __name__ == "__main__":
    main()
