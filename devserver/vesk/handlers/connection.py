"""Requests that manage the connection itself: hello, parameters, ping and close."""

from __future__ import annotations

from .. import faults
from ..registry import command
from ..session import Session, short

HELLO = 253
PARAMETERS = 30
PING = 254
CLOSE = 0

UTF8_PREFIX = "UTF8|"        # a client that can take the UTF-8 form starts its hello so
UTF8_FLAG = "&UTF8=T"        # the hello answer's mark that switches the form on
SERVER_NAME = "katalog-devserver"


@command(HELLO, "hello")
def hello(session: Session) -> None:
    """Reads the client's hello and answers with one line.

    The hello and its answer always travel in escaped ANSI (with the transfer key, if a
    login has set one, since a login repeats the hello).  The connection's text form is
    then set anew: the UTF-8 form when the client asked for it and the server offers it,
    escaped ANSI otherwise.
    """
    ansi = session.codec.as_ansi()
    text = session.read_string(ansi)
    use_utf8 = session.config.utf8 and text.startswith(UTF8_PREFIX)
    line = SERVER_NAME + (UTF8_FLAG if use_utf8 else "")
    session.log(f"hello {short(text)} -> {'UTF-8' if use_utf8 else 'escaped ANSI'}")
    session.send_standard([line], codec=ansi)
    session.codec.utf8 = use_utf8


@command(PARAMETERS, "parameters")
def parameters(session: Session) -> None:
    """Answers the server parameter string (one string, not a standard answer)."""
    text = session.config.parameter_string()
    if faults.LONG_STRING in session.faults:
        text += "&dlugi="
        size = len(session.codec.encode_string(text))
        text = faults.pad_to_bytes(text, size, faults.LONG_STRING_BYTES)
    session.log(f"parameters -> {short(text)}")
    session.send_string(text)


@command(PING, "ping")
def ping(session: Session) -> None:
    """Echoes the text as a one-line standard answer; clients use it as keep-alive."""
    text = session.read_string()
    line = text
    if faults.LONG_STRING in session.faults:
        line = "x" * faults.LONG_STRING_BYTES
    session.log(f"ping {short(text)}")
    session.send_standard([line])


@command(CLOSE, "close")
def close(session: Session) -> None:
    """The client is leaving; no answer is expected."""
    session.log("close requested")
    session.close()
