#!/usr/bin/env python3
"""Writes COUNT data rows for the inventory list (tests/data/reports/inwentarz.txt): the rows file of
katalog-tool report, UTF-8, one row a line.

Usage: bench/report_rows.py OUTPUT COUNT [COVER]

Every row has an inventory number, a title (every fifth a long one that the list shortens with
"LIMIT"), remarks that the list wraps into two lines ("JUST"), a running total and a cover picture;
every third row an ISBN (an EAN bar code instead of the Interleaved 2 of 5 one). Every tenth title
holds a "&" (travelling as ESC "1") and every thirteenth a double quote, so the CSV export has both
to turn over; every 1,000th row ends a group ("*"), which starts a new page numbered 1.

With COVER, also a small PNG picture there: the cover every row names ("IMG &okladka"), to be put
beside the description, where the list looks its pictures up.
"""

import struct
import sys
import zlib

TITLES = [
    "Lalka",
    "Quo vadis",
    "Ogniem i mieczem",
    "Chłopi",
    "Pan Tadeusz, czyli ostatni zajazd na Litwie. Historia szlachecka z roku 1811 i 1812 we dwunastu "
    "księgach wierszem",
]
ESCAPED_AMPERSAND = "\x1b1"


def row(number):
    title = TITLES[(number - 1) % len(TITLES)]
    if number % 10 == 0:
        title = "Kot " + ESCAPED_AMPERSAND + " pies: " + title
    if number % 13 == 0:
        title = '"Żółć" i ' + title
    remarks = ("Egzemplarz przekazany z księgozbioru podręcznego czytelni głównej w roku %d; "
               "stan dobry, oprawa płócienna" % (2000 + number % 25))
    text = "&inw=%d&tytul=%s (egz. %d)&uwagi=%s&razem=%d" % (100000 + number, title, number, remarks, number)
    if number % 3 == 0:
        text += "&isbn=97883%07d" % (number % 10000000)
    text += "&okladka=okladka.png"
    return ("*" if number % 1000 == 0 else "") + text


def write_cover(path, width=30, height=12):
    """An RGB PNG of a grey frame around a red field."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    lines = b""
    for y in range(height):
        lines += b"\0"
        for x in range(width):
            edge = x in (0, width - 1) or y in (0, height - 1)
            lines += b"\x80\x80\x80" if edge else b"\xc0\x20\x20"
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(lines)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: report_rows.py OUTPUT COUNT [COVER]")
    output, count = sys.argv[1], int(sys.argv[2])
    if len(sys.argv) == 4:
        write_cover(sys.argv[3])
    with open(output, "w", encoding="utf-8", newline="\n") as out:
        for number in range(1, count + 1):
            out.write(row(number) + "\n")


if __name__ == "__main__":
    main()
