"""The two forms in which a string's text travels on the wire.

Every connection starts in *escaped ANSI*: Windows-1250 bytes, with any character the
code page cannot hold written as ESC "U", four upper-case hex digits of its UTF-16 code
unit, and SUB.  A client that says "UTF8|" in its hello may be switched to the *UTF-8
form*, in which each UTF-16 code unit is encoded on its own, so that a character outside
the Basic Multilingual Plane becomes two three-byte sequences (the CESU-8 layout).

The client thinks in UTF-16 code units, so both forms are defined on code units here
too; Python strings are converted to and from code units at the edges, which keeps lone
surrogates intact and joins valid surrogate pairs back into one character.
"""

from __future__ import annotations

import struct

ESC = 0x1B
SUB = 0x1A
_U = 0x55  # "U"

CODE_PAGE = "cp1250"


def _build_tables() -> tuple[dict[int, int], list[int]]:
    """Byte table of the code page, as code unit -> byte and byte -> code unit.

    Bytes the code page leaves undefined decode to the code unit of the same number, so
    that no received byte is ever refused; they are not in the encoding table, so such
    characters are sent escaped, which every client can read back.
    """
    encode: dict[int, int] = {}
    decode: list[int] = []
    for b in range(256):
        try:
            ch = bytes([b]).decode(CODE_PAGE)
        except UnicodeDecodeError:
            decode.append(b)
            continue
        decode.append(ord(ch))
        encode[ord(ch)] = b
    return encode, decode


_ANSI_ENCODE, _ANSI_DECODE = _build_tables()


def code_units(text: str) -> list[int]:
    """The UTF-16 code units of a text (astral characters become surrogate pairs)."""
    data = text.encode("utf-16-le", "surrogatepass")
    return list(struct.unpack(f"<{len(data) // 2}H", data))


def from_code_units(units: list[int]) -> str:
    """The text of a list of UTF-16 code units; valid pairs join, lone surrogates stay."""
    data = struct.pack(f"<{len(units)}H", *units)
    return data.decode("utf-16-le", "surrogatepass")


# --- escaped ANSI -------------------------------------------------------------------

def encode_escaped_ansi(text: str) -> bytes:
    """Text -> Windows-1250 bytes, escaping every code unit the code page lacks."""
    out = bytearray()
    for unit in code_units(text):
        b = _ANSI_ENCODE.get(unit)
        if b is not None:
            out.append(b)
        else:
            out += b"\x1bU%04X\x1a" % unit
    return bytes(out)


def _hex_digit(b: int) -> int:
    """Value of one escape digit: "0"-"9" and "A"-"F"; any other byte counts as 0."""
    if 0x30 <= b <= 0x39:
        return b - 0x30
    if 0x41 <= b <= 0x46:
        return b - 0x41 + 10
    return 0


def decode_escaped_ansi(data: bytes) -> str:
    """Windows-1250 bytes with escapes -> text.

    ESC "U" is an escape only when SUB stands six bytes after the ESC; otherwise the
    bytes are ordinary text and decoding simply goes on.
    """
    units: list[int] = []
    i, n = 0, len(data)
    while i < n:
        b = data[i]
        if b == ESC and i + 6 < n and data[i + 1] == _U and data[i + 6] == SUB:
            value = 0
            for d in data[i + 2:i + 6]:
                value = value * 16 + _hex_digit(d)
            units.append(value)
            i += 7
            continue
        units.append(_ANSI_DECODE[b])
        i += 1
    return from_code_units(units)


# --- UTF-8 form ---------------------------------------------------------------------

def encode_utf8_form(text: str) -> bytes:
    """Text -> UTF-8 form: one, two or three bytes per UTF-16 code unit."""
    out = bytearray()
    for u in code_units(text):
        if u < 0x80:
            out.append(u)
        elif u < 0x800:
            out += bytes((0xC0 | (u >> 6), 0x80 | (u & 0x3F)))
        else:
            out += bytes((0xE0 | (u >> 12), 0x80 | ((u >> 6) & 0x3F), 0x80 | (u & 0x3F)))
    return bytes(out)


def _is_continuation(data: bytes, i: int) -> bool:
    return i < len(data) and (data[i] & 0xC0) == 0x80


def decode_utf8_form(data: bytes) -> str:
    """UTF-8 form -> text, also accepting standard four-byte sequences.

    The client reads any lead byte that is neither ASCII nor a two-byte lead as the
    start of a three-byte sequence cut to 16 bits; this decoder does the same, except
    that a well-formed four-byte sequence from a standard UTF-8 writer is taken as the
    character it stands for.  Bytes missing at the end of the data count as zero bits.
    """
    units: list[int] = []
    i, n = 0, len(data)

    def at(j: int) -> int:
        return data[j] & 0x3F if j < n else 0

    while i < n:
        b = data[i]
        if b < 0x80:
            units.append(b)
            i += 1
        elif (b & 0xE0) == 0xC0:
            units.append(((b & 0x1F) << 6) | at(i + 1))
            i += 2
        elif ((b & 0xF8) == 0xF0 and _is_continuation(data, i + 1)
              and _is_continuation(data, i + 2) and _is_continuation(data, i + 3)):
            cp = ((b & 0x07) << 18) | (at(i + 1) << 12) | (at(i + 2) << 6) | at(i + 3)
            if cp >= 0x10000:
                cp -= 0x10000
                units += [0xD800 | (cp >> 10), 0xDC00 | (cp & 0x3FF)]
            else:
                units.append(cp)
            i += 4
        else:
            units.append(((b << 12) | (at(i + 1) << 6) | at(i + 2)) & 0xFFFF)
            i += 3
    return from_code_units(units)
