"""Reports (100) and programs (201).

Reports arrive as block downloads (``vesk.catalogue.reports``):

| Sub-code | Request | Records |
|---|---|---|
| 1 | collection, report | the remote collection (report 0 = its keys: CollectionSense) |
| 6 | collection, report, parameters | the same, parameters named in the header |
| 2 | report, list | the records of a list of keys, each followed by "|" |
| 7 | report, parameters, list | the same with parameters |
| 3 | report, procedure | the records of the procedure's variable "#.1" (a list as above; a report run by name for one record), none, or the whole catalogue for a report with a window of its own; the procedure text is named in the header ("BMP|name|": the icon report's picture) |

An unknown collection or report gets the "nothing to send" answer.  Every report is
preceded by a progress message.

Programs: "X" runs one (id, values text, record list: keys each followed by "|", or
"@" and a remote collection's number; a form's values text may carry the list too, as
the variable "#.1"); "D" answers a program's default values.  Program 1 rebuilds the
indexes (administrators only); program 2 appends a note (field 500) to the listed
records (right "modyfikowanie"); the account programs (call names "ZAM...") act for the
reader whose card and password their values carry (``vesk.catalogue.readers``).
"""

from __future__ import annotations

from datetime import date

from ..catalogue import readers
from ..catalogue.forms import values
from ..catalogue.reports import produce
from ..catalogue.structure import PROGRAM_BY_ID, REPORT_BY_ID
from ..registry import command
from ..session import Session, short
from .common import catalogue, refusal, sub_code

REPORTS = 100
PROGRAMS_CODE = 201
MSG_UNKNOWN_PROGRAM = "Nieznany program {id}"
MSG_NO_NOTE = "Podaj treść uwagi"
MSG_NO_RECORDS = "Brak rekordów do zmiany"
NOTE_TAG = "500"


def _listed(session: Session, text: str):
    """The records of a list: keys each followed by "|", or "@" and a collection."""
    cat = catalogue(session)
    if text.strip().startswith("@"):
        number = text.strip()[1:]
        return cat.collection_records(int(number)) or [] if number.isdigit() else []
    return [r for k in text.split("|")
            if k.strip() and (r := cat.record(k, session.numbering))]


@command(REPORTS, "report")
def report(session: Session) -> None:
    sub = sub_code(session, (1, 2, 3, 6, 7), "report")
    cat = catalogue(session)
    parameters = procedure = ""
    if sub in (1, 6):
        collection = session.read_int32()
        number = session.read_int32()
        if sub == 6:
            parameters = session.read_string()
        records = cat.collection_records(collection)
        what = f"report {number} over collection {collection}"
    elif sub in (2, 7):
        number = session.read_int32()
        if sub == 7:
            parameters = session.read_string()
        records = _listed(session, session.read_string())
        what = f"report {number} over a list"
    else:
        number = session.read_int32()
        procedure = session.read_string()
        known = REPORT_BY_ID.get(number)
        listed = values(procedure).get("#.1", "")
        records = (cat.live() if known and known.window
                   else _listed(session, listed) if listed.strip() else [])
        parameters = procedure
        what = f"report {number} procedure {short(procedure)}"
    data = produce(number, records, parameters, session.numbering, procedure)
    session.log(f"{what}: {'nothing to send' if data is None else f'{len(data)} bytes'}")
    if data is None:
        session.send_download(None)
        return
    session.send_download(data, progress=(
        f"Tworzenie zestawienia: {len(records or [])} rekordów",))


@command(PROGRAMS_CODE, "program")
def program(session: Session) -> None:
    sub = sub_code(session, "XD", "program")
    if sub == ord("X"):
        ident, text, listed = (session.read_string(), session.read_string(),
                               session.read_string())
        known = PROGRAM_BY_ID.get(ident.strip())
        if known is None:
            message = MSG_UNKNOWN_PROGRAM.format(id=ident)
        else:
            message = refusal(session, known.right)
        if not message and known.id == "1":
            catalogue(session).changed()   # the indexes are built anew
        elif not message and known.id == "2":
            message = _note(session, text, listed)
        elif not message and known.id == "3":
            message = _link(session, text, listed)
        elif not message and known.call.startswith(readers.ACCOUNT_PREFIX):
            cat = catalogue(session)
            with cat.lock:
                message = readers.of(cat).run_program(known.call.split("|")[0],
                                                      readers.program_values(text))
        session.log(f"run program {short(ident)} {short(readers.masked_values(text))} "
                    f"{short(listed)}: "
                    f"{message or 'done'}")
        session.send_standard([message])
    else:
        text = session.read_string()
        today = f"{date.today():%Y-%m-%d}"
        defaults = (f"UWAGA|Sprawdzono {today}|" if text.strip() == "2"
                    else f"data|{today}|")
        session.log(f"default parameters {short(text)}")
        session.send_standard(["", defaults])


LINK_TAG = "773"
MSG_BAD_LINK = "Niepoprawne polecenie powiązania: {text}"
MSG_NO_DOCUMENT = "Nie ma dokumentu {key}"


def _link(session: Session, text: str, listed: str) -> str:
    """Program 3: ties every listed record to the document named in the command
    ("LINK|document|"), as field 773 with the document's number in subfield w, or
    unties it ("LINK||")."""
    parts = text.split("|")
    if len(parts) < 3 or parts[0] != "LINK":
        return MSG_BAD_LINK.format(text=text)
    document = parts[1].strip()
    cat = catalogue(session)
    if document and cat.record(document, session.numbering) is None:
        return MSG_NO_DOCUMENT.format(key=document)
    records = _listed(session, listed)
    if not records:
        return MSG_NO_RECORDS
    for r in records:
        value = f"^w{document}" if document else ""
        result = cat.save(r.key, [(f"{LINK_TAG}Z.1.1.1.1", value)], session.number)
        if result.message:
            return f"{session.numbering.of(r)}: {result.message}"
    return ""


def _note(session: Session, text: str, listed: str) -> str:
    """Program 2: appends the note UWAGA to every listed record as a new field 500."""
    given = values(text)
    note = " ".join(given.get("UWAGA", "").split())
    if not note:
        return MSG_NO_NOTE
    records = _listed(session, listed if listed.strip() else given.get("#.1", ""))
    if not records:
        return MSG_NO_RECORDS
    cat = catalogue(session)
    for r in records:
        occurrence = len(r.fields(NOTE_TAG)) + 1
        result = cat.save(r.key, [(f"{NOTE_TAG}Z.1.1.{occurrence}.1", "^a" + note)],
                          session.number)
        if result.message:
            return f"{session.numbering.of(r)}: {result.message}"
    return ""
