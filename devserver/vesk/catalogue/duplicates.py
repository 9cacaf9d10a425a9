"""Duplicates of new records, records brought in from MARC 21 files in particular.

Clients import a file record by record: each record is asked for as a new record of a
kind (200 ``N``), filled with the file's fields and saved (200 ``U`` with the kind).  Such
a record carries the control number of its source in 001, which the server keeps (it
stamps 001 only on records that have none); saving the same file twice would then make
every record twice.  So a *new* record is refused when it duplicates a live record of the
catalogue:

- by its control number: 001, blanks at either end dropped, equals the other record's;
- by its ISBN: the first word of a subfield a of a field 020, of which only the digits
  and the letter X are kept (``83-01-12345-x (oprawa)`` -> ``830112345X``), equals one
  of the other record's.

Only records of the same family are compared: bibliographic records (U, N, S) with
bibliographic records, authority records (A, C) with authority records.  The kinds of a
family overlap (a recording imported as a book is still the same record, a heading may
be filed as a name or a subject), while a control number of an authority file may well
look like one of the bibliographic file's.

The control number ``* nowy rekord *`` asks for a new control number: it never makes a
duplicate, and the record is saved without it, so that the server stamps its own (the
record's key, see ``records.stamp``), as it does for a new record without 001.

Records that are already in the catalogue are not compared when they are saved again
(under their own number, which never makes them their own duplicate): the demo
catalogue alone holds two records of one control number and two of one ISBN, volumes
and issues of one publication legitimately share them, and the check guards the adding
of records.  Deleted records make no duplicates.

The refusal is one error of the error list (message, field spec), tied to the field
that matched (``001Z.1.1.1.1``, or the 020 occurrence whose ISBN matched):

    Rekord jest duplikatem rekordu U12<ESC>DU12

the text names the other record as users see its number; ESC "D" and the record's key
as clients name records (the form of the database type, the one saves answer) end it,
so that clients can offer to open that record or save over it.
"""

from __future__ import annotations

import re
from typing import Iterable

from .records import CONTROL_NUMBER, KIND_BY_LETTER, NEW_CONTROL_NUMBER, Record, name_of

ESC = "\x1b"
MSG_DUPLICATE = "Rekord jest duplikatem rekordu {shown}" + ESC + "D{key}"

_NOT_ISBN = re.compile(r"[^0-9X]")


def asks_for_number(value: str) -> bool:
    """True for the control number that asks the server for a new one."""
    return value.strip() == NEW_CONTROL_NUMBER


def control_number(record: Record) -> str:
    """The record's control number as compared: 001 trimmed; "" for none and for the
    one that asks for a new number."""
    value = record.control("001").strip()
    return "" if asks_for_number(value) else value


def normal_isbn(text: str) -> str:
    """An ISBN as compared: the first word, its digits and X only (x read as X)."""
    words = text.split()
    return _NOT_ISBN.sub("", words[0].upper()) if words else ""


def isbns(record: Record) -> list[tuple[str, str]]:
    """(normalised ISBN, name of the 020 field's content variable) of every subfield a
    of the record's 020 fields that holds one."""
    out = []
    for f in record.fields("020"):
        for a in f.subfields("a"):
            isbn = normal_isbn(a)
            if isbn:
                out.append((isbn, name_of("020", "Z", f.occurrence)))
    return out


def family(kind: str) -> bool:
    """The family of a kind: True for authority records."""
    found = KIND_BY_LETTER.get(kind)
    return bool(found and found.authority)


def find_duplicate(record: Record, others: Iterable[Record]) -> tuple[Record, str] | None:
    """The first live record of the same family (other than the record itself) that
    the record duplicates, with the name of the variable that matched; None when
    there is none."""
    number = control_number(record)
    own_isbns = isbns(record)
    if not number and not own_isbns:
        return None
    mine = family(record.kind)
    by_isbn = dict(reversed(own_isbns))           # the first variable of each ISBN
    isbn_match: tuple[Record, str] | None = None
    for other in others:
        if other.deleted or (record.number and other.number == record.number):
            continue
        if family(other.kind) != mine:
            continue
        if number and control_number(other) == number:
            return other, CONTROL_NUMBER
        if isbn_match is None and by_isbn:
            for isbn, _ in isbns(other):
                if isbn in by_isbn:
                    isbn_match = other, by_isbn[isbn]
                    break
    return isbn_match
