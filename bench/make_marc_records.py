#!/usr/bin/env python3
"""Writes an ISO 2709 file of COUNT records taken in turn from the records of the given files.

Usage: bench/make_marc_records.py OUTPUT COUNT FILE...

Every record is written with a control number of its own in 001 ("kb" and its number, added when
the record has none) and the ISBNs of its 020 fields made its own too (the first word of each
subfield a), so that a catalogue takes the records as different ones. Everything else is copied as
the source files have it, the leader's character set (position 9) included: give MARC-8 files and
UTF-8 files separately to get a file of each.
"""

import sys

FIELD_TERMINATOR = b"\x1e"
RECORD_TERMINATOR = b"\x1d"
DELIMITER = b"\x1f"


def records_of(data):
    """The (leader, [(tag, data)]) of every record of a file, read by its directory."""
    out = []
    position = 0
    while position + 24 <= len(data):
        head = data[position:position + 5]
        if not head.isdigit():
            position += 1  # filler between records
            continue
        length = int(head)
        record = data[position:position + length]
        position += length
        base = int(record[12:17])
        fields = []
        for entry in range(24, base - 1, 12):
            tag = record[entry:entry + 3]
            size = int(record[entry + 3:entry + 7])
            start = int(record[entry + 7:entry + 12])
            field = record[base + start:base + start + size]
            if field.endswith(FIELD_TERMINATOR):
                field = field[:-1]
            fields.append((tag, field))
        out.append((record[:24], fields))
    return out


def own_isbn(field, number):
    """A 020 field whose subfields a begin with an ISBN of this record's own."""
    parts = field.split(DELIMITER)
    for i in range(1, len(parts)):
        if parts[i][:1] == b"a":
            words = parts[i][1:].split(b" ", 1)
            words[0] = b"97899%08d" % (number % 100000000)
            parts[i] = b"a" + b" ".join(words)
    return DELIMITER.join(parts)


def encode(leader, fields):
    directory = b""
    body = b""
    for tag, field in fields:
        data = field + FIELD_TERMINATOR
        directory += tag + b"%04d%05d" % (len(data), len(body))
        body += data
    base = 24 + len(directory) + 1
    length = base + len(body) + 1
    leader = b"%05d" % length + leader[5:12] + b"%05d" % base + leader[17:24]
    return leader + directory + FIELD_TERMINATOR + body + RECORD_TERMINATOR


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: make_marc_records.py OUTPUT COUNT FILE...")
    output, count = sys.argv[1], int(sys.argv[2])
    sources = []
    for path in sys.argv[3:]:
        with open(path, "rb") as f:
            sources.extend(records_of(f.read()))
    with open(output, "wb") as out:
        for number in range(1, count + 1):
            leader, fields = sources[(number - 1) % len(sources)]
            control = b"kb%08d" % number
            written = [(b"001", control)]
            for tag, field in fields:
                if tag == b"001":
                    continue
                written.append((tag, own_isbn(field, number) if tag == b"020" else field))
            out.write(encode(leader, written))


if __name__ == "__main__":
    main()
