"""Status queries (130-133, record answers of a few lines about the server) and
commands (135, 136: one or two lines).

Commands of 135: "czas" (the server's time), "wersja", "rekordy" (how many),
"przebuduj" (rebuild the indexes; administrators only); anything else is answered
with a message.  136 accepts any text and answers two lines: an empty message and
"Przyjęto: " + the text.
"""

from __future__ import annotations

from datetime import datetime

from ..registry import command
from ..session import Session, short
from .common import catalogue, may_administer

MSG_UNKNOWN_COMMAND = "Nieznane polecenie: {text}"


def _user(session: Session) -> str:
    return session.user.name if session.user else "-"


@command(130, "status 130")
def status130(session: Session) -> None:
    cfg = session.config
    session.send_record(["katalog-devserver", f"Typ bazy: {cfg.db_type}",
                         f"Wersja: {cfg.version}",
                         f"Rekordów: {catalogue(session).count()}"])


@command(131, "status 131")
def status131(session: Session) -> None:
    cat = catalogue(session)
    with cat.lock:
        session.send_record([f"Zablokowane rekordy: {len(cat.locks)}",
                             f"Kolekcje zdalne: {len(cat.collections)}"])


@command(132, "status 132")
def status132(session: Session) -> None:
    cat = catalogue(session)
    with cat.lock:
        mine = sorted(session.numbering.of(cat.records[n]) for n, (s, _) in cat.locks.items()
                      if s == session.number)
    session.send_record([f"Użytkownik: {_user(session)}",
                         f"Uprawnienia: {session.user.rights if session.user else ''}",
                         "Otwarte rekordy: " + (", ".join(mine) or "brak")])


@command(133, "get status")
def get_status(session: Session) -> None:
    cat = catalogue(session)
    session.send_record(["Serwer działa", f"Rekordów: {cat.count()}",
                         f"Kolekcje zdalne: {len(cat.collections)}",
                         f"Czas: {datetime.now():%Y-%m-%d %H:%M:%S}"])


@command(135, "command")
def command135(session: Session) -> None:
    text = session.read_string()
    word = text.strip().lower()
    cat = catalogue(session)
    if word == "czas":
        lines = ["", f"{datetime.now():%Y-%m-%d %H:%M:%S}"]
    elif word == "wersja":
        lines = ["", session.config.version]
    elif word == "rekordy":
        lines = ["", str(cat.count())]
    elif word == "przebuduj":
        message = may_administer(session)
        if not message:
            cat.changed()
        lines = [message]
    else:
        lines = [MSG_UNKNOWN_COMMAND.format(text=text)]
    session.log(f"command {short(text)}")
    session.send_standard(lines)


@command(136, "command 136")
def command136(session: Session) -> None:
    text = session.read_string()
    session.log(f"command 136 {short(text)}")
    session.send_standard(["", "Przyjęto: " + text])
