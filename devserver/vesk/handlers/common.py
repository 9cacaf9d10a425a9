"""What the handlers of the catalogue's requests share: the catalogue, the login and
rights checks, and the messages that go with them."""

from __future__ import annotations

from ..auth import RIGHT_ADMIN, RIGHT_MODIFY
from ..catalogue import Catalogue
from ..session import Session
from ..wire import ProtocolError

MSG_NOT_LOGGED_IN = "Najpierw należy się zalogować"
MSG_NO_RIGHT_MODIFY = "Brak uprawnień do modyfikowania rekordów"
MSG_NO_RIGHT_ADMIN = "Brak uprawnień administratora"


def catalogue(session: Session) -> Catalogue:
    cat = session.config.catalogue
    if cat is None:
        raise ProtocolError("this server has no catalogue")
    return cat


def refusal(session: Session, right: str = "") -> str:
    """Why the session may not do something: "" when it may."""
    if session.user is None:
        return MSG_NOT_LOGGED_IN
    if right and not session.user.has(right):
        return MSG_NO_RIGHT_ADMIN if right == RIGHT_ADMIN else MSG_NO_RIGHT_MODIFY
    return ""


def may_modify(session: Session) -> str:
    return refusal(session, RIGHT_MODIFY)


def may_administer(session: Session) -> str:
    return refusal(session, RIGHT_ADMIN)


def sub_code(session: Session, known: str | tuple[int, ...], request: str) -> int:
    """Reads a request's second command byte; an unknown one ends the connection, since
    the length of the rest of the request cannot be known."""
    code = session.read_byte()
    allowed = tuple(ord(c) for c in known) if isinstance(known, str) else known
    if code not in allowed:
        raise ProtocolError(f"unknown {request} sub-code {code}")
    return code
