"""Links between records: parents, structures, the order of a parent's components, and
the display formats that are not descriptions (structure, tree, transfer text, copy rows).

A record's parent is the record named in subfield w of its field 773 (the link program
"WIAZANIE|LINK" writes it there).  First-generation clients set the variable "DOK_IDO"
of the record instead, the parent's number in index form ("         0": none); a save
turns it into field 773 (``link_changes``), so both generations see one link.

A *structure* is the tree a record belongs to: climb through the parents to the top,
then every descendant depth-first.  Its text has one line per record, CR between lines:
an indentation field, "|", the record's number in display form, "|" and its caption;
the top record's indentation field is empty and a child's is one blank longer than its
parent's.  A record whose ancestry reaches a record that does not exist (or runs in a
circle) has no structure: index requests answer no entry for it.

Children come in number order unless their parent's components were sorted (request
200 "S") by one of the catalogue's sort orders; the order chosen is kept per parent
(``Catalogue.component_orders``) and applies to components added later too.

The formats of this module (the selectors of index requests):

| Selector | Type | Display line of a record's entry |
|---|---|---|
| 7 | struktura | the structure text |
| 8 | drzewo | the structure text; on first-generation catalogues the record's caption |
| 9 | export | the record's transfer text (as the open request answers it) |
| 10 | egzemplarze | rows of the record's copies: "+Egzemplarze|", "-" call number "|" copy identifier per copy, "/"; "-Brak egzemplarzy|" without copies |
"""

from __future__ import annotations

from typing import TYPE_CHECKING

from ..numbering import Numbering, display_form
from ..polish import fold, sort_key
from . import display as d
from .display import COPY_ROWS, EXPORT, STRUCTURE, TREE
from .records import Record, join_subfields, name_of, parse_key, split_subfields

if TYPE_CHECKING:
    from .catalogue import Catalogue


SPECIAL = {STRUCTURE, TREE, EXPORT, COPY_ROWS}

LINK_TAG = "773"
LINK_NAME = name_of(LINK_TAG, "Z", 1)
LEGACY_LINK = "DOK_IDO"            # the first generation's parent variable
NO_PARENT_INDEX = " " * 9 + "0"    # "no parent" in the first generation's index form

MSG_UNKNOWN_ORDER = "Nieznany porządek sortowania: {order}"
MSG_NO_RECORD = "Rekord {key} nie istnieje"


# --- parents ------------------------------------------------------------------------------

def parent_key(r: Record) -> str:
    """The key of a record's parent as the link names it ("U901", "901"), or ""."""
    for f in r.fields(LINK_TAG):
        w = f.first("w").strip()
        if w:
            return w
    return ""


def _parent_number(r: Record) -> int:
    parsed = parse_key(parent_key(r))
    return parsed[1] if parsed else 0


def link_changes(r: Record, changes: list[tuple[str, str]]) -> list[tuple[str, str]]:
    """The changes with "DOK_IDO" turned into field 773: subfield w is the number given
    (left out for 0 or none); the field's other subfields stay."""
    out = []
    for name, value in changes:
        if name != LEGACY_LINK:
            out.append((name, value))
            continue
        parsed = parse_key(value)
        kept = [(c, t) for c, t in split_subfields(r.get(LINK_NAME)) if c and c != "w"]
        if parsed and parsed[1] > 0:
            kept.append(("w", str(parsed[1])))
        out.append((LINK_NAME, join_subfields(kept)))
    return out


class Links:
    """The parent links of the live records of a catalogue, taken at one moment."""

    def __init__(self, cat: "Catalogue") -> None:
        self.cat = cat
        self.records = {r.number: r for r in cat.live()}
        self.children: dict[int, list[Record]] = {}
        for r in self.records.values():
            p = _parent_number(r)
            if p:
                self.children.setdefault(p, []).append(r)

    def parent(self, r: Record) -> int:
        return _parent_number(r)

    def top(self, r: Record) -> Record | None:
        """The top of a record's structure; None when a parent is missing or the
        parents run in a circle."""
        seen = {r.number}
        while (p := self.parent(r)):
            r = self.records.get(p)
            if r is None or r.number in seen:
                return None
            seen.add(r.number)
        return r

    def components(self, r: Record) -> list[Record]:
        """A record's children in the order chosen for them."""
        order = self.cat.component_orders.get(r.number, "")
        return sorted(self.children.get(r.number, []), key=order_key(order))

    def structure(self, r: Record, numbering: Numbering) -> list[tuple[str, Record]]:
        """(indentation, record) of every record of the structure; [] when it has none."""
        root = self.top(r)
        if root is None:
            return []
        out: list[tuple[str, Record]] = []

        def walk(node: Record, indent: str) -> None:
            out.append((indent, node))
            for child in self.components(node):
                if len(out) <= len(self.records):        # a circle below cannot grow it
                    walk(child, indent + " ")

        walk(root, "")
        return out


def caption(r: Record) -> str:
    """Title (245 a, b) and, for a volume, its number and part name (n, p)."""
    for f in r.fields("245"):
        text = d._join(f.subfields("ab"), " : ")
        volume = d._join(f.subfields("np"), ", ")
        if volume:
            text = (text + ". " if text else "") + volume
        return text or "[bez tytułu]"
    return d.title(r) or "[bez tytułu]"


def structure_text(cat: "Catalogue", r: Record, numbering: Numbering) -> str | None:
    lines = Links(cat).structure(r, numbering)
    if not lines:
        return None
    return "\r".join(indent + "|" + display_form(numbering.db_type, numbering.of(node)) + "|"
                     + caption(node) for indent, node in lines)


def copy_rows(r: Record) -> str:
    rows = [(d.clean(f.first("h")), d.clean(f.first("p"))) for f in d.copies(r)]
    if not rows:
        return "-Brak egzemplarzy|"
    return "\r".join(["+Egzemplarze|"] + [f"-{call}|{copy}" for call, copy in rows] + ["/"])


def special_text(cat: "Catalogue", r: Record, selector: int,
                 numbering: Numbering) -> str | None:
    """The display line of a record in one of this module's formats; None when the
    record belongs to no structure (a format that shows one)."""
    if selector == EXPORT:
        return r.transfer_text()
    if selector == COPY_ROWS:
        return copy_rows(r)
    if selector == TREE and numbering.first_generation:
        return caption(r) if Links(cat).top(r) is not None else None
    return structure_text(cat, r, numbering)


def parent_index_form(r: Record, numbering: Numbering) -> str:
    """The parent's number in index form, "         0" without one (first generation)."""
    parsed = parse_key(parent_key(r))
    if not parsed or not parsed[1]:
        return NO_PARENT_INDEX
    return numbering.index_form(parsed[0] or r.kind, parsed[1])


# --- the order of components --------------------------------------------------------------

def _first_author(r: Record) -> str:
    names = d.authors(r)
    return sort_key(names[0]) if names else ""


# by the folded names of the catalogue's sort orders
ORDERS = {
    "autor": _first_author,
    "tytul": lambda r: sort_key(caption(r)),
    "rok wydania": lambda r: d.year(r),
    "numer": lambda r: "",
}


def order_name(text: str) -> str:
    """The catalogue's sort order a text names (case and diacritics aside), or ""."""
    from .structure import SORT_ORDERS
    wanted = fold(text.strip())
    return next((o for o in SORT_ORDERS if fold(o) == wanted), "")


def order_key(order: str):
    by = ORDERS.get(fold(order), ORDERS["numer"])
    return lambda r: (by(r), r.number)


def sort_components(cat: "Catalogue", key: str, order: str, numbering: Numbering) -> str:
    """Keeps the order of a record's components: "" or a message."""
    r = cat.record(key, numbering)
    if r is None:
        return MSG_NO_RECORD.format(key=key.strip())
    name = order_name(order)
    if not name:
        return MSG_UNKNOWN_ORDER.format(order=order.strip())
    cat.set_component_order(r.number, name)
    return ""


# --- the demo structure -----------------------------------------------------------------

# Control numbers of the demo structure's records: the catalogue holds them when one of
# them was ever there.
DEMO_MARK = "DEMO-STR-"
DEMO_FIRST = 901          # the demo structure's numbers (new records are numbered below)
MISSING_PARENT = "U9999"  # the parent the demo's inconsistent record names
FIRST_COPY_ID = 30_000_000  # copy identifiers: this plus the number (10,000 more per copy)
AUTHOR = "^aSienkiewicz, Henryk ^d(1846-1916)"
SERIES_TITLE = "Dzieła zebrane"


def demo_records(first: int) -> list[tuple[int, list[tuple[str, str]]]]:
    """(number, variables) of the demo structure numbered from ``first``: a multi-volume
    work, its three volumes, two chapters of volume 1 and one of volume 2, and a record
    whose parent does not exist."""
    series, v1, v2, v3 = first, first + 1, first + 2, first + 3

    def rec(n: int, leader: str, year: str, fields: list[tuple[str, str]],
            parent: int | str = 0, copies: tuple[tuple[str, str], ...] = ()):
        fixed = "480101s" + year + "    pl            000 0 pol d"
        out = [("L.1", leader), (name_of("001", "Z", 1), f"{DEMO_MARK}{n - first + 1}"),
               (name_of("008", "Z", 1), fixed),
               (name_of("040", "Z", 1), "^aDEV ^bpol ^cDEV"),
               (name_of("100", "A", 1), "1"), (name_of("100", "Z", 1), AUTHOR)]
        out += fields
        if parent:
            host = f"^t{SERIES_TITLE}" if parent != MISSING_PARENT else "^tTom zaginiony"
            w = parent if isinstance(parent, str) else f"U{parent}"
            out.append((LINK_NAME, f"{host} ^w{w}"))
        for i, (place, call) in enumerate(copies, 1):
            copy = FIRST_COPY_ID + (i - 1) * 10_000 + n
            out.append((name_of("949", "Z", i), f"^a{place} ^h{call} ^p{copy}"))
        return n, out

    def title(a: str, rest: str = "") -> tuple[str, str]:
        return name_of("245", "Z", 1), "^a" + a + (" " + rest if rest else "")

    publisher = (name_of("260", "Z", 1), "^aWarszawa : ^bPaństwowy Instytut Wydawniczy, ^c1948")
    work = volume = "00000nam a2200000 i 4500"
    part = "00000naa a2200000 i 4500"
    return [
        rec(series, work, "1948", [title(SERIES_TITLE + " /", "^cHenryk Sienkiewicz"),
                                   publisher], copies=(("Magazyn", "II-1200"),)),
        rec(v1, volume, "1948", [title(SERIES_TITLE + ".", "^nTom 1, ^pNowele"), publisher],
            series, (("Wypożyczalnia", "II-1201"),
                     ("Czytelnia", "II-1201a"))),
        rec(v2, volume, "1949", [title(SERIES_TITLE + ".", "^nTom 2, ^pNowele i opowiadania"),
                                 publisher], series,
            (("Wypożyczalnia", "II-1202"),)),
        rec(v3, volume, "1950", [title(SERIES_TITLE + ".", "^nTom 3, "
                                       "^pListy z podróży do Ameryki"), publisher], series,
            (("Magazyn", "II-1203"),)),
        rec(first + 4, part, "1948", [title("Szkice węglem")], v1,
            (("Czytelnia", "II-1201/1"),)),
        rec(first + 5, part, "1948", [title("Janko Muzykant")], v1,
            (("Czytelnia", "II-1201/2"),)),
        rec(first + 6, part, "1949", [title("Latarnik")], v2, (("Czytelnia", "II-1202/1"),)),
        rec(first + 7, part, "1950", [title("Wspomnienie z Maripozy")], MISSING_PARENT,
            (("Magazyn", "II-1299"),)),
    ]
