"""The table of requests the server understands.

A request begins with a command byte; the handler registered for that byte reads the
rest of the request itself (including a second command byte, for the requests that
have sub-codes) and answers through its ``Session``.  Handler modules register with the
``command`` decorator and are imported by ``vesk.handlers``; a command byte without a
handler ends the connection, since the server cannot know how long the request is.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import TYPE_CHECKING, Callable

if TYPE_CHECKING:
    from .session import Session

Handler = Callable[["Session"], None]


@dataclass(frozen=True)
class Command:
    code: int
    name: str
    handler: Handler


_TABLE: dict[int, Command] = {}


def command(code: int, name: str) -> Callable[[Handler], Handler]:
    """Registers the decorated function as the handler of a command byte."""
    if not 0 <= code <= 255:
        raise ValueError(f"command byte out of range: {code}")

    def register(handler: Handler) -> Handler:
        if code in _TABLE:
            raise ValueError(f"command {code} already handled by {_TABLE[code].name}")
        _TABLE[code] = Command(code, name, handler)
        return handler

    return register


def lookup(code: int) -> Command | None:
    return _TABLE.get(code)


def commands() -> list[Command]:
    return [_TABLE[c] for c in sorted(_TABLE)]
