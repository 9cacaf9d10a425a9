"""Remote collections: GetCollection (15) runs a query (``vesk.query``) and keeps the
result under a number; RemoveCollection (6) releases it.  Index code 99 (mode = the
collection's number) walks a collection, and reports (100) list it.

The filter switches of the connection (request 202) narrow every result: the first
drops authority records, the second keeps records with copies only.
"""

from __future__ import annotations

from ..catalogue import Catalogue
from ..catalogue.structure import DEFAULT_FILTERS
from ..query import QueryError, run
from ..registry import command
from ..session import Session, short
from .common import catalogue

GET_COLLECTION = 15
REMOVE_COLLECTION = 6
MSG_EMPTY_RESULT = "Nie znaleziono rekordów spełniających warunki zapytania"
MSG_NO_COLLECTION = "Nie ma kolekcji {n}"
PROGRESS_FROM = 50        # searches over this many records report their progress


def filter_switches(session: Session) -> str:
    return session.filters or DEFAULT_FILTERS


def apply_filters(session: Session, cat: Catalogue, numbers: list[int]) -> list[int]:
    switches = filter_switches(session)
    on = [s in "Tt" for s in switches]
    out = []
    for n in numbers:
        r = cat.records.get(n)
        if r is None or r.deleted:
            continue
        if on[0] and r.authority:
            continue
        if len(on) > 1 and on[1] and not r.has_copies():
            continue
        out.append(n)
    return out


class _Searcher:
    """The catalogue as the query language sees it, reading the record keys of
    REKORD in the form of the session's database type."""

    def __init__(self, cat: Catalogue, session: Session) -> None:
        self._cat = cat
        self._numbering = session.numbering

    def __getattr__(self, name: str):
        return getattr(self._cat, name)

    def numbers_of_keys(self, keys: list[str]) -> set[int]:
        return self._cat.numbers_of_keys(keys, self._numbering)


@command(GET_COLLECTION, "get collection")
def get_collection(session: Session) -> None:
    text = session.read_string()
    cat = catalogue(session)
    with cat.lock:
        total = cat.count()
        try:
            numbers = apply_filters(session, cat, run(text, _Searcher(cat, session)))
        except QueryError as exc:
            session.log(f"query {short(text)}: {exc}")
            session.send_record([str(exc)])
            return
        coll = cat.add_collection(numbers, session.number, text)
    progress = ()
    if total >= PROGRESS_FROM:
        progress = (f"Przeszukano {total} rekordów", f"Znaleziono {len(numbers)}")
    lines = [str(coll.number), str(len(numbers))]
    if not numbers:
        lines.append(MSG_EMPTY_RESULT)
    session.log(f"query {short(text)} -> collection {coll.number} of {len(numbers)}")
    session.send_record(lines, progress=progress)


@command(REMOVE_COLLECTION, "remove collection")
def remove_collection(session: Session) -> None:
    number = session.read_int32()
    removed = catalogue(session).remove_collection(number)
    session.log(f"remove collection {number}: {'done' if removed else 'unknown'}")
    session.send_record([""] if removed else [MSG_NO_COLLECTION.format(n=number)])
