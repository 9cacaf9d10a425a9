"""Records of the catalogue: kinds, variables, transfer texts and validation.

A record is an ordered list of named string variables, the same model the client edits.
MARC 21 data is held in the content form:

- the leader in ``L.1``;
- a control field (tag 00x) whole in tag + "Z.1.1." + n + ".1";
- a data field's first and second indicator in tag + "A.1.1." + n + ".1" and
  tag + "B.1.1." + n + ".1" (a blank indicator has no variable), its subfields in
  tag + "Z.1.1." + n + ".1", each written "^" + code + text, the second and later ones
  preceded by one blank ("^aTytuł ^bpodtytuł");

where n = 1, 2, ... counts the occurrences of the tag.  A record travels as its
*transfer text*: lines name "=" value separated by CR, a leading "*" marking a variable
the client may not change (the control number 001 and the time stamp 005, which the
server maintains; a new record keeps the 001 it is saved with, see ``apply_changes``).

Every record has a number (1, 2, 3 ... across the whole catalogue) and a kind, one
letter; its key, the form in which clients name it, is the kind followed by the number
("U12").
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from datetime import datetime

LEADER = "L.1"
CONTROL_NUMBER = "001Z.1.1.1.1"
READ_ONLY = (CONTROL_NUMBER, "005Z.1.1.1.1")
# The control number a new record may be given to ask the server for a number of its own.
NEW_CONTROL_NUMBER = "* nowy rekord *"
MARKER = "^"
NAME = re.compile(r"^(\d{3})([ZAB])\.1\.1\.(\d+)\.1$")
KEY = re.compile(r"^\s*([A-Za-z]?)\s*(\d+)\s*$")


@dataclass(frozen=True)
class Kind:
    letter: str
    caption: str
    authority: bool
    leader: str       # leader of a new record (24 characters)


# The order of the letters is the "rekordy" parameter: clients turn keys into numbers
# by it.
KINDS = (
    Kind("U", "Książka", False, "00000nam a2200000 i 4500"),
    Kind("N", "Muzyka (nuty, nagrania)", False, "00000njm a2200000 i 4500"),
    Kind("S", "Wydawnictwo ciągłe", False, "00000nas a2200000 i 4500"),
    Kind("A", "Hasło osobowe", True, "00000nz  a2200000n  4500"),
    Kind("C", "Hasło przedmiotowe", True, "00000nz  a2200000n  4500"),
)
KIND_BY_LETTER = {k.letter: k for k in KINDS}
KIND_LETTERS = "".join(k.letter for k in KINDS)

# The demonstration kind of the form program services, served only when asked for
# (``--services``): its form's buttons call every service through EXTERNAL.  It is kept
# out of KINDS so that the catalogue declares the same kinds, and numbers new records
# the same way, without it.
SERVICES = Kind("P", "Usługi programów formularza", False, "00000nam a2200000 i 4500")
# Every kind a record may have, for showing it (captions, colours).
ANY_KIND = {k.letter: k for k in KINDS + (SERVICES,)}


def bibliographic_kind(leader: str) -> str:
    """The kind of a bibliographic record by its leader: type of record (position 6)
    c, d, i or j (music and sound) -> N; bibliographic level (position 7) s, b or i
    (serials) -> S; everything else -> U."""
    kind_of_record = leader[6:7]
    level = leader[7:8]
    if kind_of_record in ("c", "d", "i", "j"):
        return "N"
    if level in ("s", "b", "i"):
        return "S"
    return "U"


def name_of(tag: str, part: str, occurrence: int) -> str:
    return f"{tag}{part}.1.1.{occurrence}.1"


def split_subfields(content: str) -> list[tuple[str, str]]:
    """The (code, text) pairs of a content value; text before the first marker is
    returned with the code ""."""
    out: list[tuple[str, str]] = []
    pieces = content.split(MARKER)
    if pieces[0].strip():
        out.append(("", pieces[0].strip()))
    for piece in pieces[1:]:
        if piece:
            out.append((piece[0], piece[1:].strip()))
    return out


def join_subfields(pairs: list[tuple[str, str]]) -> str:
    return " ".join(MARKER + code + text for code, text in pairs)


@dataclass
class Field:
    tag: str
    occurrence: int
    ind1: str
    ind2: str
    content: str

    def subfields(self, codes: str | None = None) -> list[str]:
        """Texts of the subfields with the given codes (all when None), in order."""
        return [text for code, text in split_subfields(self.content)
                if codes is None or code in codes]

    def first(self, code: str) -> str:
        found = self.subfields(code)
        return found[0] if found else ""


@dataclass
class Record:
    number: int
    kind: str
    variables: list[tuple[str, str]] = field(default_factory=list)
    deleted: bool = False
    _fields: list[Field] | None = field(default=None, init=False, repr=False, compare=False)

    @property
    def key(self) -> str:
        return f"{self.kind}{self.number}"

    @property
    def authority(self) -> bool:
        kind = KIND_BY_LETTER.get(self.kind)
        return bool(kind and kind.authority)

    # --- variables ----------------------------------------------------------------

    def get(self, name: str) -> str:
        for n, v in self.variables:
            if n == name:
                return v
        return ""

    def set(self, name: str, value: str) -> None:
        """Sets a variable; an empty value removes it."""
        self._fields = None
        for i, (n, _) in enumerate(self.variables):
            if n == name:
                if value == "":
                    del self.variables[i]
                else:
                    self.variables[i] = (name, value)
                return
        if value != "":
            self.variables.append((name, value))
        self.variables.sort(key=variable_order)

    @property
    def leader(self) -> str:
        return self.get(LEADER)

    def fields(self, tags: str | tuple[str, ...] | None = None) -> list[Field]:
        """The MARC fields held in the record, by tag and occurrence; ``tags`` may be
        one tag, a tuple of tags, or patterns with "x" for any digit ("6xx")."""
        if self._fields is None:
            self._fields = self._parse_fields()
        if tags is None:
            return list(self._fields)
        return [f for f in self._fields if _tag_matches(f.tag, tags)]

    def _parse_fields(self) -> list[Field]:
        found: dict[tuple[str, int], Field] = {}
        for n, v in self.variables:
            m = NAME.match(n)
            if not m:
                continue
            tag, part, occ = m.group(1), m.group(2), int(m.group(3))
            f = found.setdefault((tag, occ), Field(tag, occ, " ", " ", ""))
            if part == "Z":
                f.content = v
            elif part == "A":
                f.ind1 = v[:1] or " "
            else:
                f.ind2 = v[:1] or " "
        return [found[k] for k in sorted(found)]

    def control(self, tag: str) -> str:
        return self.get(name_of(tag, "Z", 1))

    def has_copies(self) -> bool:
        return any(f.first("p") for f in self.fields("949"))

    # --- transfer texts --------------------------------------------------------------

    def transfer_text(self) -> str:
        lines = []
        for n, v in self.variables:
            lines.append(("*" if n in READ_ONLY else "") + n + "=" + v)
        return "\r".join(lines)


def _tag_matches(tag: str, tags: str | tuple[str, ...]) -> bool:
    if isinstance(tags, str):
        tags = (tags,)
    if tag in tags:
        return True
    for p in tags:
        if "x" in p and all(pc == tc or pc == "x" for pc, tc in zip(p, tag)):
            return True
    return False


_PART_ORDER = {"A": 0, "B": 1, "Z": 2}


def variable_order(item: tuple[str, str]) -> tuple:
    """Leader first, then fields by tag and occurrence (indicators before content),
    then any other variable by name."""
    name = item[0]
    if name == LEADER:
        return (0, "", 0, 0, "")
    m = NAME.match(name)
    if m:
        return (1, m.group(1), int(m.group(3)), _PART_ORDER[m.group(2)], "")
    return (2, "", 0, 0, name)


def parse_changes(text: str) -> list[tuple[str, str]]:
    """The (name, value) pairs of a changes text: lines name "=" value separated by
    CR (a leading "*" is dropped; lines without "=" are skipped)."""
    out = []
    for line in text.replace("\r\n", "\r").replace("\n", "\r").split("\r"):
        if "=" not in line:
            continue
        name, _, value = line.partition("=")
        if name.startswith("*"):
            name = name[1:]
        if name:
            out.append((name, value))
    return out


def apply_changes(record: Record, changes: list[tuple[str, str]], new: bool = False) -> None:
    """Applies changed variables; read-only variables keep the server's values.  A new
    record (``new``) takes the control number 001 it is given, since records imported
    from MARC files bring their source's; not a blank one nor ``NEW_CONTROL_NUMBER``,
    which asks the server for one (``stamp`` gives it).  A name with "#" is a technical
    variable of the form programs (the entries of a dynamic part, say): a client sends it
    when it changed, but it is no part of the record and is not stored."""
    for name, value in changes:
        if "#" in name:
            continue
        if name == CONTROL_NUMBER and new:
            record.set(name, "" if value.strip() in ("", NEW_CONTROL_NUMBER) else value)
            continue
        if name in READ_ONLY:
            continue
        record.set(name, value)


def stamp(record: Record, now: datetime | None = None) -> None:
    """Sets the server-maintained time stamp, and the control number when the record
    has none (a new record gets its key)."""
    now = now or datetime.now()
    if not record.control("001").strip():
        record.set(name_of("001", "Z", 1), record.key)
    record.set(name_of("005", "Z", 1), now.strftime("%Y%m%d%H%M%S.0"))


def new_record_variables(kind: Kind, now: datetime | None = None) -> list[tuple[str, str]]:
    """The variables of a new, empty record of a kind."""
    now = now or datetime.now()
    entered = now.strftime("%y%m%d")
    if kind.authority:
        fixed = entered + "n| acannaabn          |a aaa      "
    else:
        fixed = entered + "s" + now.strftime("%Y") + "    pl " + " " * 17 + "pol d"
    return [
        (LEADER, kind.leader),
        (name_of("008", "Z", 1), fixed),
        (name_of("040", "Z", 1), "^aDEV ^bpol ^cDEV"),
    ]


# --- validation ----------------------------------------------------------------------

MSG_TITLE = "Brak tytułu (pole 245, podpole a)"
MSG_HEADING = "Brak hasła (pole 1XX)"
MSG_LEADER = "Niepoprawny lider: wymagane 24 znaki"
MSG_NAME = "Niepoprawna nazwa pola: "
MSG_INDICATOR = "Wskaźnik musi być jednym znakiem"
MSG_EMPTY = "Rekord jest pusty"
MSG_HAS_ERRORS = "Rekord zawiera błędy"


REAL_HEADING = "100R.1.1.1.1"


def place_heading_under_real_tag(record: Record) -> None:
    """Records read from ISO 2709 for a catalogue that keeps every heading under 100 carry the
    heading's own tag in "100R.1.1.1.1"; the heading is stored under that tag (110, 111, 130...)
    and the marker goes.  A marker that is not a 1XX tag stays, and validation names it."""
    real = record.get(REAL_HEADING)
    if not re.fullmatch(r"1\d\d", real):
        return
    renamed = []
    for n, v in record.variables:
        if n == REAL_HEADING:
            continue
        m = NAME.match(n)
        if m and m.group(1) == "100" and real != "100":
            n = real + n[3:]
        renamed.append((n, v))
    record.variables[:] = renamed
    record._fields = None


def validate(record: Record) -> list[tuple[str, str]]:
    """The record's errors as (message, field spec) pairs; a field spec
    is "*" for the whole record or a pattern of variable names."""
    errors: list[tuple[str, str]] = []
    if not any(n != LEADER for n, _ in record.variables):
        return [(MSG_EMPTY, "*")]
    if len(record.leader) != 24:
        errors.append((MSG_LEADER, LEADER))
    for n, v in record.variables:
        if n == LEADER or "#" in n:
            continue
        m = NAME.match(n)
        if not m:
            errors.append((MSG_NAME + n, n))
        elif m.group(2) in "AB" and len(v) != 1:
            errors.append((MSG_INDICATOR, n))
    if record.authority:
        if not any(f.subfields() for f in record.fields(("1xx",))):
            errors.append((MSG_HEADING, "1*"))
    else:
        titles = record.fields("245")
        if not titles or not titles[0].first("a"):
            errors.append((MSG_TITLE, name_of("245", "Z", 1)))
    return errors


def parse_key(text: str) -> tuple[str, int] | None:
    """(kind letter or "", number) of a record key such as "U12", " 12" or "u12"."""
    m = KEY.match(text)
    if not m:
        return None
    return m.group(1).upper(), int(m.group(2))
