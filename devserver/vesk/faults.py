"""Deliberately broken server behaviour, for testing the client's failure handling.

Each mode breaks the answers in one well-defined way:

- ``silence``           requests are read but never answered (the client times out);
- ``close-mid-answer``  the first half of each answer's bytes is sent, then the
                        connection is closed (the client sees a broken connection);
- ``count51``           standard answers carry the count 51, followed by 51 strings
                        (one more than an answer may hold);
- ``long-string``       the parameter string and the ping's answer line are 60,000-byte
                        strings (longer than the client's 50,000-byte buffer);
- ``progress``          each standard answer is preceded by two progress messages,
                        "Szukam..." and "Gotowe";
- ``drop-mid-save``     a record save (200 "U") is verified but not stored, and the
                        connection is closed in the middle of its answer; with a number
                        of times given, only the first saves are dropped and the later
                        ones are stored (a save cut off once, then made again);
- ``drop-after-save``   a record save (200 "U") is stored, and the connection is closed
                        before any of its answer is sent: the client cannot tell whether
                        it was (with a number of times given, only the first saves).

Modes may be combined, and may be limited to some command codes so that, for example,
the hello and parameters succeed and only the ping misbehaves.
"""

from __future__ import annotations

import threading
from dataclasses import dataclass, field

SILENCE = "silence"
CLOSE_MID_ANSWER = "close-mid-answer"
COUNT51 = "count51"
LONG_STRING = "long-string"
PROGRESS = "progress"
DROP_MID_SAVE = "drop-mid-save"
DROP_AFTER_SAVE = "drop-after-save"
MODES = (SILENCE, CLOSE_MID_ANSWER, COUNT51, LONG_STRING, PROGRESS, DROP_MID_SAVE,
         DROP_AFTER_SAVE)

LONG_STRING_BYTES = 60_000
PROGRESS_TEXTS = ("Szukam...", "Gotowe")
BAD_COUNT = 51


@dataclass(frozen=True)
class Faults:
    """The fault modes switched on, and the command codes they apply to (empty: all)."""

    modes: frozenset[str] = frozenset()
    commands: frozenset[int] = frozenset()
    times: int = 0        # how many saves drop-mid-save and drop-after-save drop; 0: every one
    _dropped: list = field(default_factory=lambda: [0], compare=False, repr=False)
    _lock: threading.Lock = field(default_factory=threading.Lock, compare=False, repr=False)

    def __post_init__(self) -> None:
        unknown = set(self.modes) - set(MODES)
        if unknown:
            raise ValueError(f"unknown fault mode(s): {', '.join(sorted(unknown))}")

    @classmethod
    def of(cls, *modes: str, commands: tuple[int, ...] = (), times: int = 0) -> "Faults":
        return cls(frozenset(modes), frozenset(commands), times)

    def take_drop(self) -> bool:
        """Whether this save is dropped: always without a number of times, otherwise
        while that many have not been dropped yet."""
        if not self.times:
            return True
        with self._lock:
            if self._dropped[0] >= self.times:
                return False
            self._dropped[0] += 1
            return True

    def for_command(self, code: int) -> frozenset[str]:
        """The modes that apply to a request with this command code."""
        if self.commands and code not in self.commands:
            return frozenset()
        return self.modes

    def __str__(self) -> str:
        if not self.modes:
            return "none"
        text = ",".join(sorted(self.modes))
        if self.commands:
            text += " on " + ",".join(str(c) for c in sorted(self.commands))
        return text


def pad_to_bytes(text: str, encoded_length: int, target: int, filler: str = "x") -> str:
    """Appends one-byte filler to a text whose wire form is ``encoded_length`` bytes
    long, so that the wire form becomes ``target`` bytes long."""
    missing = target - encoded_length
    if missing < 0:
        raise ValueError("text already longer than the target")
    return text + filler * missing
