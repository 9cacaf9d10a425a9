"""Users, their rights, and the login's password code and transfer key.

The login is two requests: the user name (128), answered with a random *seed*, and the
password (129), which the client sends encoded with that seed.  The code of a password
of n characters is built like this (seed s, character code c at 0-based position i):

1. v = s + i + c + 1 is written in decimal (with "-" when negative) as t, and the
   character with code 48 + len(t) followed by t is appended to a work string;
2. the result takes characters from the work string alternately from its end and from
   its start, beginning with the end.

``decode_password`` undoes both steps.  A seed of 0 means the password travels as it is.
"""

from __future__ import annotations

import random
import secrets
from dataclasses import dataclass

from .textforms import code_units, from_code_units

RIGHT_MODIFY = "modyfikowanie"
RIGHT_ADMIN = "administrowanie"
RIGHT_WITHDRAW = "ubytkowanie"       # withdrawing copies; the client offers its barcode search
CHANGE_PASSWORD_REQUEST = "Należy zmienić hasło przy pierwszym logowaniu"

# Seeds stay well below the int32 limit, so seed + position + character never wraps.
_SEED_MAX = 2_000_000_000
KEY_LENGTH = 12


@dataclass
class User:
    name: str
    password: str
    rights: str            # comma-separated, searched by clients with a substring test
    full_name: str
    change_request: str    # line 4 of the password answer; empty when nothing is asked

    def has(self, right: str) -> bool:
        return right in self.rights.split(",")


DEFAULT_USERS = (
    User("admin", "admin", f"{RIGHT_MODIFY},{RIGHT_ADMIN}", "Administrator katalogu", ""),
    User("katalog", "katalog", f"{RIGHT_MODIFY},{RIGHT_WITHDRAW}", "Katalogerka Anna Nowak", ""),
    User("czytelnik", "czytelnik", "", "Czytelnik Jan Kowalski", ""),
    User("nowy", "nowy", RIGHT_MODIFY, "Nowy pracownik", CHANGE_PASSWORD_REQUEST),
)


def new_seed() -> int:
    """A random positive seed for the password code."""
    return random.SystemRandom().randint(1, _SEED_MAX)


def new_transfer_key() -> str:
    """A random transfer key: printable ASCII (so it survives both text forms), never
    beginning with "XX" (a key that does would transform nothing)."""
    alphabet = "".join(chr(c) for c in range(0x21, 0x7F) if chr(c) != "X")
    return "".join(secrets.choice(alphabet) for _ in range(KEY_LENGTH))


def encode_password(password: str, seed: int) -> str:
    """The client's side of the code; kept here for tests and tools."""
    if seed == 0:
        return password
    work = []
    for i, c in enumerate(code_units(password)):
        t = str(seed + i + c + 1)
        work.append(chr(48 + len(t)) + t)
    chars = list("".join(work))
    out = []
    take_end = True
    while chars:
        out.append(chars.pop() if take_end else chars.pop(0))
        take_end = not take_end
    return "".join(out)


def decode_password(code: str, seed: int) -> str | None:
    """The password a code stands for, or None when the code is malformed."""
    if seed == 0:
        return code
    # Undo the alternation: odd positions came from the start, even ones from the end.
    work = code[1::2] + code[0::2][::-1]
    units: list[int] = []
    pos = 0
    while pos < len(work):
        length = ord(work[pos]) - 48
        digits = work[pos + 1:pos + 1 + length]
        if length <= 0 or len(digits) != length:
            return None
        try:
            v = int(digits)
        except ValueError:
            return None
        c = v - seed - len(units) - 1
        if not 0 <= c <= 0xFFFF:
            return None
        units.append(c)
        pos += 1 + length
    return from_code_units(units)
