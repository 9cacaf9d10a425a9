"""Record numbers in the three database types.

Inside the server a record is its kind letter and its number ("U8": kind U, number 8).
Clients see it in the forms of the catalogue's database type, the first five characters
of the parameter string:

| Type | Server key | Index form (record numbers in index entries) | Display form |
|---|---|---|---|
| VESK1 | the number in decimal ("8") | right-aligned to ten characters ("         8") | without leading blanks ("8") |
| VESK2 | the kind letter and the base-75 code of the number ("U    8") | the same | the letter and the decimal value of the code ("U8") |
| VESK3 | the kind letter and the number in decimal ("U8") | the same | the same |

Clients turn a key into a number of their own: VESK1 reads the decimal number; VESK2 and
VESK3 take a = the 1-based position of the key's letter in the "rekordy" letters and
c = the code (VESK2) or the decimal rest (VESK3), and the number is c × (count of
letters) + a − 1; the way back takes the letter at position number mod count and
number div count.  These client-side conversions are here too, so that the server's
answers can be checked against them.

*Base-75 code.*  Encoding n ≥ 0: the last character is 48 + (n mod 75); then
n := n div 75 and, while n > 0: when n ≤ 90 the character 32 + n goes in front and the
code is complete, otherwise the character 48 + ((n − 91) mod 75) goes in front and
n := (n − 91) div 75 + 1.  A code shorter than five characters is padded in front with
blanks; one of six characters or more is no code (the empty text).  Decoding drops the
leading blanks; one character c is c − 48; otherwise the first character gives
c − 32, each further one but the last value × 75 + c − 32, and the last one
value × 75 + c − 48.
"""

from __future__ import annotations

import re

DB_TYPES = ("VESK1", "VESK2", "VESK3")
CODE_WIDTH = 5          # a base-75 code is padded to five characters
INDEX_WIDTH = 10        # VESK1 record numbers in index entries
_KEY = re.compile(r"^\s*([A-Za-z]?)\s*(\d+)\s*$")


# --- base-75 code -----------------------------------------------------------------------

def encode75(n: int) -> str:
    """The five-character base-75 code of n ≥ 0; "" when it needs six or more."""
    if n < 0:
        return ""
    chars = [chr(48 + n % 75)]
    n //= 75
    while n > 0:
        if n <= 90:
            chars.insert(0, chr(32 + n))
            break
        chars.insert(0, chr(48 + (n - 91) % 75))
        n = (n - 91) // 75 + 1
    code = "".join(chars)
    if len(code) > CODE_WIDTH:
        return ""
    return code.rjust(CODE_WIDTH)


def decode75(code: str) -> int | None:
    """The value of a base-75 code; None for an empty code or one that gives no
    value ≥ 0."""
    text = code.lstrip(" ")
    if not text:
        return None
    if len(text) == 1:
        value = ord(text) - 48
    else:
        value = ord(text[0]) - 32
        for ch in text[1:-1]:
            value = value * 75 + ord(ch) - 32
        value = value * 75 + ord(text[-1]) - 48
    return value if value >= 0 else None


# --- the client's conversions (numbers are the client's, not the server's) ---------------

def _decimal(text: str) -> int | None:
    return int(text) if text.isdigit() and text.isascii() else None


def key_to_number(db_type: str, letters: str, key: str) -> int:
    """The client's number of a key; 0 when it cannot be read."""
    if db_type == "VESK1":
        return _decimal(key.lstrip(" ")) or 0
    if not key or not letters:
        return 0
    a = letters.find(key[0]) + 1
    if a == 0:
        return 0
    if db_type == "VESK2":
        c = decode75(key[1:1 + CODE_WIDTH])
    else:
        c = _decimal(key[1:])
    if c is None:
        return 0
    return c * len(letters) + a - 1


def number_to_key(db_type: str, letters: str, number: int) -> str:
    """The key of a client's number; "" for 0 (and, in VESK2 and VESK3, without
    letters)."""
    if number <= 0:
        return ""
    if db_type == "VESK1":
        return str(number)
    if not letters:
        return ""
    letter = letters[number % len(letters)]
    rest = number // len(letters)
    return letter + (encode75(rest) if db_type == "VESK2" else str(rest))


def display_form(db_type: str, key: str) -> str:
    """How a key is shown to the user."""
    if db_type == "VESK1":
        return key.lstrip(" ")
    if db_type == "VESK2":
        value = decode75(key[1:1 + CODE_WIDTH]) if key else None
        return "" if value is None else key[0] + str(value)
    return key


def index_form(db_type: str, key: str) -> str:
    """A key in the form index entries carry it."""
    if db_type == "VESK1":
        return key.rjust(INDEX_WIDTH)
    if db_type == "VESK2":
        rest = _decimal(key[1:])
        if len(key) < 2 or rest is None:
            return " " * CODE_WIDTH + "1"
        return key[0] + encode75(rest)
    return key


# --- the server's side ---------------------------------------------------------------------

class Numbering:
    """How a server of one database type writes and reads its records' keys."""

    def __init__(self, db_type: str) -> None:
        self.db_type = db_type if db_type in DB_TYPES else "VESK3"

    @property
    def first_generation(self) -> bool:
        return self.db_type == "VESK1"

    def key(self, kind: str, number: int) -> str:
        """The key clients get for a record (answers of saves, reports, values)."""
        if self.db_type == "VESK1":
            return str(number)
        if self.db_type == "VESK2":
            return kind + (encode75(number) or str(number))
        return f"{kind}{number}"

    def index_form(self, kind: str, number: int) -> str:
        """The record number of the record's index entries."""
        key = self.key(kind, number)
        return key.rjust(INDEX_WIDTH) if self.db_type == "VESK1" else key

    def of(self, record) -> str:
        return self.key(record.kind, record.number)

    def index_of(self, record) -> str:
        return self.index_form(record.kind, record.number)

    def external(self, internal_key: str) -> str:
        """A server key ("U8") in this type's key form."""
        parsed = parse_internal(internal_key)
        return self.key(*parsed) if parsed else internal_key

    def parse(self, text: str) -> tuple[str, int] | None:
        """(kind letter or "", number) of a key a client sent.

        Every type also takes the number alone ("8", "        8") and the letter with
        the decimal number ("U8"); VESK2 reads a letter followed by a base-75 code
        first.
        """
        if self.db_type == "VESK2" and text[:1].isalpha() and text[:1].isascii():
            rest = text[1:].rstrip()
            if 0 < len(rest) <= CODE_WIDTH and all(" " <= ch <= "z" for ch in rest):
                value = decode75(rest)
                if value is not None:
                    return text[0].upper(), value
        return parse_internal(text)


def parse_internal(text: str) -> tuple[str, int] | None:
    """(kind letter or "", number) of "U12", "u12", " 12" or "12"."""
    m = _KEY.match(text)
    if not m:
        return None
    return m.group(1).upper(), int(m.group(2))


VESK3 = Numbering("VESK3")


def for_type(db_type: str) -> Numbering:
    return Numbering(db_type)
