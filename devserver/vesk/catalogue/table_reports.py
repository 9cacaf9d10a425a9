"""Table reports: a layout in the clients' report description language, then the rows.

A table report travels as one text (what clients save and read as an SRP file): the
description lines up to and including "[END]", then one line per row.  The description
is "[REPORT" width and options, then the sections "[HEADER" h, "[LINE" h and "[FOOTER" h
(each optional, in that order) with their element lines, and "[END]".  A row is a run
of "&" name "=" value pairs; a literal "&" inside a value is written ESC "1", and a row
that begins with "*" is the last row of a group (the client prints every group as a
document of its own, numbering its pages from 1).

| Report | Name | Layout | Rows |
|---|---|---|---|
| 4 | Tabela egzemplarzy | portrait list, ALIGN=FULL: title, date, page, captions in boxes; a line per copy with an Interleaved 2 of 5 code; "ciąg dalszy" under every page but the last, the totals under the last | one per copy (LOKALIZACJA: location prefix) |
| 6 | Karty egzemplarzy z kodami | landscape cards, ALIGN=CONST 2: a card per copy with the record's description, subjects and notes wrapped, Code 128 B, Code 39 and EAN-13 codes | one per copy, grouped by record (HASLA "N": no subjects) |
| 7 | Etykiety egzemplarzy | labels, ALIGN=WIDTH 50 (one label a page, 50 mm wide): call number, title, Interleaved 2 of 5, EAN-8 and Code 128 C codes | one per copy (LOKALIZACJA) |

Every expression of the layouts begins with "#" (a text, "_" for a blank), "%" (D date,
P page, T time, %% a percent sign) or "&" (a value of the row).
"""

from __future__ import annotations

from ..numbering import VESK3, Numbering
from ..polish import fold
from . import display as d
from .pictures import BADGE, STAR
from .records import Record

EOL = "\r\n"
ESC1 = "\x1b1"          # a literal "&" inside a value of a row
GROUP_END = "*"         # first character of the last row of a group

COPIES_TABLE = 4
COPY_CARDS = 6
COPY_LABELS = 7
TABLE_REPORTS = (COPIES_TABLE, COPY_CARDS, COPY_LABELS)

# --- the layouts ----------------------------------------------------------------------

# Report 4: the inventory list.  Columns: Lp. 0-40, copy (bar code and number) 40-230,
# call number 230-410, location 410-530, title 530-760.
COPIES_TABLE_LAYOUT = (
    "[REPORT 760 ALIGN=FULL ORIENTATION=PORTRAIT LEFT=20 RIGHT=10 TOP=15 BOTTOM=15]",
    "[HEADER 112]",
    "TEXT #Tabela_egzemplarzy 0 0 FONT=Times_New_Roman BOLD SIZE=24",
    "TEXT #Lokalizacja:_&zakres 0 32 SIZE=14 WHEN &zakres",
    "TEXT #Wszystkie_lokalizacje 0 32 SIZE=14 EXCEPT &zakres",
    "TEXT #(ciąg_dalszy) + + SIZE=14 OTHER",
    "TEXT #Data:_%D 760 0 RIGHT",
    "TEXT #Strona_%P 760 20 RIGHT",
    "BOX 0 70 40 40 BOLD",
    "BOX 40 70 190 40 BOLD",
    "BOX 230 70 180 40 BOLD",
    "BOX 410 70 120 40 BOLD",
    "BOX 530 70 230 40 BOLD",
    "TEXT #Lp. 20 82 CENTER BOLD",
    "TEXT #Egzemplarz 135 82 CENTER BOLD",
    "TEXT #Sygnatura 320 82 CENTER BOLD",
    "TEXT #Lokalizacja 470 82 CENTER BOLD",
    "TEXT #Tytuł 645 82 CENTER BOLD",
    "[LINE 48]",
    "V 0 0 48",
    "V 40 0 48",
    "V 230 0 48",
    "V 410 0 48",
    "V 530 0 48",
    "V 760 0 48",
    "H 0 48 760",
    "TEXT &lp 34 14 RIGHT",
    "BAR &kod 50 4 170 26",
    "TEXT &egz 135 32 CENTER SIZE=12",
    "TEXT &syg 236 14 FONT=Courier_New LIMIT 168 WHEN &syg",
    "TEXT #(bez_sygnatury) 236 14 EXCEPT &syg",
    "L 236 28 404 28 WHEN &bez_syg",
    "TEXT &lok 416 14 LIMIT 108",
    "TEXT &tyt 536 4 SIZE=14 JUST 218 36",
    "[FOOTER 64]",
    "H 0 4 760 BOLD",
    "TEXT #ciąg_dalszy_na_następnej_stronie 760 12 RIGHT NOLAST",
    "TEXT #Razem_egzemplarzy:_ 0 12 BOLD LAST",
    "TEXT &razem + + BOLD LAST",
    "TEXT #z_sygnaturą:_&zsyg%% 760 12 RIGHT LAST",
    "TEXT #Wydrukowano_%D#_o_%T 0 40 SIZE=12 LAST",
    "TEXT #Strona_%P 380 40 CENTER SIZE=12",
    "[END]",
)

# Report 6: a card per copy, two to a landscape page, a record's copies a group.
COPY_CARDS_LAYOUT = (
    "[REPORT 1000 ALIGN=CONST 2 ORIENTATION=LANDSCAPE LEFT=15 RIGHT=15 TOP=12 BOTTOM=12]",
    "[HEADER 90]",
    f"IMG #{BADGE} 0 0 70 70 JPG",
    "TEXT #Karty_egzemplarzy 90 0 FONT=Arial BOLD SIZE=26 FIRST",
    "TEXT #Karty_egzemplarzy_-_ciąg_dalszy 90 0 FONT=Arial BOLD SIZE=26 NOFIRST",
    "TEXT #Rekord_&rek 90 36 SIZE=14 WHEN &rek",
    "TEXT %D 1000 0 RIGHT",
    "TEXT #Strona_%P 1000 22 RIGHT",
    "H 0 80 1000 BOLD",
    "[LINE 330]",
    "BOX 0 0 1000 320 BOLD",
    "L 970 0 1000 30",
    "TEXT &tyt 20 14 FONT=Times_New_Roman BOLD SIZE=20 JUST 700 44",
    "TEXT &aut 20 62 LIMIT 700",
    "TEXT &wyd 20 84 LIMIT 700",
    "H 10 110 720",
    "TEXT #Hasła_przedmiotowe: 20 118 BOLD WHEN &has",
    "TEXT &has 20 138 SIZE=14 JUST 700 64 WHEN &has",
    "TEXT #Uwagi: 20 206 BOLD WHEN &uw",
    "TEXT &uw 20 226 SIZE=14 JUST 700 48 WHEN &uw",
    "TEXT #Sygnatura:_ 20 288 BOLD",
    "TEXT &syg + + FONT=Courier_New",
    "TEXT #___Lokalizacja:_ + + BOLD",
    "TEXT &lok + +",
    "V 740 10 300",
    "TEXT #Egzemplarz 870 14 CENTER BOLD",
    "BAR &egz 760 36 220 50 MODE=7",
    "TEXT &egz 870 88 CENTER SIZE=12",
    "BAR &rek 760 112 220 40 MODE=4",
    "TEXT #Rekord_&rek 870 154 CENTER SIZE=12",
    "BAR &ean 760 180 220 70 MODE=15 WHEN &ean",
    "TEXT #ISBN_&isbn 870 254 CENTER SIZE=12 LIMIT 220 WHEN &ean",
    "TEXT #bez_ISBN 870 210 CENTER SIZE=12 EXCEPT &ean",
    "[FOOTER 40]",
    "TEXT #Egzemplarzy_rekordu:_&ile 0 10 SIZE=12 LAST",
    "TEXT #Wydrukowano_%D#_o_%T 1000 10 RIGHT SIZE=12 LAST",
    "TEXT #ciąg_dalszy 1000 10 RIGHT SIZE=12 NOLAST",
    "[END]",
)

# Report 7: a label per copy, 50 mm wide; no header and no footer.
COPY_LABELS_LAYOUT = (
    "[REPORT 400 ALIGN=WIDTH 50 ORIENTATION=PORTRAIT LEFT=3 RIGHT=3 TOP=3 BOTTOM=3]",
    "[LINE 250]",
    "BOX 0 0 400 250",
    f"IMG #{STAR} 6 4 28 26 PNG",
    "TEXT #Biblioteka 200 6 CENTER FONT=Arial SIZE=14",
    "H 0 30 400",
    "TEXT &syg 200 36 CENTER FONT=Courier_New BOLD SIZE=22 LIMIT 380",
    "TEXT &tyt 10 64 SIZE=14 JUST 380 34",
    "BAR &kod 20 100 360 60",
    "TEXT &egz 200 162 CENTER SIZE=12",
    "BAR &ean8 20 184 170 52 MODE=14",
    "BAR &kod 210 184 170 52 MODE=8",
    "[END]",
)

LAYOUTS = {COPIES_TABLE: COPIES_TABLE_LAYOUT, COPY_CARDS: COPY_CARDS_LAYOUT,
           COPY_LABELS: COPY_LABELS_LAYOUT}

# The reservation slip ("rewers"): not a report of the catalogue but a description file
# the demo client configuration names ([REZERWACJA] kwit); the client prints it with one
# row of its own making, 80 mm wide: the library's two label lines, the date and time,
# the reader (name, card "id", barcode "karta"), the copy's call number, its description
# wrapped and the copy's number as a bar code.
SLIP_TITLE = "rewers"
SLIP_FIELDS = ("id", "karta", "data", "godz", "nalepka1", "nalepka2", "nazwisko", "sn",
               "sygnatura", "opis")
SLIP_LAYOUT = (
    "[REPORT 400 ALIGN=WIDTH 80 ORIENTATION=PORTRAIT LEFT=5 RIGHT=5 TOP=5 BOTTOM=5]",
    "[LINE 330]",
    "BOX 0 0 400 326 BOLD",
    "TEXT &nalepka1 200 6 CENTER BOLD SIZE=14 LIMIT 380",
    "TEXT &nalepka2 200 24 CENTER SIZE=12 LIMIT 380",
    "H 0 44 400",
    "TEXT #REWERS 200 50 CENTER FONT=Arial BOLD SIZE=22",
    "TEXT #Data:_&data#,_godz._&godz 10 80 SIZE=12",
    "TEXT #Czytelnik:_ 10 100 BOLD SIZE=14",
    "TEXT &nazwisko + + SIZE=14 LIMIT 280",
    "TEXT #Karta:_&id#,_kod:_&karta 10 120 SIZE=12",
    "H 0 142 400",
    "TEXT #Sygnatura:_ 10 150 BOLD SIZE=14",
    "TEXT &sygnatura + + FONT=Courier_New SIZE=14 LIMIT 270",
    "TEXT &opis 10 172 SIZE=12 JUST 380 64",
    "BAR &sn 20 244 200 44",
    "TEXT #Egzemplarz_&sn 120 290 CENTER SIZE=12",
    "TEXT #Podpis_czytelnika 390 300 RIGHT SIZE=10",
    "L 250 296 390 296",
    "[END]",
)


def slip_description() -> bytes:
    """The slip's description file: Windows-1250 with CR LF, as clients read them."""
    return "".join(line + EOL for line in SLIP_LAYOUT).encode("cp1250")


# --- the rows ---------------------------------------------------------------------------

def value(text: str) -> str:
    """A value of a row: one line, "&" written ESC "1"."""
    return d.clean(text).replace("\r", " ").replace("\n", " ").replace("&", ESC1)


def row(pairs: list[tuple[str, str]], ends_group: bool = False) -> str:
    return (GROUP_END if ends_group else "") + "".join(
        f"&{name}={value(text)}" for name, text in pairs)


def copies(records: list[Record], location: str = "") -> list[tuple[Record, str, str, str]]:
    """(record, copy id, call number, location) of the copies whose location begins
    with the given text (all copies for an empty one)."""
    wanted = fold(location.strip())
    out = []
    for r in records:
        for f in d.copies(r):
            where = d.clean(f.first("a"))
            if not wanted or fold(where).startswith(wanted):
                out.append((r, f.first("p"), d.clean(f.first("h")), where))
    return out


def numeric_code(r: Record, copy: str) -> str:
    """The digits an Interleaved 2 of 5 code carries: the copy id when it is all
    digits, else the record number in eight digits."""
    copy = copy.strip()
    return copy if copy.isdigit() else f"{r.number:08d}"


def isbn(r: Record) -> str:
    """The record's first ISBN (its digits and a final X), or ""."""
    for f in r.fields("020"):
        for text in f.subfields("a"):
            words = text.split()
            digits = "".join(ch for ch in (words[0] if words else "") if ch.isdigit() or ch in "Xx")
            if len(digits) in (10, 13) and digits[:-1].isdigit():
                return digits.upper()
    return ""


def ean13_text(number: str) -> str:
    """The twelve digits of an ISBN's EAN-13 code (the painter adds the check digit)."""
    if len(number) == 13 and number[:3] in ("978", "979"):
        return number[:12]
    if len(number) == 10:
        return "978" + number[:9]
    return ""


def ean8_text(r: Record) -> str:
    """Seven digits of an in-house EAN-8 code: prefix 2 and the record number."""
    return f"2{r.number % 1_000_000:06d}"


def has_call_number(call: str, r: Record) -> bool:
    """False for the stand-in call number copies get when their record has none."""
    return bool(call) and call != f"SYG-{r.number}"


def copies_table_rows(records: list[Record], location: str = "") -> list[str]:
    found = copies(records, location)
    with_call = sum(has_call_number(call, r) for r, _, call, _ in found)
    share = f"{round(100 * with_call / len(found))}" if found else "0"
    return [row([("egz", copy), ("syg", call), ("lok", where), ("tyt", d.title(r)),
                 ("lp", str(n)), ("kod", numeric_code(r, copy)),
                 ("bez_syg", "" if has_call_number(call, r) else "T"),
                 ("razem", str(len(found))), ("zsyg", share), ("zakres", location.strip())])
            for n, (r, copy, call, where) in enumerate(found, 1)]


def copy_cards_rows(records: list[Record], subjects: bool = True,
                    numbering: Numbering = VESK3) -> list[str]:
    """A row per copy; the last copy of each record ends its group."""
    out = []
    for r in records:
        mine = copies([r])
        names = d.authors(r)
        notes = [d.clean(" ".join(f.subfields("a"))) for f in r.fields("500")]
        number = isbn(r)
        common = [("rek", numbering.of(r)), ("tyt", d.title(r)),
                  ("aut", "; ".join(names)), ("wyd", d.publication(r)),
                  ("has", "; ".join(d.subjects(r)) if subjects else ""),
                  ("uw", " ".join(n for n in notes if n)),
                  ("isbn", number), ("ean", ean13_text(number)), ("ile", str(len(mine)))]
        for n, (_, copy, call, where) in enumerate(mine, 1):
            out.append(row([("egz", copy), ("syg", call), ("lok", where)] + common,
                           ends_group=n == len(mine)))
    return out


def copy_labels_rows(records: list[Record], location: str = "") -> list[str]:
    return [row([("egz", copy), ("syg", call), ("tyt", d.title(r)),
                 ("kod", numeric_code(r, copy)), ("ean8", ean8_text(r))])
            for r, copy, call, _ in copies(records, location)]


def table_text(report: int, records: list[Record], given: dict[str, str],
               numbering: Numbering = VESK3) -> str:
    """The text of table report 4, 6 or 7: the layout up to "[END]", then the rows;
    given holds the report's parameters."""
    if report == COPY_CARDS:
        rows = copy_cards_rows(records, given.get("HASLA", "T") != "N", numbering)
    elif report == COPY_LABELS:
        rows = copy_labels_rows(records, given.get("LOKALIZACJA", ""))
    else:
        rows = copies_table_rows(records, given.get("LOKALIZACJA", ""))
    return EOL.join(LAYOUTS[report] + tuple(rows)) + EOL
