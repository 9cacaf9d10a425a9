"""Withdrawal of copies (140) and stocktaking (141).

The server keeps no withdrawal or stocktaking state; the answers have the shapes the
client reads:

| Request | Answer |
|---|---|
| 140/1 mark (text, one character) | one empty line |
| 140/2 cancel, 140/3 select, 140/5 cancel protocol (text) | one empty line |
| 140/4 protocol (text, text) | empty line, protocol number "UB/" year "/" n |
| 140/7 defaults (text, text) | four lines: empty, "A", a description, the second text; six lines (two numbers added, 1 and 100) when the first text ends with "2" |
| 140/6 do (text, text, int, int) | one empty line |
| 140/8 barcode (text) | a known copy: empty, record key, title, copy identifier; otherwise one line, a message |
| 141/2 mark, 141/3 hole (byte, text) | one empty line; a message for an unknown copy identifier |
"""

from __future__ import annotations

import itertools
from datetime import date

from ..catalogue import display
from ..registry import command
from ..session import Session, short
from .common import catalogue, sub_code

WITHDRAWAL = 140
STOCKTAKING = 141
MSG_NO_COPY = "Nie znaleziono egzemplarza o kodzie {code}"

_protocols = itertools.count(1)


def find_copy(session: Session, code: str):
    """(record, copy identifier) of a barcode or copy identifier, or None."""
    wanted = code.strip().lstrip("0")
    if not wanted:
        return None
    for e in catalogue(session).indexes.entries["EGZ"]:
        if e.heading.lstrip("0") == wanted:
            return e.record, e.heading
    return None


@command(WITHDRAWAL, "withdrawal")
def withdrawal(session: Session) -> None:
    sub = sub_code(session, (1, 2, 3, 4, 5, 6, 7, 8), "withdrawal")
    if sub == 1:
        text, mark = session.read_string(), session.read_string()
        lines = [""]
        what = f"mark {short(text)} {short(mark)}"
    elif sub in (2, 3, 5):
        text = session.read_string()
        lines = [""]
        what = f"{ {2: 'cancel', 3: 'select', 5: 'cancel protocol'}[sub] } {short(text)}"
    elif sub == 4:
        session.read_string()
        session.read_string()
        lines = ["", f"UB/{date.today().year}/{next(_protocols)}"]
        what = "protocol"
    elif sub == 7:
        first, second = session.read_string(), session.read_string()
        lines = ["", "A", "Ubytkowanie egzemplarzy", second]
        if first.endswith("2"):
            lines += ["1", "100"]
        what = f"defaults {short(first)}"
    elif sub == 6:
        session.read_string()
        session.read_string()
        session.read_int32()
        session.read_int32()
        lines = [""]
        what = "do"
    else:
        code = session.read_string()
        found = find_copy(session, code)
        if found:
            record, copy_id = found
            lines = ["", session.numbering.of(record), display.title(record), copy_id]
        else:
            lines = [MSG_NO_COPY.format(code=code)]
        what = f"barcode {short(code)}"
    session.log(f"withdrawal {what}")
    session.send_standard(lines)


@command(STOCKTAKING, "stocktaking")
def stocktaking(session: Session) -> None:
    sub = sub_code(session, (2, 3), "stocktaking")
    number = session.read_byte()
    code = session.read_string()
    known = find_copy(session, code) is not None
    session.log(f"stocktaking {'mark' if sub == 2 else 'hole'} {number} {short(code)}")
    session.send_standard(["" if known else MSG_NO_COPY.format(code=code)])
