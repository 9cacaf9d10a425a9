#!/usr/bin/env python3
"""Writes the damaged ISO 2709 files of tests/data/marc from camel.usmarc (10 records), each
damage at a record of its own, so that the records around it are whole:

damaged-lengths.mrc  record 2 declares 50 bytes too few, record 3 100 too many, record 9 a length
                     that is no number ("abcde");
damaged-junk.mrc     a line of text with digits in it after record 5, a leader without fields
                     before record 7, five stray digits before record 9;
damaged-cut.mrc      record 7 cut off in the middle (record 8 follows at once), the file cut off
                     in the middle of record 10;
damaged-base.mrc     record 4's base address 99999, record 6's directory naming a tag "24X".

Usage: make_damaged.py CAMEL_USMARC OUTPUT_FOLDER"""

import os
import sys


def records(data):
    out = []
    at = 0
    while at < len(data):
        length = int(data[at:at + 5])
        out.append(data[at:at + length])
        at += length
    return out


def main(argv):
    camel = open(argv[1], "rb").read()
    folder = argv[2]
    r = records(camel)
    assert len(r) == 10

    lengths = list(r)
    lengths[1] = b"%05d" % (len(lengths[1]) - 50) + lengths[1][5:]
    lengths[2] = b"%05d" % (len(lengths[2]) + 100) + lengths[2][5:]
    lengths[8] = b"abcde" + lengths[8][5:]

    junk = list(r)
    junk[4] = junk[4] + b"GARBAGE LINE 12345 junk 0123456789\n"
    junk[6] = b"00026nam  2200025   4500\x1e\x1d" + junk[6]
    junk[8] = b"00603" + junk[8]

    cut = list(r)
    cut[6] = cut[6][:len(cut[6]) // 2]
    cut[9] = cut[9][:len(cut[9]) // 2]

    base = list(r)
    base[3] = base[3][:12] + b"99999" + base[3][17:]
    entry = 24 + 12 * 2
    base[5] = base[5][:entry] + b"24X" + base[5][entry + 3:]

    for name, parts in (("damaged-lengths.mrc", lengths), ("damaged-junk.mrc", junk),
                        ("damaged-cut.mrc", cut), ("damaged-base.mrc", base)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(b"".join(parts))


if __name__ == "__main__":
    main(sys.argv)
