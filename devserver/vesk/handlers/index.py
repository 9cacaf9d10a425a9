"""Index entries: locate (50), first (55), next (56), last (57) and previous (58).

Every request carries the index code, the selector (the display format of the entry's
display line) and the mode; the record answer is the entry's lines, line 1 being its
key, or no record.  What each code, mode and restriction show is in
``vesk.catalogue.views``.
"""

from __future__ import annotations

from ..catalogue import views
from ..registry import command
from ..session import Session, short
from .common import catalogue

GET_ENTRY, FIRST, NEXT, LAST, PREVIOUS = 50, 55, 56, 57, 58


def _answer(session: Session, what: str, code: int, selector: int, entry) -> None:
    cat = catalogue(session)
    session.log(f"{what} code {code} -> {short(entry.key) if entry else 'none'}")
    session.send_record(views.lines(cat, code, entry, selector, session.numbering)
                        if entry else [])


def _view(session: Session, code: int, mode: int, restriction: str):
    return views.resolve(catalogue(session), code, mode, restriction, session.numbering)


def _head(session: Session) -> tuple[int, int, int]:
    return session.read_int32(), session.read_int32(), session.read_int32()


@command(GET_ENTRY, "get entry")
def get_entry(session: Session) -> None:
    code, selector, mode = _head(session)
    key = session.read_string()
    with catalogue(session).lock:
        entry = views.find(catalogue(session), code, mode, key, session.numbering)
        _answer(session, f"entry {short(key)}", code, selector, entry)


@command(FIRST, "first entry")
def first_entry(session: Session) -> None:
    code, selector, mode = _head(session)
    restriction = session.read_string()
    start = session.read_string()
    with catalogue(session).lock:
        entry = _view(session, code, mode, restriction).first(start)
        _answer(session, f"first mode {mode} {short(restriction)} {short(start)}",
                code, selector, entry)


@command(LAST, "last entry")
def last_entry(session: Session) -> None:
    code, selector, mode = _head(session)
    restriction = session.read_string()
    start = session.read_string()
    with catalogue(session).lock:
        entry = _view(session, code, mode, restriction).last(start)
        _answer(session, f"last mode {mode} {short(restriction)}", code, selector, entry)


@command(NEXT, "next entry")
def next_entry(session: Session) -> None:
    code, selector, mode = _head(session)
    current = session.read_string()
    restriction = session.read_string()
    with catalogue(session).lock:
        entry = _view(session, code, mode, restriction).next(current)
        _answer(session, f"next {short(current)}", code, selector, entry)


@command(PREVIOUS, "previous entry")
def previous_entry(session: Session) -> None:
    code, selector, mode = _head(session)
    current = session.read_string()
    restriction = session.read_string()
    with catalogue(session).lock:
        entry = _view(session, code, mode, restriction).previous(current)
        _answer(session, f"previous {short(current)}", code, selector, entry)
