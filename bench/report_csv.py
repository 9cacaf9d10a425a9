#!/usr/bin/env python3
"""The CSV export of a table report written with Python's csv module: the reference that
bench/report_vs_python.sh measures katalog-tool report --csv against.

Usage: bench/report_csv.py DESCRIPTION ROWS OUTPUT

The columns are the "&" names of the first word of every TEXT element of the line section, in
order, repeated names kept; the heading is the names joined with ";", then one line a row of every
column's value (ESC "1" turned into "&", double quotes into apostrophes) quoted and joined with ";";
Windows-1250 ("?" for what it lacks), CR LF. The description is read as UTF-8, the rows file is
katalog-tool's (UTF-8, one row a line, empty lines skipped).
"""

import csv
import sys

MACRO_STARTS = "#%&"


def columns(description_lines):
    names = []
    in_line_section = False
    for line in description_lines:
        if line.startswith("["):
            in_line_section = line.startswith("[LINE")
            continue
        if not in_line_section:
            continue
        words = line.replace("]", "").split()
        if not words or words[0] != "TEXT" or len(words) < 2:
            continue
        expression = words[1]
        at = expression.find("&")
        while at >= 0:
            end = at + 1
            while end < len(expression) and expression[end] not in MACRO_STARTS:
                end += 1
            names.append(expression[at + 1:end])
            at = expression.find("&", at + 1)
    return names


def values(row):
    """The row's name=value pairs; the first of a name counts."""
    found = {}
    for pair in row.split("&")[1:]:
        name, equals, value = pair.partition("=")
        if equals and name not in found:
            found[name] = value
    return found


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: report_csv.py DESCRIPTION ROWS OUTPUT")
    with open(sys.argv[1], encoding="cp1250") as f:
        names = columns(f.read().splitlines())
    with open(sys.argv[2], encoding="utf-8", newline="") as rows, \
            open(sys.argv[3], "w", encoding="cp1250", errors="replace", newline="") as out:
        out.write(";".join(names) + "\r\n")
        writer = csv.writer(out, delimiter=";", quoting=csv.QUOTE_ALL, lineterminator="\r\n")
        for line in rows:
            line = line.rstrip("\n").removesuffix("\r")
            if not line:
                continue
            found = values(line)
            writer.writerow([found.get(name, "").replace("\x1b1", "&").replace('"', "'") for name in names])


if __name__ == "__main__":
    main()
