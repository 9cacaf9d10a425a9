"""Booking (38) and the circulation requests (150, 151).

Booking reads one string of "&" name "=" value pairs and answers one string of the same
form: "&ok=1&wynik=T&sn=..." with a message for an order ("op" W, w, R or r) of a known
copy ("sn"), "&ok=0&wynik=Z&err=..." for an unknown one, "&ok=1&wynik=T" for anything
else.  In values "%" and "&" are written %25 and %26.

150 and 151 read exactly the arguments of their sub-code and answer a standard answer
of an empty message line followed by the arguments (integers in decimal).
"""

from __future__ import annotations

import re

from ..registry import command
from ..session import Session, short
from .common import sub_code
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


def _value(text: str, name: str) -> str:
    marker = f"&{name}="
    start = text.find(marker)
    if start < 0:
        return ""
    start += len(marker)
    end = text.find("&", start)
    raw = text[start:] if end < 0 else text[start:end]
    return re.sub(r"%([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), raw)


def _pairs(*pairs: tuple[str, str]) -> str:
    return "".join(f"&{n}=" + v.replace("%", "%25").replace("&", "%26") for n, v in pairs)


@command(BOOKING, "booking")
def booking(session: Session) -> None:
    text = session.read_string()
    op = _value(text, "op")
    copy = _value(text, "sn")
    if op in ("W", "w", "R", "r"):
        found = find_copy(session, copy)
        if found:
            answer = _pairs(("ok", "1"), ("wynik", "T"), ("sn", found[1]),
                            ("rekord", session.numbering.of(found[0])))
        else:
            answer = _pairs(("ok", "0"), ("wynik", "Z"),
                            ("err", f"Nie ma egzemplarza {copy}"))
    else:
        answer = _pairs(("ok", "1"), ("wynik", "T"))
    session.log(f"booking {short(text)} -> {short(answer)}")
    session.send_string(answer)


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
