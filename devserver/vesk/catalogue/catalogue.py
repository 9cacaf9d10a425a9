"""The catalogue: records in memory over the SQLite store, their indexes, the record
locks of open records and the remote collections.

One ``Catalogue`` serves all connections; every public method takes its lock.  Locks
and collections belong to the connection (session number) that made them and go when
it ends.
"""

from __future__ import annotations

import threading
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field
from pathlib import Path
from typing import TYPE_CHECKING

from ..auth import User
from ..polish import fold
from ..numbering import VESK3, display_form
from . import attachments, links, marcxml, services as services_kind
from .duplicates import MSG_DUPLICATE, find_duplicate
from .indexes import INDEX_BY_ID, IndexSet
from .pictures import PictureFolder
from .records import (KINDS, MSG_HAS_ERRORS, SERVICES, Kind, Record,
                      apply_changes, bibliographic_kind, name_of, new_record_variables, parse_key, stamp,
                      place_heading_under_real_tag, validate)
from .store import Store

if TYPE_CHECKING:
    from ..numbering import Numbering
    from .global_programs import Program

MSG_LOCKED = "Rekord jest zablokowany przez użytkownika {user}"
MSG_NO_RECORD = "Rekord {key} nie istnieje"
MSG_UNKNOWN_KIND = "Nieznany rodzaj rekordu: {kind}"
MSG_PROGRAM_STOPPED = "{key}: {message}; program nie został wykonany"
ORDER_PREFIX = "order:"
FIRST_COPY_ID = 20_000_000


# The title of a blank record made to be linked below a document.
PLACEHOLDER_TITLE = ("245Z.1.1.1.1", "^aNowy rekord")


def _only_link(changes: list[tuple[str, str]]) -> bool:
    """Whether a save carries nothing but (at most) the record's parent link."""
    return all(name in (links.LEGACY_LINK, links.LINK_NAME) for name, _ in changes)


class CatalogueError(Exception):
    """The catalogue cannot be opened or built."""


@dataclass
class Collection:
    number: int
    numbers: list[int]
    owner: int              # session number of the connection that made it
    query: str = ""


@dataclass
class SaveResult:
    key: str = ""                                  # the saved record's key
    message: str = ""                              # non-empty: nothing was saved
    errors: list[tuple[str, str]] = field(default_factory=list)


def authority_kind(variables: list[tuple[str, str]]) -> str:
    """Subject headings (15X, 18X) make a subject authority, anything else a name."""
    tags = {n[:3] for n, _ in variables}
    return "C" if tags & {"150", "151", "155", "180", "181", "182", "185"} else "A"


def kind_of_variables(variables: list[tuple[str, str]]) -> str:
    """The kind a record's variables make: authority kinds by their heading, the
    others by the leader (books when there is none)."""
    leader = dict(variables).get("L.1", "")
    if leader[6:7] == "z":
        return authority_kind(variables)
    return bibliographic_kind(leader) if len(leader) > 7 else "U"


def copy_field(record: Record) -> str:
    """The holdings field a loaded bibliographic record gets: one copy, with its
    identifier in subfield p, call number in h and location in a."""
    call = ""
    for tag in ("050", "090", "082"):
        for f in record.fields(tag):
            call = " ".join(s.strip() for s in f.subfields("ab") if s.strip())
            if call:
                break
        if call:
            break
    call = call or f"SYG-{record.number}"
    copy_id = FIRST_COPY_ID + record.number
    return f"^aWypożyczalnia ^h{call} ^p{copy_id}"


def load_demo(data_dir: Path) -> list[tuple[Record, str]]:
    """The records of every MARC XML file of a folder, in file name order, numbered
    from 1; bibliographic records without holdings get one copy (field 949)."""
    files = sorted(data_dir.glob("*.xml"))
    if not files:
        raise CatalogueError(f"no MARC XML files in {data_dir}")
    out: list[tuple[Record, str]] = []
    for path in files:
        try:
            found = marcxml.read_file(path)
        except ET.ParseError as exc:
            raise CatalogueError(f"{path}: {exc}") from exc
        for variables in found:
            leader = dict(variables).get("L.1", "")
            kind = (authority_kind(variables) if leader[6:7] == "z"
                    else bibliographic_kind(leader))
            record = Record(len(out) + 1, kind, variables)
            if not record.authority and not record.fields("949"):
                record.set(name_of("949", "Z", 1), copy_field(record))
            out.append((record, path.name))
    return out


class Catalogue:
    def __init__(self, db_path: str, data_dir: Path | None = None,
                 reset: bool = False, pictures: Path | str | None = None,
                 services: bool = False) -> None:
        self.lock = threading.RLock()
        self.db_path = db_path
        # The record kinds served: the services kind only when asked for.
        self.kinds: tuple[Kind, ...] = KINDS + ((SERVICES,) if services else ())
        self.services = services
        self.pictures = PictureFolder(pictures)      # the picture files (default folder)
        if reset and Store.exists(db_path):
            Path(db_path).unlink()
        existed = Store.exists(db_path)
        self.store = Store(db_path)
        self.built = False
        if not self.store.is_built():
            try:
                if data_dir is None:
                    raise CatalogueError("the database does not exist and no data folder "
                                         "is given")
                self.store.create(load_demo(Path(data_dir)))
                for name, data in attachments.demo_files():
                    self.store.put_blob(attachments.DEMO_RECORD, name, data)
            except BaseException:
                self.store.close()
                if not existed and db_path != ":memory:":
                    Path(db_path).unlink(missing_ok=True)   # no half-built database
                raise
            self.built = True
        self.records: dict[int, Record] = {r.number: r for r in self.store.load_records()}
        # the order of each parent's components (request 200 "S"), kept in the database
        self.component_orders: dict[int, str] = {
            int(name[len(ORDER_PREFIX):]): value
            for name, value in self.store.meta_items(ORDER_PREFIX)}
        if services:
            self._add_services_records()
        self._add_structure_records()
        self._indexes: IndexSet | None = None
        self._headings: dict[tuple[str, ...], dict[int, list[str]]] = {}
        self.locks: dict[int, tuple[int, str]] = {}     # record -> (session, user)
        self.collections: dict[int, Collection] = {}
        self._next_collection = 1

    def close(self) -> None:
        self.store.close()

    def kind(self, letter: str) -> Kind | None:
        """A kind the catalogue serves, by its letter (either case, blanks around it
        ignored)."""
        wanted = letter.strip().upper()
        return next((k for k in self.kinds if k.letter == wanted), None)

    def _add_services_records(self) -> None:
        """The demo records of the services kind, unless the catalogue has ever held a
        record of it (a deleted one counts: the demo is not brought back)."""
        if any(r.kind == SERVICES.letter for r in self.records.values()):
            return
        first = self.free_numbers(2)
        target = f"{SERVICES.letter}{first + 1}"
        for number, variables in enumerate(services_kind.demo_variables(target), first):
            r = Record(number, SERVICES.letter, list(variables))
            stamp(r)
            self.store.save_record(r)
            self.records[number] = r
        for name, data in attachments.demo_files():
            self.store.put_blob(f"{SERVICES.letter}{first}", name, data)

    def free_numbers(self, count: int, above: int = 0) -> int:
        """The first of ``count`` consecutive numbers above ``above`` that no record
        (a deleted one included) has.  New records fill the numbers below the demo
        structure's before they go on after it."""
        n = above + 1
        while any(n + i in self.records for i in range(count)):
            n += 1
        return n

    def _add_structure_records(self) -> None:
        """The demo structure (``links.demo_records``), unless the catalogue has ever
        held one of its records."""
        mark = links.DEMO_MARK
        if any(r.control("001").startswith(mark) for r in self.records.values()):
            return
        count = len(links.demo_records(0))
        first = self.free_numbers(count, links.DEMO_FIRST - 1)
        for number, variables in links.demo_records(first):
            r = Record(number, "U", list(variables))
            stamp(r)
            self.store.save_record(r)
            self.records[number] = r

    def set_component_order(self, number: int, order: str) -> None:
        with self.lock:
            self.component_orders[number] = order
            self.store.set_meta(ORDER_PREFIX + str(number), order)

    # --- records and indexes -----------------------------------------------------------

    @property
    def indexes(self) -> IndexSet:
        with self.lock:
            if self._indexes is None:
                self._indexes = IndexSet(self.live())
                self._headings = {}
            return self._indexes

    def changed(self) -> None:
        with self.lock:
            self._indexes = None

    def live(self) -> list[Record]:
        return [r for r in self.records.values() if not r.deleted]

    def record(self, key: str, numbering: "Numbering | None" = None) -> Record | None:
        """A live record by its key ("U12"; the number alone is accepted too), or by a
        key in the form of a database type's numbering."""
        parsed = numbering.parse(key) if numbering else parse_key(key)
        if not parsed:
            return None
        kind, number = parsed
        with self.lock:
            r = self.records.get(number)
        if r is None or r.deleted or (kind and kind != r.kind):
            return None
        return r

    def count(self) -> int:
        with self.lock:
            return len(self.live())

    # --- searching (the query language's view of the catalogue) -------------------------

    def all_numbers(self) -> set[int]:
        with self.lock:
            return {r.number for r in self.live()}

    def headings(self, index_ids: tuple[str, ...]) -> dict[int, list[str]]:
        """Folded headings per record number, over some indexes."""
        with self.lock:
            ix = self.indexes
            if index_ids not in self._headings:
                out: dict[int, list[str]] = {}
                for i in index_ids:
                    for e in ix.entries.get(i, []):
                        out.setdefault(e.record.number, []).append(fold(e.heading))
                self._headings[index_ids] = out
            return self._headings[index_ids]

    def sort_headings(self, index_id: str) -> dict[int, str]:
        out: dict[int, str] = {}
        for e in self.indexes.entries.get(index_id, []):
            out.setdefault(e.record.number, e.sort)
        return out

    def collection_numbers(self, number: int) -> list[int] | None:
        with self.lock:
            c = self.collections.get(number)
            return list(c.numbers) if c else None

    def numbers_of_keys(self, keys: list[str],
                        numbering: "Numbering | None" = None) -> set[int]:
        return {r.number for k in keys if (r := self.record(k, numbering))}

    # --- remote collections --------------------------------------------------------------

    def add_collection(self, numbers: list[int], owner: int, query: str) -> Collection:
        with self.lock:
            c = Collection(self._next_collection, numbers, owner, query)
            self._next_collection += 1
            self.collections[c.number] = c
            return c

    def remove_collection(self, number: int) -> bool:
        with self.lock:
            return self.collections.pop(number, None) is not None

    def collection_records(self, number: int) -> list[Record] | None:
        with self.lock:
            c = self.collections.get(number)
            if c is None:
                return None
            return [r for n in c.numbers
                    if (r := self.records.get(n)) is not None and not r.deleted]

    # --- record locks ------------------------------------------------------------------

    def _locked_by_other(self, number: int, session: int) -> str:
        holder = self.locks.get(number)
        if holder and holder[0] != session:
            return MSG_LOCKED.format(user=holder[1])
        return ""

    def open(self, key: str, session: int, user: str) -> tuple[Record | None, str]:
        """Locks a record for a connection: (record, "") or (None, message)."""
        with self.lock:
            r = self.record(key)
            if r is None:
                return None, MSG_NO_RECORD.format(key=key.strip())
            refusal = self._locked_by_other(r.number, session)
            if refusal:
                return None, refusal
            self.locks[r.number] = (session, user)
            return r, ""

    def leave(self, key: str, session: int) -> None:
        with self.lock:
            r = self.record(key)
            if r and self.locks.get(r.number, (None,))[0] == session:
                del self.locks[r.number]

    def session_ended(self, session: int) -> None:
        """Releases a connection's locks and remote collections."""
        with self.lock:
            for number in [n for n, (s, _) in self.locks.items() if s == session]:
                del self.locks[number]
            for number in [n for n, c in self.collections.items() if c.owner == session]:
                del self.collections[number]

    def release_locks(self, session: int) -> None:
        with self.lock:
            for number in [n for n, (s, _) in self.locks.items() if s == session]:
                del self.locks[number]

    # --- new, verify, save, delete ------------------------------------------------------

    def new_record_text(self, kind_text: str) -> tuple[str, str]:
        """(transfer text, "") of a new record of a kind, or ("", message)."""
        kind = self.kind(kind_text)
        if kind is None:
            return "", MSG_UNKNOWN_KIND.format(kind=kind_text)
        return Record(0, kind.letter, new_record_variables(kind)).transfer_text(), ""

    def _candidate(self, ident: str, changes: list[tuple[str, str]],
                   session: int) -> tuple[Record | None, str]:
        """The record as it would be after the changes, without storing it (a new one,
        number 0, when ``ident`` is a kind letter)."""
        text = ident.strip()
        kind = self.kind(text) if len(text) == 1 else None
        if kind is not None:
            r = Record(0, kind.letter, new_record_variables(kind))
        else:
            existing = self.record(text)
            if existing is None:
                return None, MSG_NO_RECORD.format(key=text)
            refusal = self._locked_by_other(existing.number, session)
            if refusal:
                return None, refusal
            r = Record(existing.number, existing.kind, list(existing.variables))
        apply_changes(r, links.link_changes(r, changes), new=r.number == 0)
        if r.number == 0 and not r.authority and _only_link(changes) and not r.fields("245"):
            # A blank record asked for below a document (the links window's "Dodaj rekord"):
            # it gets a title to show until the cataloguer writes its own.
            r.set(PLACEHOLDER_TITLE[0], PLACEHOLDER_TITLE[1])
        return r, ""

    def duplicate_error(self, r: Record, numbering: "Numbering") -> tuple[str, str] | None:
        """The error that refuses a new record duplicating a live one (see
        ``duplicates``), naming that record in the form of the database type."""
        if r.number:
            return None                  # records saved again are not compared
        found = find_duplicate(r, self.records.values())
        if found is None:
            return None
        other, name = found
        key = numbering.of(other)
        return MSG_DUPLICATE.format(shown=display_form(numbering.db_type, key), key=key), name

    def _verified(self, ident: str, changes: list[tuple[str, str]], session: int,
                  numbering: "Numbering") -> tuple[Record | None, SaveResult | None]:
        """The record as it would be saved, or the answer that refuses it: a new record
        that duplicates another one has that error first, before its others."""
        r, message = self._candidate(ident, changes, session)
        if r is None:
            return None, SaveResult(message=message)
        place_heading_under_real_tag(r)
        duplicate = self.duplicate_error(r, numbering)
        errors = ([duplicate] if duplicate else []) + validate(r)
        if errors:
            return None, SaveResult(message=MSG_HAS_ERRORS, errors=errors)
        return r, None

    def check(self, ident: str, changes: list[tuple[str, str]], session: int,
              numbering: "Numbering" = VESK3) -> SaveResult:
        with self.lock:
            r, refusal = self._verified(ident, changes, session, numbering)
            if refusal:
                return refusal
            return SaveResult(key=r.key if r.number else "")

    def save(self, ident: str, changes: list[tuple[str, str]], session: int,
             store: bool = True, numbering: "Numbering" = VESK3) -> SaveResult:
        """Verifies and stores a record (a new one when ``ident`` is a kind letter).
        With ``store`` false everything happens but the storing.  ``numbering`` writes
        the keys of the errors' texts."""
        with self.lock:
            r, refusal = self._verified(ident, changes, session, numbering)
            if refusal:
                return refusal
            if r.number == 0:
                r.number = self.free_numbers(1)
            stamp(r)
            if store:
                self.store.save_record(r)
                self.records[r.number] = r
                self.changed()
            # A successful save ends the saver's lock; a refused one (above) keeps it.
            if self.locks.get(r.number, (None,))[0] == session:
                del self.locks[r.number]
            return SaveResult(key=r.key)

    def delete(self, key: str, session: int) -> str:
        with self.lock:
            r = self.record(key)
            if r is None:
                return MSG_NO_RECORD.format(key=key.strip())
            refusal = self._locked_by_other(r.number, session)
            if refusal:
                return refusal
            r.deleted = True
            self.store.save_record(r)
            self.locks.pop(r.number, None)
            self.changed()
            return ""

    # --- global modification programs ---------------------------------------------------

    def run_program(self, program: "Program", records: list[Record], session: int,
                    numbering: "Numbering" = VESK3) -> tuple[str, int]:
        """Runs a global modification program over records, all or nothing: every
        record is changed on a copy and checked first; a record another connection
        holds, or one the program would leave with errors, stops the run with
        ("KEY: message; program nie został wykonany", 0) and nothing is stored.
        Otherwise the changed records are stored in one transaction: ("", how many
        changed).  Records the program leaves as they were are not saved again."""
        with self.lock:
            changed: list[Record] = []
            for r in records:
                refusal = self._locked_by_other(r.number, session)
                if refusal:
                    return MSG_PROGRAM_STOPPED.format(key=numbering.of(r), message=refusal), 0
                copy = Record(r.number, r.kind, list(r.variables))
                if not program.apply(copy):
                    continue
                errors = validate(copy)
                if errors:
                    return MSG_PROGRAM_STOPPED.format(key=numbering.of(r),
                                                      message=errors[0][0]), 0
                changed.append(copy)
            for r in changed:
                stamp(r)
            if changed:
                self.store.save_records(changed)
                for r in changed:
                    self.records[r.number] = r
                self.changed()
            return "", len(changed)

    # --- users --------------------------------------------------------------------------

    def user(self, name: str) -> User | None:
        with self.lock:
            return self.store.user(name)

    def set_password(self, name: str, password: str) -> None:
        with self.lock:
            self.store.set_password(name, password)

    def index_label(self, index_id: str) -> str:
        idef = INDEX_BY_ID.get(index_id)
        return idef.label if idef else index_id
