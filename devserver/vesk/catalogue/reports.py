"""Report texts, sent to clients as block downloads in Windows-1250.

| Report | Text |
|---|---|
| 0 | the records' keys, one per line (what clients save as a collection file) |
| 1 "Lista tytułów" | a numbered list: key, title, author, year |
| 2 "Karty katalogowe" | one catalogue card per record |
| 3 "Wykaz egzemplarzy" | one line per copy: identifier, call number, location, title |

Lines end with CR LF.  A header names the report, the date and, with the parameter
form of the request, its parameters.
"""

from __future__ import annotations

from datetime import datetime

from ..textforms import encode_escaped_ansi
from . import display as d
from .records import Record
from .structure import REPORT_BY_ID

EOL = "\r\n"


def _header(name: str, count: int, parameters: str) -> list[str]:
    lines = [name, f"Data: {datetime.now():%Y-%m-%d %H:%M}", f"Liczba rekordów: {count}"]
    if parameters:
        lines.append(f"Parametry: {parameters}")
    return lines + ["-" * 60]


def _card(r: Record) -> list[str]:
    strip = d.clean
    lines = [f"{r.key}   {strip(d.title(r))}"]
    names = d.authors(r)
    if names:
        lines.append("    " + "; ".join(names))
    pub = d.publication(r)
    if pub:
        lines.append("    " + pub)
    subj = d.subjects(r)
    for n, s in enumerate(subj, 1):
        lines.append(f"    {n}. {s}")
    return lines + [""]


def report_text(report: int, records: list[Record], parameters: str = "") -> str | None:
    """The text of a report over records, or None for an unknown report."""
    if report == 0:
        return "".join(r.key + EOL for r in records)
    known = REPORT_BY_ID.get(report)
    if known is None:
        return None
    lines = _header(known.name, len(records), parameters)
    if report == 1:
        for n, r in enumerate(records, 1):
            names = d.authors(r)
            lines.append(f"{n:4d}. {r.key:<6} {d.title(r)}"
                         + (f" / {names[0]}" if names else "")
                         + (f" ({d.year(r)})" if d.year(r) else ""))
    elif report == 2:
        for r in records:
            lines += _card(r)
    elif report == 3:
        for r in records:
            for f in d.copies(r):
                lines.append(f"{f.first('p'):<10} {d.clean(f.first('h')):<24} "
                             f"{d.clean(f.first('a')):<14} {d.title(r)}")
    return EOL.join(lines) + EOL


def to_bytes(text: str) -> bytes:
    """Windows-1250 bytes; characters the code page lacks are escaped as on the wire."""
    return encode_escaped_ansi(text)
