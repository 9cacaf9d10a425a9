"""The login: user name (128), password (129), password change (134); logout is the
name request with an empty name.

The name request is answered with the password seed (one line) or with no line for an
unknown user.  The password request is answered with no line for a wrong password,
otherwise with the user's rights, full name, the transfer key (when keys are on or a
fourth line follows) and, when the user must change the password, that request.  The
key applies to this connection's strings and blocks from the next request on; the name
request (and so the logout) clears it after its answer.
"""

from __future__ import annotations

from ..auth import decode_password, new_seed
from ..keyed import TransferKey
from ..registry import command
from ..session import Session, short
from ..textforms import encode_escaped_ansi
from .common import MSG_NOT_LOGGED_IN, catalogue

LOGIN = 128
PASSWORD = 129
CHANGE_PASSWORD = 134

MSG_PASSWORD_SHORT = "Hasło musi mieć co najmniej 4 znaki"
MSG_PASSWORD_SAME = "Nowe hasło musi być inne niż dotychczasowe"
MIN_PASSWORD = 4


@command(LOGIN, "login name")
def login_name(session: Session) -> None:
    name = session.read_string()
    cat = catalogue(session)
    cat.release_locks(session.number)
    session.user = None
    session.login_name = ""
    session.seed = 0
    if name == "":
        session.log("logout")
        session.send_standard([""])
    else:
        user = cat.user(name)
        if user is None:
            session.log(f"login {short(name)}: unknown user")
            session.send_standard([])
        else:
            session.login_name = user.name
            session.seed = new_seed()
            session.log(f"login {short(name)}: seed {session.seed}")
            session.send_standard([str(session.seed)])
    session.codec.key = TransferKey()


@command(PASSWORD, "login password")
def login_password(session: Session) -> None:
    code = session.read_string()
    cat = catalogue(session)
    user = cat.user(session.login_name) if session.login_name else None
    if user is None or decode_password(code, session.seed) != user.password:
        session.log(f"password for {short(session.login_name)}: refused")
        session.send_standard([])
        return
    session.user = user
    key = session.config.new_transfer_key() if session.transfer_keys else ""
    lines = [user.rights, user.full_name]
    if key or user.change_request:
        lines.append(key)
    if user.change_request:
        lines.append(user.change_request)
    session.log(f"logged in as {user.name} ({user.rights or 'no rights'})"
                + (", transfer key set" if key else ""))
    session.send_standard(lines)
    if key:
        session.codec.key = TransferKey(encode_escaped_ansi(key))


@command(CHANGE_PASSWORD, "change password")
def change_password(session: Session) -> None:
    code = session.read_string()
    cat = catalogue(session)
    user = session.user
    if user is None:
        session.send_standard([MSG_NOT_LOGGED_IN])
        return
    new = decode_password(code, session.seed)
    if new is None or len(new) < MIN_PASSWORD:
        message = MSG_PASSWORD_SHORT
    elif new == user.password:
        message = MSG_PASSWORD_SAME
    else:
        cat.set_password(user.name, new)
        session.user = cat.user(user.name)
        message = ""
    session.log(f"password change for {user.name}: {message or 'done'}")
    session.send_standard([message])
