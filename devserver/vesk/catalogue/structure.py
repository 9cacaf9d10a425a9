"""What the catalogue declares about itself: record kinds, indexes, search criteria,
sort orders, display formats, reports, programs, filters, attached-file names and
authority files.

Clients read the declaration from the server parameter string: "rekordy" (the kind
letters, which also turn record keys into numbers), "formularze" (kind and caption
pairs), and "struktura", a text of nested elements "{" name "=" value "}" that must be
the last parameter because it runs to the end of the string.  Clients of servers
without "struktura" walk special indexes instead (20 the indexes, 98 the criteria, 97
the reports, 11 the formats); the server answers those too, from the same tables.
"""

from __future__ import annotations

from dataclasses import dataclass

from . import display
from .indexes import INDEXES
from .records import KINDS, KIND_LETTERS


@dataclass(frozen=True)
class Criterion:
    name: str
    type: str                  # "INDEX": an index item in the criteria window
    indexes: tuple[str, ...]   # the index ids the criterion searches
    authority_file: str = ""
    options: str = ""          # "N": not offered in the criteria window


CRITERIA = (
    Criterion("Autor", "INDEX", ("AUT",), "A"),
    Criterion("Tytuł", "INDEX", ("TYT",)),
    Criterion("Temat", "INDEX", ("HAS",), "C"),
    Criterion("Wydawca", "INDEX", ("WYD",)),
    Criterion("Rok wydania", "INDEX", ("ROK",)),
    Criterion("Numer", "INDEX", ("NUM", "IDN")),
    Criterion("Egzemplarz", "INDEX", ("EGZ", "SYG")),
    Criterion("Hasło wzorcowe", "INDEX", ("WZA", "WZC")),
    Criterion("Rodzaj rekordu", "INDEX", ("RDZ",)),
    Criterion("Słowa", "TEKST", ("AUT", "TYT", "HAS", "WYD"), options="N"),
)
SORT_ORDERS = ("Autor", "Tytuł", "Rok wydania", "Numer")


@dataclass(frozen=True)
class Report:
    id: int
    name: str


REPORTS = (Report(1, "Lista tytułów"), Report(2, "Karty katalogowe"),
           Report(3, "Wykaz egzemplarzy"))
REPORT_BY_ID = {r.id: r for r in REPORTS}

PROGRAMS = (("1", "Przebuduj indeksy"),)

# Filters: name, and the letter of the default state ("T" on, "N" off; lower case
# letters cannot be changed by the client).
FILTERS = (("Pomiń rekordy wzorcowe", "N"), ("Tylko rekordy z egzemplarzami", "N"),
           ("Pomiń rekordy usunięte", "t"))
DEFAULT_FILTERS = "".join(state for _, state in FILTERS)

BLOB_NAMES = {"U": ("okładka", "spis treści"), "N": ("okładka", "nagranie"),
              "S": ("okładka",), "A": ("zdjęcie",), "C": ()}

AUTHORITY_FILES = (("A", "Kartoteka haseł osobowych", "Hasło osobowe"),
                   ("C", "Kartoteka haseł przedmiotowych", "Hasło przedmiotowe"))

COPY_ID_PATTERN = "99999999"   # copy identifiers are eight digits


def _el(name: str, value: str = "") -> str:
    return "{" + name + "=" + value + "}"


def browse_indexes() -> list[tuple[str, str, int, int, str, str]]:
    """(id, label, index code, mode, restriction, authority file) of every index tab."""
    out = []
    for i in INDEXES:
        if not i.browse:
            continue
        if i.code is None:
            out.append((i.id, i.label, 21, 5, i.id, i.authority_file))
        else:
            out.append((i.id, i.label, i.code, i.mode, "", i.authority_file))
    return out


def structure_text() -> str:
    parts = []
    for _, label, code, mode, restriction, khw in browse_indexes():
        parts.append(_el("x", _el("nam", label) + _el("tab", str(code)) + _el("ind", str(mode))
                         + _el("pre", restriction) + _el("khw", khw)))
    for c in CRITERIA:
        parts.append(_el("q", _el("nam", c.name) + _el("typ", c.type)
                         + (_el("khw", c.authority_file) if c.authority_file else "")
                         + (_el("opt", c.options) if c.options else "")))
    parts += [_el("sd", _el("nam", s)) for s in SORT_ORDERS]
    for fid, name, ftype in display.FORMATS:
        parts.append(_el("f", _el("nam", name) + _el("typ", ftype) + _el("id", str(fid))))
    for r in REPORTS:
        parts.append(_el("r", _el("nam", r.name) + _el("id", str(r.id))))
    for pid, name in PROGRAMS:
        parts.append(_el("p", _el("nam", name) + _el("id", pid)))
    for n, (name, _) in enumerate(FILTERS, 1):
        parts.append(_el("c", _el("nam", name) + _el("id", str(n))))
    for letter, names in BLOB_NAMES.items():
        if names:
            parts.append(_el("blob", _el("id", letter) + "".join(_el("nam", n) for n in names)))
    # The authority files come last: their indexes are "x" elements inside "w", and a
    # reader looking for the catalogue's own "x" elements meets all of those first.
    for letter, name, index_label in AUTHORITY_FILES:
        inner = _el("nam", index_label) + _el("tab", "22") + _el("ind", "2") + _el("pre", letter)
        parts.append(_el("w", _el("id", letter) + _el("nam", name) + _el("x", inner)))
    return "".join(parts)


def parameters() -> list[tuple[str, str]]:
    """The catalogue's server parameters, "struktura" last."""
    return [
        ("rekordy", KIND_LETTERS),
        ("formularze", "|".join(f"{k.letter}|{k.caption}" for k in KINDS)),
        ("blob", "T"),
        ("CFG_EGZ_ID", COPY_ID_PATTERN),
        ("CFG_HELP_N", "A"),
        ("CFG_HELP_W", "W"),
        ("struktura", structure_text()),
    ]


def criterion(name: str) -> Criterion | None:
    from ..polish import fold
    wanted = fold(name)
    for c in CRITERIA:
        if fold(c.name) == wanted:
            return c
    return None
