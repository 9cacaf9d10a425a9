"""The catalogue's indexes: sorted entries derived from the records.

Each index has a three-letter id and draws headings from the records (authors, titles,
...).  An entry is one heading of one record; its key, the text clients send back to
move on from it, is ``ID:SORT|RECORD`` (for example ``AUT:mickiewicz adam|U12``), where
SORT is the heading's Polish sort key (``vesk.polish``).  Entries are ordered by sort
key, then by record number.  The *heading lists* (index code 22) hold each distinct
heading of an index once, with the key ``ID:SORT``.

``View`` is an ordered selection of entries and does the five moves of the index
protocol: first and last (from a start text), next and previous (from a key), and
locating a key.
"""

from __future__ import annotations

import bisect
from dataclasses import dataclass, field
from typing import Callable

from ..polish import sort_key
from . import display as d
from .records import Field, Record, parse_key


@dataclass
class Entry:
    index: str
    sort: str
    heading: str
    record: Record | None          # None for the entries of a heading list
    info: dict = field(default_factory=dict)   # copy data, reference target, count
    fixed_key: str = ""            # the key of entries that are not index entries

    @property
    def key(self) -> str:
        if self.fixed_key:
            return self.fixed_key
        base = f"{self.index}:{self.sort}"
        return base if self.record is None else f"{base}|{self.record.key}"

    @property
    def record_key(self) -> str:
        return self.record.key if self.record else self.info.get("record", "")


Heading = tuple[str, dict]


def _names(r: Record) -> list[Heading]:
    return [(h, {}) for h in d.authors(r)] if not r.authority else []


def _titles(r: Record) -> list[Heading]:
    if r.authority:
        return []
    out = [d.title(r)]
    for tag, codes in (("246", "ab"), ("240", "a"), ("130", "a"), ("730", "a"),
                       ("740", "a")):
        out += [" ".join(d.clean(s) for s in f.subfields(codes)) for f in r.fields(tag)]
    return [(t, {}) for t in out if t]


def _subjects(r: Record) -> list[Heading]:
    return [(h, {}) for h in d.subjects(r)] if not r.authority else []


def _publishers(r: Record) -> list[Heading]:
    return [(p, {}) for p in d.publishers(r)]


def _years(r: Record) -> list[Heading]:
    y = d.year(r) if not r.authority else ""
    return [(y, {})] if y else []


def _copy_info(f: Field) -> dict:
    return {"copy": d.clean(f.first("p")), "call": d.clean(f.first("h")),
            "location": d.clean(f.first("a")), "status": d.clean(f.first("s")) or "dostępny"}


def _copies(r: Record) -> list[Heading]:
    return [(info["copy"], info) for f in d.copies(r) if (info := _copy_info(f))["copy"]]


def _call_numbers(r: Record) -> list[Heading]:
    return [(info["call"], info) for f in d.copies(r) if (info := _copy_info(f))["call"]]


def _numbers(r: Record) -> list[Heading]:
    return [(r.key, {})]


def _identifiers(r: Record) -> list[Heading]:
    out = [r.key, r.control("001")]
    for tag in ("010", "020", "022", "024", "028"):
        out += [f.first("a") for f in r.fields(tag)]
    return [(i.strip(), {}) for i in out if i.strip()]


def _kinds(r: Record) -> list[Heading]:
    return [(r.kind, {}), (d.kind_caption(r), {})]


def _meetings(r: Record) -> list[Heading]:
    if r.authority:
        return []
    return [(h, {}) for f in r.fields(("111", "611", "711"))
            if (h := d.meeting_heading(f))]


def reader_card(r: Record) -> str:
    """The card number of a person of the name authority file taken as a reader."""
    return f"K{r.number:06d}"


def is_reader(r: Record) -> bool:
    """Persons (a personal name heading, field 100) of the name authority file."""
    return r.kind == "A" and bool(r.fields("100"))


def _reader_names(r: Record) -> list[Heading]:
    heading = d.authority_heading(r) if is_reader(r) else ""
    return [(heading, {"card": reader_card(r)})] if heading else []


def _reader_cards(r: Record) -> list[Heading]:
    return [(reader_card(r), {"card": reader_card(r)})] if is_reader(r) else []


def _authority(kind: str) -> Callable[[Record], list[Heading]]:
    def headings(r: Record) -> list[Heading]:
        if r.kind != kind:
            return []
        main = d.authority_heading(r)
        out = [(main, {})] if main else []
        for f in r.fields(("4xx",)):
            variant = d.heading_of(f)
            if variant:
                out.append((variant, {"see": main}))
        return out
    return headings


@dataclass(frozen=True)
class IndexDef:
    id: str
    label: str
    headings: Callable[[Record], list[Heading]]
    code: int | None = None        # the index code of its own, when it has one
    mode: int = 2                  # the mode clients use with that code
    browse: bool = True            # offered as an index tab
    authority_file: str = ""       # the authority file tied to the index (its kind)


INDEXES = (
    IndexDef("NUM", "Numer rekordu", _numbers, code=1, mode=1),
    IndexDef("AUT", "Autor", _names, code=2, authority_file="A"),
    IndexDef("TYT", "Tytuł", _titles, code=3),
    IndexDef("HAS", "Temat", _subjects, code=18, authority_file="C"),
    IndexDef("WYD", "Wydawca", _publishers, code=7),
    IndexDef("ROK", "Rok wydania", _years),
    IndexDef("EGZ", "Egzemplarz", _copies, code=6, mode=3),
    IndexDef("SYG", "Sygnatura", _call_numbers, code=6, mode=4),
    IndexDef("WZA", "Kartoteka osobowa", _authority("A"), authority_file="A"),
    IndexDef("WZC", "Kartoteka przedmiotowa", _authority("C"), authority_file="C"),
    IndexDef("IDN", "Identyfikatory", _identifiers, browse=False),
    IndexDef("RDZ", "Rodzaj rekordu", _kinds, browse=False),
    # meetings: an index code of first-generation catalogues ("impreza")
    IndexDef("IMP", "Impreza", _meetings, code=13, browse=False),
    # readers (the record picker's reader indexes): name authority persons
    IndexDef("CZN", "Czytelnicy według nazwiska", _reader_names, code=18, mode=3,
             browse=False),
    IndexDef("CZK", "Czytelnicy według numeru karty", _reader_cards, code=18, mode=4,
             browse=False),
)
INDEX_BY_ID = {i.id: i for i in INDEXES}
# The indexes behind an own index code; for code 6 the mode chooses.
BY_CODE: dict[int, list[IndexDef]] = {}
for _i in INDEXES:
    if _i.code is not None:
        BY_CODE.setdefault(_i.code, []).append(_i)
# Heading lists (index code 22) named by a letter instead of an index id.
HEADING_LETTERS = {"A": "WZA", "C": "WZC", "W": "WYD"}


def index_for_code(code: int, mode: int) -> IndexDef | None:
    defs = BY_CODE.get(code)
    if not defs:
        return None
    for i in defs:
        if i.mode == mode:
            return i
    return defs[0]


def number_sort(number: int) -> str:
    return f"{number:08d}"


def start_sort(index_id: str, text: str) -> str:
    """The sort key a typed start text stands for in an index."""
    if index_id == "NUM":
        parsed = parse_key(text)
        if parsed:
            return number_sort(parsed[1])
    return sort_key(text)


def split_key(key: str) -> tuple[str, str, str]:
    """(index id, sort key, record key) of an entry key; parts may be empty."""
    index_id, _, rest = key.partition(":")
    sort, _, record = rest.partition("|")
    return index_id, sort, record


class IndexSet:
    """All entries of all indexes, built from the live records."""

    def __init__(self, records: list[Record]) -> None:
        self.entries: dict[str, list[Entry]] = {}
        self.by_key: dict[str, Entry] = {}
        self._headings: dict[str, list[Entry]] = {}
        for idef in INDEXES:
            found: dict[str, Entry] = {}
            for r in records:
                for heading, info in idef.headings(r):
                    s = number_sort(r.number) if idef.id == "NUM" else sort_key(heading)
                    if not s:
                        continue
                    e = Entry(idef.id, s, heading, r, info)
                    found.setdefault(e.key, e)
            ordered = sorted(found.values(), key=lambda e: (e.sort, e.record.number))
            self.entries[idef.id] = ordered
            for e in ordered:
                self.by_key[e.key] = e

    def headings(self, index_id: str) -> list[Entry]:
        """The distinct headings of an index, each with its first record and count."""
        if index_id not in self._headings:
            out: list[Entry] = []
            for e in self.entries.get(index_id, []):
                if out and out[-1].sort == e.sort:
                    out[-1].info["count"] += 1
                    continue
                info = {"count": 1, "record": e.record.key, "see": e.info.get("see", "")}
                out.append(Entry(index_id, e.sort, e.heading, None, info))
            self._headings[index_id] = out
        return self._headings[index_id]

    def record_entries(self, index_id: str, record_key: str) -> list[Entry]:
        return [e for e in self.entries.get(index_id, []) if e.record.key == record_key]


class View:
    """An ordered selection of entries and the moves over it.

    ``sorted_by_key`` views (index entries) place unknown keys and start texts by sort
    key; other views (remote collections) know only their own keys.
    """

    def __init__(self, entries: list[Entry], sorted_by_key: bool = True,
                 start: Callable[[str], str] | None = None) -> None:
        self.entries = entries
        self.sorted = sorted_by_key
        self._sorts = [e.sort for e in entries] if sorted_by_key else []
        self._start = start or sort_key
        self._pos = {e.key: i for i, e in enumerate(entries)}

    def _at(self, i: int) -> Entry | None:
        return self.entries[i] if 0 <= i < len(self.entries) else None

    def first(self, start: str = "") -> Entry | None:
        if not start or not self.sorted:
            return self._at(self._pos.get(start, 0) if start else 0)
        if start in self._pos:
            return self._at(self._pos[start])
        return self._at(bisect.bisect_left(self._sorts, self._start(start)))

    def last(self, start: str = "") -> Entry | None:
        if not start or not self.sorted:
            return self._at(self._pos.get(start, len(self.entries) - 1) if start
                            else len(self.entries) - 1)
        if start in self._pos:
            return self._at(self._pos[start])
        # the last entry that sorts before the start text or begins with it
        return self._at(bisect.bisect_right(self._sorts, self._start(start) + "\uffff") - 1)

    def _place(self, key: str) -> tuple[int, bool]:
        """(position, exact) of a key; an unknown key's position is where it would be."""
        if key in self._pos:
            return self._pos[key], True
        if not self.sorted:
            return -1, False
        _, sort, record = split_key(key)
        parsed = parse_key(record)
        number = parsed[1] if parsed else 0
        lo = bisect.bisect_left(self._sorts, sort)
        while (lo < len(self.entries) and self.entries[lo].sort == sort
               and self.entries[lo].record and self.entries[lo].record.number < number):
            lo += 1
        return lo, False

    def next(self, key: str) -> Entry | None:
        pos, exact = self._place(key)
        if pos < 0:
            return None
        return self._at(pos + 1 if exact else pos)

    def previous(self, key: str) -> Entry | None:
        pos, _ = self._place(key)
        if pos < 0:
            return None
        return self._at(pos - 1)

    def find(self, key: str) -> Entry | None:
        return self._at(self._pos[key]) if key in self._pos else None
