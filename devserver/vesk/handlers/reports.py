"""Reports (100) and programs (201).

Reports arrive as block downloads of Windows-1250 text (``vesk.catalogue.reports``):

| Sub-code | Request | Records |
|---|---|---|
| 1 | collection, report | the remote collection (report 0 = its keys: CollectionSense) |
| 6 | collection, report, parameters | the same, parameters named in the header |
| 2 | report, list | the records of a list of keys, each followed by "|" |
| 7 | report, parameters, list | the same with parameters |
| 3 | report, procedure | none; the procedure text is named in the header |

An unknown collection or report gets the "nothing to send" answer.  Every report is
preceded by a progress message.  Programs: "X" runs one (program "1" rebuilds the
indexes; administrators only), "D" answers a program's default parameters.
"""

from __future__ import annotations

from datetime import date

from ..catalogue.reports import report_text, to_bytes
from ..catalogue.structure import PROGRAMS
from ..registry import command
from ..session import Session, short
from .common import catalogue, may_administer, sub_code

REPORTS = 100
PROGRAMS_CODE = 201
MSG_UNKNOWN_PROGRAM = "Nieznany program {id}"


def _listed(session: Session, text: str):
    cat = catalogue(session)
    return [r for k in text.split("|") if k.strip() and (r := cat.record(k))]


@command(REPORTS, "report")
def report(session: Session) -> None:
    sub = sub_code(session, (1, 2, 3, 6, 7), "report")
    cat = catalogue(session)
    parameters = ""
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
        records = []
        parameters = procedure
        what = f"report {number} procedure {short(procedure)}"
        if procedure.upper().startswith("BMP|"):
            records = None  # no report icons are kept
    text = None if records is None else report_text(number, records, parameters)
    session.log(f"{what}: {'nothing to send' if text is None else f'{len(records)} records'}")
    if text is None:
        session.send_download(None)
        return
    session.send_download(to_bytes(text),
                          progress=(f"Tworzenie zestawienia: {len(records)} rekordów",))


@command(PROGRAMS_CODE, "program")
def program(session: Session) -> None:
    sub = sub_code(session, "XD", "program")
    if sub == ord("X"):
        ident, text, listed = (session.read_string(), session.read_string(),
                               session.read_string())
        known = dict(PROGRAMS)
        message = may_administer(session)
        if not message and ident not in known:
            message = MSG_UNKNOWN_PROGRAM.format(id=ident)
        if not message:
            catalogue(session).changed()   # program 1: the indexes are built anew
        session.log(f"run program {short(ident)} {short(text)} {short(listed)}: "
                    f"{message or 'done'}")
        session.send_standard([message])
    else:
        text = session.read_string()
        session.log(f"default parameters {short(text)}")
        session.send_standard(["", f"data|{date.today():%Y-%m-%d}|"])
