#!/usr/bin/env python3
"""A stand-in for the label-printing program, for the demo configuration.

The client starts it with the label layout file and the labels file of a report of kind
ETYKIETA (see vesk/catalogue/reports.py for their layout).  It lays the labels out as text in
"naklejki.txt" beside the labels file, one framed label per copy, so that a cataloguer trying
the demo sees what would have been printed.  Exit status 0 when the file was written.
"""

from __future__ import annotations

import sys
from pathlib import Path

WIDTH = 40


def framed(lines: list[str]) -> list[str]:
    inner = [line[:WIDTH - 4] for line in lines]
    return (["+" + "-" * (WIDTH - 2) + "+"]
            + [f"| {line:<{WIDTH - 4}} |" for line in inner]
            + ["+" + "-" * (WIDTH - 2) + "+"])


def main(argv: list[str]) -> int:
    if not argv:
        print("użycie: demo-label-printer.py [UKŁAD] PLIK_NAKLEJEK", file=sys.stderr)
        return 2
    labels_file = Path(argv[-1])
    layout = Path(argv[-2]).read_text(encoding="cp1250", errors="replace").strip() if len(argv) >= 2 else ""
    rows = labels_file.read_text(encoding="cp1250", errors="replace").splitlines()
    out = [f"Naklejki ({layout or 'układ domyślny'})", ""]
    for row in rows[1:]:
        if not row.strip():
            continue
        parts = row.split("|")
        copy, call, place, title = (parts + ["", "", "", ""])[:4]
        out += framed([call, title, f"{place}  {copy}"]) + [""]
    target = labels_file.with_name("naklejki.txt")
    target.write_text("\n".join(out), encoding="utf-8")
    print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
