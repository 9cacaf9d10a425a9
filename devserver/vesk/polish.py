"""Comparing and ordering texts the way a Polish catalogue does.

Two keys are derived from a text:

- ``fold``: lower case, diacritics removed ("Żółw" -> "zolw"), punctuation turned into
  blanks and runs of blanks collapsed.  Searches compare folded texts, so a reader may
  type without Polish letters.
- ``sort_key``: like ``fold``, but the nine Polish letters with diacritics keep their own
  place in the alphabet, right after their base letter (a < ą < b ... z < ź < ż).  Index
  entries are ordered by it.  Other diacritics (é, ü, ī, ...) sort as their base letter.

Both keys hold only lower-case letters, digits, blanks and "~" (the mark of a Polish
letter in ``sort_key``), so they can be joined into index keys with any other
separator.
"""

from __future__ import annotations

import re
import unicodedata

# Polish letters: their base letter, and the suffix that places them after it.
_POLISH = {
    "ą": ("a", "~"), "ć": ("c", "~"), "ę": ("e", "~"), "ł": ("l", "~"), "ń": ("n", "~"),
    "ó": ("o", "~"), "ś": ("s", "~"), "ź": ("z", "~"), "ż": ("z", "~~"),
}
# Letters that NFKD does not take apart.
_SPECIAL = {"ł": "l", "ø": "o", "đ": "d", "ħ": "h", "ı": "i", "ß": "ss", "æ": "ae",
            "œ": "oe", "þ": "th", "ð": "d"}
_BLANKS = re.compile(r" +")


def _base(ch: str) -> str:
    """The character without diacritics, or a blank when it is not a letter or digit."""
    if ch in _SPECIAL:
        return _SPECIAL[ch]
    if unicodedata.combining(ch):
        return ""  # a combining mark belongs to the letter before it
    out = []
    for part in unicodedata.normalize("NFKD", ch):
        if unicodedata.combining(part):
            continue
        if part.isalnum() and unicodedata.category(part) != "Lm":
            out.append(part)  # letters of other scripts stay as they are
    return "".join(out) or " "


def fold(text: str) -> str:
    """Lower case, no diacritics, no punctuation, single blanks, trimmed."""
    out = [_base(ch) for ch in text.lower()]
    return _BLANKS.sub(" ", "".join(out)).strip()


def sort_key(text: str) -> str:
    """The ordering key: ``fold`` with the Polish letters after their base letters."""
    out = []
    for ch in text.lower():
        polish = _POLISH.get(ch)
        out.append(polish[0] + polish[1] if polish else _base(ch))
    return _BLANKS.sub(" ", "".join(out)).strip()


def words(text: str) -> list[str]:
    """The folded words of a text."""
    return fold(text).split()
