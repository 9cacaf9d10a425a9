"""The keyed transform that protects strings and blocks after login.

The password answer of a login may hand the client a transfer key; from then on the
bytes of every string and every block on that connection are shifted by the key's bytes.
The transform works on *runs*: a string's bytes (without its terminator) are one run,
each block of a block transfer is one run, and every run starts again at the 3rd key
byte.  Zero bytes stay zero, so string terminators survive, but they still use up a key
byte.
"""

from __future__ import annotations

_FIRST = 2  # runs start at the 3rd key byte; the first two are never used


class TransferKey:
    """A transfer key; an inactive key leaves every run unchanged."""

    def __init__(self, key: bytes = b"") -> None:
        self.key = bytes(key)

    @property
    def active(self) -> bool:
        """Keys of two bytes or fewer, and keys beginning with "XX", transform nothing."""
        return len(self.key) > 2 and not self.key.startswith(b"XX")

    def _indices(self, length: int):
        k = _FIRST
        for _ in range(length):
            yield k
            k += 1
            if k >= len(self.key):
                k = _FIRST

    def encode_run(self, data: bytes) -> bytes:
        """Sender's side: each nonzero byte b becomes (b + key[k]) mod 255 + 1."""
        if not self.active:
            return bytes(data)
        key = self.key
        return bytes(b if b == 0 else (b + key[k]) % 255 + 1
                     for b, k in zip(data, self._indices(len(data))))

    def decode_run(self, data: bytes) -> bytes:
        """Receiver's side: the exact inverse of ``encode_run``.

        Encoding maps 1..255 onto 1..255, so the inverse is (e - 1 - key[k]) taken
        modulo 255 into the range 1..255.  Merely adding 255 when the difference is not
        positive would turn the encoded byte 1 under key byte 255 (plain byte 255) into 0.
        """
        if not self.active:
            return bytes(data)
        key = self.key
        out = bytearray()
        for e, k in zip(data, self._indices(len(data))):
            if e == 0:
                out.append(0)
            else:
                b = (e - 1 - key[k]) % 255
                out.append(b if b else 255)
        return bytes(out)

    def __repr__(self) -> str:
        return f"TransferKey({self.key!r})"
