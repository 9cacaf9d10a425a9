"""Record operations (200 and a letter): form description F, form programs A (both
from the files in ``devserver/forms``, see ``vesk.catalogue.formfiles``), new
record N, open O, leave X, save U, verify T, delete D, help H, save help I, the global
modification programs G (over a remote collection) and L (over a list of keys, see
``vesk.catalogue.global_programs``), and S, which sorts a record's components (by one of
the catalogue's sort orders, see ``vesk.catalogue.links``).

Every answer is a standard answer whose line 1 is a message (empty on success) and
line 2 the data.  Opening locks the record for the connection; another connection that
opens it is refused with "Rekord jest zablokowany przez użytkownika ...".  A successful
save ends the lock (the cataloguer is done with the record); a save or verify that
leaves errors keeps it, and the client sends X when it gives the record up.  Saving and
deleting need the right "modyfikowanie", saving help texts and global programs
"administrowanie".  A save
or verify that finds errors answers "Rekord zawiera błędy" and, in line 2, the errors
as CR-separated pairs of lines: message, field spec.  A new record that duplicates one
of the catalogue (by 001 or ISBN, see ``vesk.catalogue.duplicates``) is refused so, its
first error ending in ESC "D" and the other record's key.

Record keys come and go in the form of the server's database type (``vesk.numbering``).
First-generation ("VESK1") keys carry no kind: there the kind "" stands for a book,
and a save with an empty identifier stores a new record whose kind its variables
decide.
"""

from __future__ import annotations

import logging

from .. import faults
from ..catalogue.catalogue import MSG_NO_RECORD, MSG_UNKNOWN_KIND, kind_of_variables
from ..catalogue import global_programs, links
from ..catalogue.formfiles import form_description, form_programs
from ..catalogue.records import MSG_HAS_ERRORS, parse_changes
from ..registry import command
from ..session import Session, short
from .collections import MSG_NO_COLLECTION
from .common import catalogue, may_administer, may_modify, refusal, sub_code

RECORDS = 200
MSG_NO_FORM = "Brak formularza dla rodzaju rekordu {kind}"
MSG_NOTHING_TO_CHANGE = "Brak rekordów do zmiany"
MSG_CHANGED = "Zmienione rekordy: {changed} z {total}"

# Help for a variable that has no stored help text: by the tag of its name.
TAG_HELP = {
    "L.1": "Lider rekordu: 24 znaki; pozycja 6 typ rekordu, pozycja 7 poziom bibliograficzny",
    "001": "Numer kontrolny rekordu (nadaje serwer)",
    "005": "Data i czas ostatniej zmiany (nadaje serwer)",
    "008": "Dane kodowane: 40 znaków",
    "020": "ISBN",
    "040": "Źródło katalogowania",
    "100": "Hasło główne: nazwa osobowa",
    "110": "Hasło główne: nazwa korporatywna",
    "245": "Tytuł i oznaczenie odpowiedzialności; podpole a jest wymagane",
    "250": "Wydanie",
    "260": "Adres wydawniczy: miejsce (a), wydawca (b), data (c)",
    "300": "Opis fizyczny",
    "500": "Uwaga ogólna",
    "650": "Hasło przedmiotowe: termin",
    "700": "Hasło dodatkowe: nazwa osobowa",
    "949": "Egzemplarz: lokalizacja (a), sygnatura (h), numer egzemplarza (p)",
}


def help_text(session: Session, kind: str, name: str) -> str:
    stored = catalogue(session).store.help_text(kind, name)
    if stored is not None:
        return stored
    return TAG_HELP.get(name if name == "L.1" else name[:3], "Brak pomocy dla pola " + name)


def _error_lines(errors: list[tuple[str, str]]) -> list[str]:
    return [MSG_HAS_ERRORS, "\r".join(part for pair in errors for part in pair)]


@command(RECORDS, "record operation")
def record_operation(session: Session) -> None:
    sub = chr(sub_code(session, "FANOXUTDHIGLS", "record operation"))
    cat = catalogue(session)
    user = session.user.name if session.user else ""

    if sub in "FA":
        kind = session.read_string()
        lines = _form_lines(cat, _kind(session, kind), sub == "F")
        session.log(f"{'form' if sub == 'F' else 'form programs'} of kind {short(kind)}: "
                    + (lines[0] or f"{len(lines[1])} characters"))
        session.send_standard(lines)
    elif sub == "N":
        kind = session.read_string()
        text, message = cat.new_record_text(_kind(session, kind))
        session.log(f"new record of kind {short(kind)}: {message or 'done'}")
        session.send_standard([message] if message else ["", text])
    elif sub == "O":
        key = session.read_string()
        message = refusal(session)
        record = None
        if not message:
            record, message = cat.open(session.internal(key), session.number, user)
            message = _as_sent(message, session.internal(key), key)
        session.log(f"open {short(key)}: {message or 'locked for ' + user}")
        session.send_standard([message] if message else ["", record.transfer_text()])
    elif sub == "X":
        key = session.read_string()
        cat.leave(session.internal(key), session.number)
        session.log(f"leave {short(key)}")
        session.send_standard([""])
    elif sub in "UT":
        ident = session.read_string()
        changes = parse_changes(session.read_string())
        _save(session, sub == "U", ident, changes)
    elif sub == "D":
        key = session.read_string()
        message = may_modify(session) or _as_sent(
            cat.delete(session.internal(key), session.number), session.internal(key), key)
        session.log(f"delete {short(key)}: {message or 'done'}")
        session.send_standard([message])
    elif sub == "H":
        kind, name = session.read_string(), session.read_string()
        session.send_standard(["", help_text(session, kind, name)])
    elif sub == "I":
        kind, name, text = session.read_string(), session.read_string(), session.read_string()
        message = may_administer(session)
        if not message:
            cat.store.set_help_text(kind, name, text)
        session.log(f"save help {short(kind)} {short(name)}: {message or 'done'}")
        session.send_standard([message])
    elif sub == "G":
        collection = session.read_int32()
        text = session.read_string()
        _run_program(session, text, collection=collection)
    elif sub == "S":
        key, order = session.read_string(), session.read_string()
        message = may_modify(session) or links.sort_components(cat, key, order,
                                                               session.numbering)
        session.log(f"sort components of {short(key)} by {short(order)}: {message or 'done'}")
        session.send_standard([message])
    else:  # L
        listed = session.read_string()
        text = session.read_string()
        _run_program(session, text, listed=listed)


def _run_program(session: Session, text: str, collection: int | None = None,
                 listed: str = "") -> None:
    """G and L: a global modification program (``vesk.catalogue.global_programs``) over
    a remote collection or the records of a list (keys, each followed by "|"); keys
    of records that do not exist are passed over.  Refused without "administrowanie";
    a mistake in the program, an unknown collection, a scope without records, a record
    locked by another connection or one the program would leave with errors change
    nothing.  Answer: line 1 empty and line 2 "Zmienione rekordy: N z M", or line 1
    the message."""
    cat = catalogue(session)
    scope = f"collection {collection}" if collection is not None else f"list {short(listed)}"
    message = may_administer(session)
    records: list = []
    program = None
    if not message:
        try:
            program = global_programs.parse(text)
        except global_programs.ProgramError as exc:
            message = str(exc)
    if not message:
        if collection is not None:
            found = cat.collection_records(collection)
            if found is None:
                message = MSG_NO_COLLECTION.format(n=collection)
            records = found or []
        else:
            seen = set()
            for key in listed.split("|"):
                r = cat.record(key, session.numbering) if key.strip() else None
                if r is not None and r.number not in seen:
                    seen.add(r.number)
                    records.append(r)
        if not message and not records:
            message = MSG_NOTHING_TO_CHANGE
    changed = 0
    if not message:
        message, changed = cat.run_program(program, records, session.number,
                                           session.numbering)
    session.log(f"global program over {scope} ({len(records)} records): "
                f"{message or f'{changed} changed'}")
    session.send_standard([message] if message else
                          ["", MSG_CHANGED.format(changed=changed, total=len(records))])


def _as_sent(message: str, internal: str, sent: str) -> str:
    """A missing record's message names the key as the client sent it."""
    if message == MSG_NO_RECORD.format(key=internal):
        return MSG_NO_RECORD.format(key=sent.strip())
    return message


def _form_lines(cat, kind: str, description: bool) -> list[str]:
    """The answer to F (the form description of a kind) or A (its form programs):
    an empty line and the text, lines separated by CR; for a kind the catalogue does
    not have, the one line "Nieznany rodzaj rekordu: X".  A kind without programs
    gets an empty text."""
    letter = kind.strip().upper()
    if len(kind.strip()) != 1 or cat.kind(letter) is None:
        return [MSG_UNKNOWN_KIND.format(kind=kind)]
    if description:
        text = form_description(letter)
        return [MSG_NO_FORM.format(kind=letter)] if text is None else ["", text]
    return ["", form_programs(letter)]


def _kind(session: Session, kind: str) -> str:
    """A kind as the client names it; first-generation clients name books ""."""
    return "U" if session.numbering.first_generation and not kind.strip() else kind


def _save(session: Session, storing: bool, ident: str, changes: list[tuple[str, str]]) -> None:
    cat = catalogue(session)
    what = "save" if storing else "verify"
    if session.numbering.first_generation and not ident.strip():
        target = kind_of_variables(changes)      # a new record of a first-generation client
    else:
        target = session.internal(ident)
    message = may_modify(session) if storing else refusal(session)
    if message:
        session.log(f"{what} {short(ident)}: {message}")
        session.send_standard([message])
        return
    dropping = (storing and faults.DROP_MID_SAVE in session.faults
                and session.config.faults.take_drop())
    # drop-after-save: stored as usual, then the connection goes without a word.
    vanishing = (storing and not dropping and faults.DROP_AFTER_SAVE in session.faults
                 and session.config.faults.take_drop())
    if storing:
        result = cat.save(target, changes, session.number, store=not dropping,
                          numbering=session.numbering)
    else:
        result = cat.check(target, changes, session.number, numbering=session.numbering)
    result.message = _as_sent(result.message, target, ident)
    if result.errors:
        lines = _error_lines(result.errors)
    elif result.message:
        lines = [result.message]
    else:
        lines = ["", session.numbering.external(result.key)] if storing else [""]
    session.log(f"{what} {short(ident)} ({len(changes)} changes): "
                + (f"{len(result.errors)} errors" if result.errors
                   else result.message or (result.key or "valid")))
    if dropping:
        session.send_half_and_close(session.standard_lines(session.reply(), lines),
                                    faults.DROP_MID_SAVE + " (not stored)")
        return
    if vanishing:
        session.log(faults.DROP_AFTER_SAVE + f" (stored {short(ident)}): closing without an answer",
                    logging.WARNING)
        session.close()
        return
    session.send_standard(lines)
