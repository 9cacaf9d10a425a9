"""Global modification programs: the small language in which administrators change
many records at once (request 200 "G" over a remote collection, "L" over a list of
record keys).

A program is lines of text (CR, LF or CR LF between them); blank lines and lines whose
first non-blank character is ";" are skipped.  Keywords are read in any case.

    begin
    ; a note for every record
    add 500 "^aSprawdzono w inwentarzu 2026"
    set 260b "O'Reilly"
    if 245 contains "perl" then add 650 "^aPerl (język programowania)"
    if not 020 exists then set 500 "^aBrak ISBN"
    replace 260 "Cambridge" "Cambridge, Mass."
    delete 590
    delete 650x
    end

The first statement line is ``begin``, the last ``end``.  Between them, one statement
a line:

| Statement | Does |
|---|---|
| ``set F "text"`` | the content of the field's first occurrence becomes the text; a field the record lacks is added |
| ``set Fc "text"`` | the first subfield c of the first occurrence gets the text (added at the end when missing; the field too) |
| ``add F "text"`` | a new occurrence of the field, after the others |
| ``add Fc "text"`` | a subfield c at the end of the field's first occurrence (the field is added when missing) |
| ``delete F`` | every occurrence of the field, indicators included |
| ``delete Fc`` | every subfield c of every occurrence; an occurrence left empty goes |
| ``replace F "old" "new"`` | every "old" in every occurrence's content becomes "new" (exact text) |
| ``replace Fc "old" "new"`` | the same inside the subfields c only |
| ``if CONDITION then STATEMENT`` | the statement, for the records that meet the condition |

F is a tag of three digits, c one subfield code (a letter or digit) written right after
it.  A condition is ``F contains "text"`` (some occurrence, or some subfield c, holds the
text, letters in any case), ``F = "text"`` (some occurrence, or subfield, is exactly
the text, blanks around it ignored) or ``F exists``, optionally preceded by ``not``.
Texts stand in double quotes, a quote inside written twice (""); "^" and a code begin a
subfield as in the record's own values.  The texts a whole data field gets (``set F``
and ``add F`` with tags 010 and above) begin with "^" and a subfield code.  The fields
001 and 005 are kept by the server and cannot be changed; control fields (001-009) have
no subfields.

A program is read whole before anything is done: a mistake is reported as
"Błąd w wierszu N: ..." and nothing is changed.  See ``Catalogue.run_program`` for how a
program runs over the records.
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from typing import Callable

from .records import MARKER, NAME, Record, name_of, split_subfields

MSG_LINE = "Błąd w wierszu {line}: {what}"
MSG_BEGIN = "program musi zaczynać się słowem begin"
MSG_END = "brak słowa end na końcu programu"
MSG_AFTER_END = "tekst po słowie end"
MSG_UNKNOWN = "nieznane polecenie \"{word}\""
MSG_FIELD = "niepoprawne pole \"{word}\" (trzy cyfry i ewentualnie kod podpola, np. 245 albo 650a)"
MSG_TEXT = "brak tekstu w cudzysłowie"
MSG_QUOTE = "niezamknięty cudzysłów"
MSG_EXTRA = "nadmiarowy tekst \"{word}\""
MSG_THEN = "brak słowa then"
MSG_CONDITION = "niepoprawny warunek: po polu ma stać contains, = albo exists"
MSG_NESTED_IF = "po then ma stać polecenie set, add, delete albo replace"
MSG_SERVER_FIELD = "pole {tag} nadaje serwer i nie można go zmieniać"
MSG_CONTROL_CODE = "pole kontrolne {tag} nie ma podpól"
MSG_MARKER = "zawartość pola {tag} musi zaczynać się od {marker} i kodu podpola"
MSG_EMPTY_TEXT = "pusty tekst: pole usuwa polecenie delete"
MSG_EMPTY_OLD = "zastępowany tekst nie może być pusty"

SERVER_FIELDS = ("001", "005")
_REF = re.compile(r"^(\d{3})([0-9A-Za-z])?$")


class ProgramError(Exception):
    """A mistake in a program's text, with the line it is on (1-based)."""

    def __init__(self, line: int, what: str) -> None:
        super().__init__(MSG_LINE.format(line=line, what=what))
        self.line = line
        self.what = what


@dataclass(frozen=True)
class Ref:
    tag: str
    code: str = ""          # a subfield code, or "" for the whole field

    @property
    def control(self) -> bool:
        return self.tag < "010"


@dataclass(frozen=True)
class Condition:
    ref: Ref
    test: str               # "contains", "=" or "exists"
    text: str = ""
    negated: bool = False

    def holds(self, record: Record) -> bool:
        return self.negated != _test(record, self)


@dataclass(frozen=True)
class Statement:
    line: int
    verb: str               # "set", "add", "delete", "replace"
    ref: Ref
    texts: tuple[str, ...] = ()
    condition: Condition | None = None


@dataclass
class Program:
    statements: list[Statement] = field(default_factory=list)

    def apply(self, record: Record) -> bool:
        """Runs the program over a record (changing it in place); True when any
        variable changed."""
        before = list(record.variables)
        for s in self.statements:
            if s.condition is None or s.condition.holds(record):
                _ACTIONS[s.verb](record, s)
        return record.variables != before


# --- reading ---------------------------------------------------------------------------

def tokens(text: str, line: int) -> list[tuple[str, bool]]:
    """(token, quoted) pairs of one line: words separated by blanks, and texts in
    double quotes ("" inside for one quote)."""
    out: list[tuple[str, bool]] = []
    i, n = 0, len(text)
    while i < n:
        ch = text[i]
        if ch.isspace():
            i += 1
        elif ch == '"':
            i += 1
            value = []
            while True:
                if i >= n:
                    raise ProgramError(line, MSG_QUOTE)
                if text[i] == '"':
                    if i + 1 < n and text[i + 1] == '"':
                        value.append('"')
                        i += 2
                        continue
                    i += 1
                    break
                value.append(text[i])
                i += 1
            out.append(("".join(value), True))
        else:
            start = i
            while i < n and not text[i].isspace() and text[i] != '"':
                i += 1
            out.append((text[start:i], False))
    return out


class _Line:
    def __init__(self, number: int, items: list[tuple[str, bool]]) -> None:
        self.number = number
        self.items = items
        self.at = 0

    def error(self, what: str) -> ProgramError:
        return ProgramError(self.number, what)

    def done(self) -> bool:
        return self.at >= len(self.items)

    def word(self) -> str:
        """The next item as a keyword (lower case), or "" at the end or on a text."""
        if self.done() or self.items[self.at][1]:
            return ""
        self.at += 1
        return self.items[self.at - 1][0].lower()

    def peek(self) -> str:
        if self.done() or self.items[self.at][1]:
            return ""
        return self.items[self.at][0].lower()

    def ref(self) -> Ref:
        if self.done():
            raise self.error(MSG_FIELD.format(word=""))
        word, quoted = self.items[self.at]
        m = _REF.match(word)
        if quoted or not m:
            raise self.error(MSG_FIELD.format(word=word))
        self.at += 1
        r = Ref(m.group(1), m.group(2) or "")
        if r.control and r.code:
            raise self.error(MSG_CONTROL_CODE.format(tag=r.tag))
        return r

    def text(self) -> str:
        if self.done() or not self.items[self.at][1]:
            raise self.error(MSG_TEXT)
        self.at += 1
        return self.items[self.at - 1][0]

    def end(self) -> None:
        if not self.done():
            raise self.error(MSG_EXTRA.format(word=self.items[self.at][0]))


def _lines(text: str) -> list[_Line]:
    """The lines that hold something, tokenised, with their numbers."""
    out = []
    for number, raw in enumerate(text.replace("\r\n", "\n").replace("\r", "\n").split("\n"), 1):
        stripped = raw.strip()
        if not stripped or stripped.startswith(";"):
            continue
        out.append(_Line(number, tokens(stripped, number)))
    return out


def _action(line: _Line, verb: str) -> tuple[Ref, tuple[str, ...]]:
    ref = line.ref()
    if ref.tag in SERVER_FIELDS:
        raise line.error(MSG_SERVER_FIELD.format(tag=ref.tag))
    texts: tuple[str, ...] = ()
    if verb in ("set", "add"):
        value = line.text()
        if not value:
            raise line.error(MSG_EMPTY_TEXT)
        if not ref.control and not ref.code and (len(value) < 2 or value[0] != MARKER):
            raise line.error(MSG_MARKER.format(tag=ref.tag, marker=MARKER))
        texts = (value,)
    elif verb == "replace":
        old, new = line.text(), line.text()
        if not old:
            raise line.error(MSG_EMPTY_OLD)
        texts = (old, new)
    return ref, texts


def _condition(line: _Line) -> Condition:
    negated = line.peek() == "not"
    if negated:
        line.word()
    ref = line.ref()
    test = line.word()
    if test in ("contains", "="):
        return Condition(ref, test, line.text(), negated)
    if test == "exists":
        return Condition(ref, test, "", negated)
    raise line.error(MSG_CONDITION)


def _statement(line: _Line) -> Statement:
    verb = line.word()
    condition = None
    if verb == "if":
        condition = _condition(line)
        if line.word() != "then":
            raise line.error(MSG_THEN)
        verb = line.word()
        if verb not in _ACTIONS:
            raise line.error(MSG_NESTED_IF)
    elif verb not in _ACTIONS:
        shown = verb or (line.items[0][0] if line.items else "")
        raise line.error(MSG_UNKNOWN.format(word=shown))
    ref, texts = _action(line, verb)
    line.end()
    return Statement(line.number, verb, ref, texts, condition)


def parse(text: str) -> Program:
    """The program of a text, or ProgramError for its first mistake."""
    lines = _lines(text)
    if not lines or lines[0].word() != "begin" or not lines[0].done():
        raise ProgramError(lines[0].number if lines else 1, MSG_BEGIN)
    program = Program()
    for i, line in enumerate(lines[1:], 1):
        if line.peek() == "end":
            line.word()
            line.end()
            if i != len(lines) - 1:
                raise ProgramError(lines[i + 1].number, MSG_AFTER_END)
            return program
        program.statements.append(_statement(line))
    last = text.replace("\r\n", "\n").replace("\r", "\n").rstrip("\n").count("\n") + 1
    raise ProgramError(last, MSG_END)


# --- running -------------------------------------------------------------------------------

def _occurrences(record: Record, tag: str) -> list[int]:
    return sorted({int(m.group(3)) for n, _ in record.variables
                   if (m := NAME.match(n)) and m.group(1) == tag})


def _content(record: Record, tag: str, occurrence: int) -> str:
    return record.get(name_of(tag, "Z", occurrence))


def _join(pairs: list[tuple[str, str]]) -> str:
    return " ".join((MARKER + code if code else "") + text for code, text in pairs)


def _test(record: Record, c: Condition) -> bool:
    values = []
    for occ in _occurrences(record, c.ref.tag):
        content = _content(record, c.ref.tag, occ)
        if c.ref.code:
            values += [t for code, t in split_subfields(content) if code == c.ref.code]
        elif content:
            values.append(content)
    if c.test == "exists":
        return bool(values)
    if c.test == "=":
        return any(v.strip() == c.text.strip() for v in values)
    wanted = c.text.casefold()
    return any(wanted in v.casefold() for v in values)


def _renumber(record: Record, tag: str) -> None:
    """Numbers a tag's occurrences 1, 2, ... again after some went."""
    kept = _occurrences(record, tag)
    if kept == list(range(1, len(kept) + 1)):
        return
    moved = {occ: new for new, occ in enumerate(kept, 1)}
    out = []
    for n, v in record.variables:
        m = NAME.match(n)
        if m and m.group(1) == tag:
            n = name_of(tag, m.group(2), moved[int(m.group(3))])
        out.append((n, v))
    record.variables = []
    for n, v in out:
        record.set(n, v)


def _remove(record: Record, tag: str, occurrence: int) -> None:
    for part in "ABZ":
        record.set(name_of(tag, part, occurrence), "")


def _set(record: Record, s: Statement) -> None:
    tag, code, value = s.ref.tag, s.ref.code, s.texts[0]
    occurrences = _occurrences(record, tag)
    occ = occurrences[0] if occurrences else 1
    if not code:
        record.set(name_of(tag, "Z", occ), value)
        return
    pairs = split_subfields(_content(record, tag, occ))
    for i, (c, _) in enumerate(pairs):
        if c == code:
            pairs[i] = (code, value)
            break
    else:
        pairs.append((code, value))
    record.set(name_of(tag, "Z", occ), _join(pairs))


def _add(record: Record, s: Statement) -> None:
    tag, code, value = s.ref.tag, s.ref.code, s.texts[0]
    occurrences = _occurrences(record, tag)
    if not code:
        record.set(name_of(tag, "Z", (occurrences[-1] if occurrences else 0) + 1), value)
        return
    occ = occurrences[0] if occurrences else 1
    pairs = split_subfields(_content(record, tag, occ)) + [(code, value)]
    record.set(name_of(tag, "Z", occ), _join(pairs))


def _delete(record: Record, s: Statement) -> None:
    tag, code = s.ref.tag, s.ref.code
    for occ in _occurrences(record, tag):
        if code:
            pairs = [p for p in split_subfields(_content(record, tag, occ)) if p[0] != code]
            if pairs:
                record.set(name_of(tag, "Z", occ), _join(pairs))
                continue
        _remove(record, tag, occ)
    _renumber(record, tag)


def _replace(record: Record, s: Statement) -> None:
    tag, code = s.ref.tag, s.ref.code
    old, new = s.texts
    for occ in _occurrences(record, tag):
        content = _content(record, tag, occ)
        if not code:
            record.set(name_of(tag, "Z", occ), content.replace(old, new))
            continue
        pairs = [(c, t.replace(old, new) if c == code else t)
                 for c, t in split_subfields(content)]
        if any(c == code and old in t for c, t in split_subfields(content)):
            record.set(name_of(tag, "Z", occ), _join(pairs))
    # a field whose content became empty goes, as after delete
    for occ in _occurrences(record, tag):
        if not _content(record, tag, occ).strip():
            _remove(record, tag, occ)
    _renumber(record, tag)


_ACTIONS: dict[str, Callable[[Record, Statement], None]] = {
    "set": _set, "add": _add, "delete": _delete, "replace": _replace}
