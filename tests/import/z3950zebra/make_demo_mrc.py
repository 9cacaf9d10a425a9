#!/usr/bin/env python3
"""Writes demo.mrc: the development server's demo bibliographic records as ISO 2709 (UTF-8).

The development server builds its demo catalogue from the MARC XML files of devserver/data, in
file name order, numbering the records from 1. This script takes the same files in the same order,
keeps the bibliographic records (authority records, leader position 6 "z", are left out: the Zebra
fixture is a catalogue of books and scores) and writes each one as an ISO 2709 record with leader
position 9 set to "a" (UTF-8). Each record gets a field 001 "VESK" + its demo catalogue number
when it has no 001 of its own, so that a test can tell the records apart.

Usage: make_demo_mrc.py [DATA_DIR] [OUTPUT]
(defaults: the repository's devserver/data and demo.mrc beside this script)
"""

from __future__ import annotations

import sys
import xml.etree.ElementTree as ET
from pathlib import Path

FIELD_END = b"\x1e"
RECORD_END = b"\x1d"
SUBFIELD = b"\x1f"


def local(tag: str) -> str:
    return tag.rsplit("}", 1)[-1]


def records_of(path: Path):
    root = ET.parse(path).getroot()
    if local(root.tag) == "record":
        yield root
        return
    for el in root.iter():
        if local(el.tag) == "record":
            yield el


def encode(element: ET.Element, number: int) -> bytes | None:
    leader = ""
    fields: list[tuple[str, bytes]] = []
    for child in element:
        kind = local(child.tag)
        if kind == "leader":
            leader = child.text or ""
        elif kind == "controlfield":
            fields.append(((child.get("tag") or "").strip(), (child.text or "").encode() + FIELD_END))
        elif kind == "datafield":
            data = ((child.get("ind1") or " ")[:1] or " ").encode() + ((child.get("ind2") or " ")[:1] or " ").encode()
            for sub in child:
                if local(sub.tag) == "subfield":
                    data += SUBFIELD + (sub.get("code") or " ")[:1].encode() + (sub.text or "").encode()
            fields.append(((child.get("tag") or "").strip(), data + FIELD_END))
    if len(leader) < 24 or leader[6] == "z":
        return None
    fields = [(t, d) for t, d in fields if len(t) == 3 and t.isdigit()]
    if not any(t == "001" for t, _ in fields):
        fields.insert(0, ("001", f"VESK{number}".encode() + FIELD_END))
    directory = b""
    body = b""
    for tag, data in fields:
        directory += tag.encode() + b"%04d%05d" % (len(data), len(body))
        body += data
    directory += FIELD_END
    base = 24 + len(directory)
    total = base + len(body) + 1
    head = b"%05d" % total + leader[5:9].encode() + b"a" + b"22" + b"%05d" % base + leader[17:20].encode() + b"4500"
    assert len(head) == 24
    return head + directory + body + RECORD_END


def main() -> int:
    here = Path(__file__).resolve().parent
    data_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else here.parents[2] / "devserver" / "data"
    output = Path(sys.argv[2]) if len(sys.argv) > 2 else here / "demo.mrc"
    out = b""
    number = 0
    count = 0
    for path in sorted(data_dir.glob("*.xml")):
        for element in records_of(path):
            number += 1
            record = encode(element, number)
            if record is not None:
                out += record
                count += 1
    output.write_bytes(out)
    print(f"{output}: {count} records")
    return 0


if __name__ == "__main__":
    sys.exit(main())
