"""Booking (38) and the circulation requests (150, 151).

Booking reads one string of "&" name "=" value pairs and answers one string of the same
form (in values "%" and "&" are written %25 and %26); what the operations do is in
``vesk.catalogue.readers``:

| op | Reads | Answers ("&wynik=T" and) |
|---|---|---|
| A | nazwisko (or bar: a barcode or card number), haslo | karta, nazwisko, bar |
| R, r | sn, karta, haslo | sn, bar, nazwisko (the copy is reserved) |
| W, w | sn, karta, haslo | sn, bar, nazwisko when the copy was on the shelf (reserved); bar, nazwisko when it was out (ordered) |
| S, U | sn, karta, haslo | sn, bar, nazwisko (the order / reservation is deleted) |
| P | sn, karta, haslo | sn, termin (the new date of return), bar, nazwisko (the loan is prolonged) |
| H | nowe, karta, haslo | bar, nazwisko (the password is changed; at most 10 characters) |
| T | karta, haslo | ok: a summary of the reader's account |

A refusal is "&wynik=Z&err=" and the message: a wrong password or unknown reader, a copy
that is unknown, already reserved or out, ... .  A request without the pair "haslo"
names no reader: it only looks the copy "sn" up and changes nothing ("&ok=1&wynik=T&sn=
...&rekord=..." for a known copy of an order, "&ok=0&wynik=Z&err=..." for an unknown one,
"&ok=1&wynik=T" for anything else).  Passwords ("haslo", "nowe") never reach the log.

150 and 151 read exactly the arguments of their sub-code and answer a standard answer
of an empty message line followed by the arguments (integers in decimal).
"""

from __future__ import annotations

from ..catalogue import readers
from ..registry import command
from ..session import Session, short
from .common import catalogue, sub_code
from .withdrawal import find_copy

BOOKING = 38
CIRCULATION = 150
REGISTRY = 151
MONEY = 18
NEWER_MONEY = "20171113"     # "VESK3" servers from this version take six texts

# sub-code -> number of text arguments
TEXTS = {11: 0, 1: 1, 3: 1, 12: 1, 4: 1, 31: 2, 2: 2, 19: 2, 10: 1, 6: 1, 29: 2, 26: 2,
         25: 1, 7: 3, 22: 3, 8: 1, 21: 3, 9: 2, 30: 2, 14: 1, 13: 2, 15: 2, 34: 4, 20: 3,
         33: 2, 16: 1, 17: 2, MONEY: 3, 23: 0, 24: 2, 27: 0, 28: 1, 32: 4}


def money_texts(session: Session) -> int:
    cfg = session.config
    return 6 if cfg.db_type == "VESK3" and cfg.version >= NEWER_MONEY else 3


@command(BOOKING, "booking")
def booking(session: Session) -> None:
    text = session.read_string()
    if readers.value(text, "haslo") is None:
        answer = _look_up(session, text)
    else:
        cat = catalogue(session)
        with cat.lock:
            answer = readers.of(cat).booking(text)
    session.log(f"booking {short(readers.masked(text))} -> {short(answer)}")
    session.send_string(answer)


def _look_up(session: Session, text: str) -> str:
    op = readers.value(text, "op") or ""
    copy = readers.value(text, "sn") or ""
    if op in ("W", "w", "R", "r"):
        found = find_copy(session, copy)
        if found:
            return readers.pairs(("ok", "1"), ("wynik", "T"), ("sn", found[1]),
                                 ("rekord", session.numbering.of(found[0])))
        return readers.pairs(("ok", "0"), ("wynik", "Z"), ("err", f"Nie ma egzemplarza {copy}"))
    return readers.pairs(("ok", "1"), ("wynik", "T"))


@command(CIRCULATION, "circulation")
def circulation(session: Session) -> None:
    sub = sub_code(session, tuple(TEXTS), "circulation")
    count = money_texts(session) if sub == MONEY else TEXTS[sub]
    args = [session.read_string() for _ in range(count)]
    session.log(f"circulation {sub} with {count} texts")
    session.send_standard([""] + args)


@command(REGISTRY, "registry")
def registry(session: Session) -> None:
    sub = sub_code(session, (73, 86), "registry")
    args = [session.read_string()]
    if sub == 73:
        args.append(str(session.read_int32()))
    session.log(f"registry {sub} {short(args[0])}")
    session.send_standard([""] + args)
