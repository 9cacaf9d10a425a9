"""The server parameter string, the answer to the parameters request (30).

It is a five-character database type followed by "&" name "=" value pairs, for example
"VESK3&wersja=2024.01.15&edycja=1&message=".  Clients find a parameter N as the text
after the first "&N=" up to the next "&"; that is why values may not contain "&".
"""

from __future__ import annotations

DB_TYPES = ("VESK1", "VESK2", "VESK3")


def check_pair(name: str, value: str) -> None:
    """Refuses names and values that would make the string unreadable."""
    if not name or "=" in name or "&" in name:
        raise ValueError(f"bad parameter name {name!r}")
    if "&" in value:
        raise ValueError(f"parameter {name!r}: a value cannot contain '&'")
    if "\x00" in name or "\x00" in value:
        raise ValueError(f"parameter {name!r}: zero character")


def build(db_type: str, pairs: list[tuple[str, str]]) -> str:
    """The parameter string of a database type and (name, value) pairs, in order."""
    if len(db_type) != 5:
        raise ValueError(f"the database type must have five characters: {db_type!r}")
    for name, value in pairs:
        check_pair(name, value)
    return db_type + "".join(f"&{name}={value}" for name, value in pairs)


def get(params: str, name: str) -> str:
    """A parameter's value read the way clients read it; missing means empty."""
    marker = f"&{name}="
    start = params.find(marker)
    if start < 0:
        return ""
    start += len(marker)
    end = params.find("&", start)
    return params[start:] if end < 0 else params[start:end]


def db_type(params: str) -> str:
    return params[:5]
