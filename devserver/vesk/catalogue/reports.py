"""Reports, sent to clients as block downloads.

| Report | Kind ("lan") | Result |
|---|---|---|
| 0 | — | the records' keys, one per line (what clients save as a collection file) |
| 1 "Lista tytułów" | TEXT | a numbered list: key, title, author, year |
| 2 "Karty katalogowe" | KARTA | one catalogue card per record |
| 3 "Wykaz egzemplarzy" | TEXT | one line per copy: identifier, call number, location, title |
| 4 "Tabela egzemplarzy" | TABELA | the same copies as a table report file (layout, then rows) |
| 5 "Statystyka katalogu" | FORMAT | records per kind (and copies), as formatted text |
| 6 "Karty egzemplarzy z kodami" | TABELA | a card per copy with bar codes, a group per record |
| 7 "Etykiety egzemplarzy" | TABELA | a label per copy with bar codes |
| 8 "Naklejki na grzbiet" | ETYKIETA | the label program's file: the layout number, then a label per copy |
| 9 "Pobierz ikonę" | — | the procedure "BMP|name|" gives a small BMP picture |
| 10 "Eksport egzemplarzy" | PLIK | the copies as CSV (file pattern "egzemplarze*.csv") |
| 11 "Eksport katalogu" | PLIK | run once: the copies of the whole catalogue as CSV ("katalog*.csv") |

Texts are Windows-1250 with CR LF line ends (characters outside the code page escaped
as ESC "U" hhhh SUB).  Text reports start with a header naming the report, the date,
the number of records and, when given, the parameters.  Parameters that are a values
text ("NAME|value|...") are read: NAGLOWEK (report 1: a heading line), HASLA ("N":
cards without subjects, reports 2 and 6), LOKALIZACJA (reports 3, 4, 7, 8, 10 and 11:
copies whose location begins with it), UKLAD (report 8: the label layout), EGZ ("N":
statistics without copies).  The table reports' layouts and rows are in
``table_reports``.

*The label file* (report 8) is Windows-1250 text with CR LF line ends like the text
reports: line 1 is "NAKLEJKI", a blank and the number of the label layout (UKLAD, 1 when
not given or not a number), the label file of that number on the client side; then one
line per label, one label per copy, its parts separated by "|" (a "|" inside a part
written ESC "1"): copy identifier, call number, location, title, record key.

*The CSV files* (reports 10 and 11) are UTF-8 with a byte order mark, CR LF line ends
and ";" between the columns (what spreadsheets set up for Polish read without asking):
a caption row, then one row per copy: Egzemplarz, Sygnatura, Lokalizacja, Tytuł, Autor,
Rok, Rekord.  A value holding ";", a double quote or a line end is quoted, its quotes
doubled.
"""

from __future__ import annotations

import struct
import zlib
from collections import Counter
from datetime import datetime

from ..numbering import VESK3, Numbering
from ..textforms import encode_escaped_ansi
from . import display as d
from .forms import values
from .records import KINDS, SERVICES, Record
from .structure import (CATALOGUE_EXPORT, COPIES_EXPORT, ICON_REPORT, REPORT_BY_ID,
                        SPINE_LABELS)
from .table_reports import TABLE_REPORTS, copies as _copies, table_text

EOL = "\r\n"
ICON_SIZE = 24


def _header(name: str, count: int, parameters: str) -> list[str]:
    lines = [name, f"Data: {datetime.now():%Y-%m-%d %H:%M}", f"Liczba rekordów: {count}"]
    if parameters:
        lines.append(f"Parametry: {parameters}")
    return lines + ["-" * 60]


def _card(r: Record, key: str, subjects: bool) -> list[str]:
    strip = d.clean
    lines = [f"{key}   {strip(d.title(r))}"]
    names = d.authors(r)
    if names:
        lines.append("    " + "; ".join(names))
    pub = d.publication(r)
    if pub:
        lines.append("    " + pub)
    if subjects:
        for n, s in enumerate(d.subjects(r), 1):
            lines.append(f"    {n}. {s}")
    return lines + [""]


def report_text(report: int, records: list[Record], parameters: str = "",
                numbering: Numbering = VESK3) -> str | None:
    """The text of a report over records, or None for an unknown report (or one that
    is not text)."""
    if report == 0:
        return "".join(numbering.of(r) + EOL for r in records)
    known = REPORT_BY_ID.get(report)
    if known is None or report in TABLE_REPORTS or report in FILE_REPORTS:
        return None
    given = values(parameters)
    if report == 5:
        return statistics(records, given.get("EGZ", "T") != "N")
    lines = _header(known.name, len(records), parameters)
    if report == 1:
        if given.get("NAGLOWEK", "").strip():
            lines.insert(1, given["NAGLOWEK"].strip())
        for n, r in enumerate(records, 1):
            names = d.authors(r)
            lines.append(f"{n:4d}. {numbering.of(r):<6} {d.title(r)}"
                         + (f" / {names[0]}" if names else "")
                         + (f" ({d.year(r)})" if d.year(r) else ""))
    elif report == 2:
        for r in records:
            lines += _card(r, numbering.of(r), given.get("HASLA", "T") != "N")
    elif report == 3:
        for r, copy, call, where in _copies(records, given.get("LOKALIZACJA", "")):
            lines.append(f"{copy:<10} {call:<24} {where:<14} {d.title(r)}")
    return EOL.join(lines) + EOL


# --- labels and files --------------------------------------------------------------------

FILE_REPORTS = (ICON_REPORT, SPINE_LABELS, COPIES_EXPORT, CATALOGUE_EXPORT)
LABELS_HEADER = "NAKLEJKI"
ESC1 = "\x1b1"           # a "|" inside a part of a label
CSV_COLUMNS = ("Egzemplarz", "Sygnatura", "Lokalizacja", "Tytuł", "Autor", "Rok", "Rekord")


def labels(records: list[Record], location: str = "", layout: str = "",
           numbering: Numbering = VESK3) -> str:
    """The label program's file: "NAKLEJKI n", then a line per copy."""
    number = int(layout) if layout.strip().isdigit() else 1
    lines = [f"{LABELS_HEADER} {number}"]
    for r, copy, call, where in _copies(records, location):
        parts = (copy, call, where, d.clean(d.title(r)), numbering.of(r))
        lines.append("|".join(p.replace("|", ESC1) for p in parts))
    return EOL.join(lines) + EOL


def _csv_value(text: str) -> str:
    if any(ch in text for ch in ';"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def copies_csv(records: list[Record], location: str = "",
               numbering: Numbering = VESK3) -> bytes:
    """The copies as CSV (UTF-8 with a byte order mark, ";" between the columns)."""
    rows = [CSV_COLUMNS]
    for r, copy, call, where in _copies(records, location):
        names = d.authors(r)
        rows.append((copy, call, where, d.clean(d.title(r)), names[0] if names else "",
                     d.year(r), numbering.of(r)))
    text = "".join(";".join(_csv_value(v) for v in row) + EOL for row in rows)
    return b"\xef\xbb\xbf" + text.encode("utf-8")


# --- formatted text -------------------------------------------------------------------

def statistics(records: list[Record], with_copies: bool) -> str:
    """Records per kind in the formatted-text layout: "[PARAGRAF" lines start a
    paragraph (indents from column 10 on), "[CZCIONKA" lines change bold and size."""
    kinds = Counter(r.kind for r in records)
    lines = ["[CZCIONKA +B 14", "[PARAGRAF 0 0 0", "Statystyka katalogu",
             "[CZCIONKA -B 10", "[PARAGRAF 0 0 0",
             f"Stan na {datetime.now():%Y-%m-%d %H:%M}: {len(records)} rekordów."]
    for kind in KINDS:
        lines += ["[PARAGRAF 20 0 0", f"{kind.caption}: {kinds.get(kind.letter, 0)}"]
    if kinds.get(SERVICES.letter):
        lines += ["[PARAGRAF 20 0 0", f"{SERVICES.caption}: {kinds[SERVICES.letter]}"]
    if with_copies:
        count = sum(len(d.copies(r)) for r in records)
        lines += ["[PARAGRAF 20 0 0", f"Egzemplarze: {count}"]
    return EOL.join(lines) + EOL


# --- icons ------------------------------------------------------------------------------

def icon(name: str) -> bytes:
    """A 24 × 24 picture (24-bit BMP) for an icon file name: a frame in a colour of
    its own around a lighter square."""
    seed = zlib.crc32(name.lower().encode("utf-8"))
    colour = bytes(((seed >> 0) & 0x7F, (seed >> 8) & 0x7F, (seed >> 16) & 0x7F))  # B, G, R
    light = bytes(255 - (255 - c) // 3 for c in colour)
    rows = []
    for y in range(ICON_SIZE):
        row = bytearray()
        for x in range(ICON_SIZE):
            edge = min(x, y, ICON_SIZE - 1 - x, ICON_SIZE - 1 - y)
            row += colour if edge < 3 or (edge > 6 and (x + y) % 6 < 2) else light
        rows.append(bytes(row))
    pixels = b"".join(rows)            # bottom-up, rows of 72 bytes need no padding
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, ICON_SIZE, ICON_SIZE, 1, 24, 0, len(pixels),
                       2835, 2835, 0, 0)
    return header + info + pixels


def icon_name(procedure: str) -> str:
    """The file name of an icon procedure "BMP|name|", or ""."""
    kind, _, rest = procedure.partition("|")
    return rest.split("|")[0].strip() if kind.upper() == "BMP" else ""


def produce(report: int, records: list[Record] | None, parameters: str = "",
            numbering: Numbering = VESK3, procedure: str = "") -> bytes | None:
    """The bytes of a report, or None when there is nothing to send."""
    if procedure and icon_name(procedure):
        return icon(icon_name(procedure)) if report == ICON_REPORT else None
    if records is None or report == ICON_REPORT:
        return None
    given = values(parameters)
    if report in TABLE_REPORTS:
        return to_bytes(table_text(report, records, given, numbering))
    if report == SPINE_LABELS:
        return to_bytes(labels(records, given.get("LOKALIZACJA", ""), given.get("UKLAD", ""),
                               numbering))
    if report in (COPIES_EXPORT, CATALOGUE_EXPORT):
        return copies_csv(records, given.get("LOKALIZACJA", ""), numbering)
    text = report_text(report, records, parameters, numbering)
    return None if text is None else to_bytes(text)


def to_bytes(text: str) -> bytes:
    """Windows-1250 bytes; characters the code page lacks are escaped as on the wire."""
    return encode_escaped_ansi(text)
