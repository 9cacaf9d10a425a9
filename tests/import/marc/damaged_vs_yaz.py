#!/usr/bin/env python3
"""Damaged ISO 2709 files read by katalog-tool marc-dump and by yaz-marcdump: katalog-tool must
recover at least as many whole records as yaz-marcdump, and at least as many as the test expects.

A record read from a damaged file is whole when it equals, variable for variable, a record of the
file's intact form (each intact record counted once). The intact form is read by yaz-marcdump and
turned into variables as compare_with_yaz.py does; it is another file, a part of the damaged file
from a byte offset on ("FILE@5"), or "-" for the damaged file itself where yaz-marcdump reads it
whole. The leaders are compared without the positions yaz-marcdump writes for itself (length,
coding, base address, entry map). Where a data field's text does not begin with a subfield
delimiter yaz-marcdump takes its first byte for the delimiter and its second for a code, while
katalog-tool keeps the text as it is; katalog-tool's reading is compared as yaz-marcdump would
have it.

Usage: damaged_vs_yaz.py KATALOG_TOOL DAMAGED INTACT EXPECTED [DAMAGED INTACT EXPECTED ...]
Exit status 0 when every file passes."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_with_yaz import our_records, yaz_records  # noqa: E402


def normal(record):
    out = dict(record)
    leader = out.get("L.1")
    if leader is not None:
        out["L.1"] = leader[5:9] + leader[10:12] + leader[17:20]
    for name, value in out.items():
        if name[3:5] == "Z." and name[:2] != "00" and value and not value.startswith("^"):
            out[name] = "^" + value[1:]
    return tuple(sorted(out.items()))


def whole(reading, intact):
    left = [normal(r) for r in intact]
    count = 0
    for record in reading:
        key = normal(record)
        if key in left:
            left.remove(key)
            count += 1
    return count


def intact_file(damaged, intact, folder):
    if intact == "-":
        return damaged
    path, _, offset = intact.partition("@")
    path = damaged if path == "" else path
    if not offset:
        return path
    target = os.path.join(folder, os.path.basename(path) + ".intact")
    with open(path, "rb") as source, open(target, "wb") as out:
        out.write(source.read()[int(offset):])
    return target


def main(argv):
    tool = argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for i in range(2, len(argv), 3):
            damaged, intact, expected = argv[i], argv[i + 1], int(argv[i + 2])
            reference = yaz_records(intact_file(damaged, intact, folder), "iso", "")
            theirs = whole(yaz_records(damaged, "iso", ""), reference)
            ours = whole(our_records(tool, damaged, "iso", ""), reference)
            verdict = "ok" if ours >= theirs and ours >= expected else "FAILED"
            if verdict != "ok":
                failures += 1
            print(f"{os.path.basename(damaged)}: whole records of {len(reference)}: katalog-tool {ours} "
                  f"(expected {expected}), yaz-marcdump {theirs}: {verdict}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
