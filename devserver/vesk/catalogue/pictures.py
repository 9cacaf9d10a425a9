"""The picture files the catalogue serves (request 120) and names in its display texts.

The files lie in one folder (``devserver/pictures`` unless another is given), made by
``make_pictures.py``; the server only reads them.  Pictures uploaded by clients (120,
sub-code 3) are kept in the database and come first.

| File | Picture |
|---|---|
| ``okladka-N.jpg`` / ``okladka-N.png`` | the cover of record number N, small enough for a cell (PNG for music) |
| ``okladka-N-duza.jpg`` | the same cover, large: what a click on the small one shows |
| ``brak-okladki.jpg``, ``brak-okladki-duza.jpg`` | a record without a cover (the demonstration format) |
| ``gwiazdka.png`` | a star: a plain picture and the local-collection mark of the demonstration format |
| ``operacja.png`` | a gear: the picture of the program action |
| ``znak.jpg`` | the small picture sent inside display texts, escaped |
| ``odznaka.jpg`` | the small picture sent inside display texts in Base64 |

A record has a cover when its files are there.  A name holding a path separator, a
drive colon or ".." names no picture.
"""

from __future__ import annotations

import threading
from pathlib import Path

DEFAULT_FOLDER = Path(__file__).resolve().parents[2] / "pictures"

NO_COVER = "brak-okladki.jpg"
NO_COVER_LARGE = "brak-okladki-duza.jpg"
STAR = "gwiazdka.png"
GEAR = "operacja.png"
BADGE = "znak.jpg"
SEAL = "odznaka.jpg"


def cover_name(number: int, extension: str = "jpg") -> str:
    return f"okladka-{number}.{extension}"


def large_cover_name(number: int) -> str:
    return f"okladka-{number}-duza.jpg"


def is_safe(name: str) -> bool:
    """Whether a name can name a picture of the folder: a plain file name."""
    return bool(name) and not any(bad in name for bad in ("/", "\\", ":", "..", "\x00"))


class PictureFolder:
    """The picture files of one folder.  The listing is read again whenever the folder
    changes; the contents of the files are kept once read (until the file changes)."""

    def __init__(self, folder: Path | str | None = None) -> None:
        self.folder = Path(folder) if folder is not None else DEFAULT_FOLDER
        self._lock = threading.Lock()
        self._stamp: int | None = None
        self._names: frozenset[str] = frozenset()
        self._data: dict[str, tuple[int, bytes]] = {}

    def names(self) -> frozenset[str]:
        with self._lock:
            try:
                stamp = self.folder.stat().st_mtime_ns
            except OSError:
                self._stamp, self._names = None, frozenset()
                return self._names
            if stamp != self._stamp:
                self._names = frozenset(p.name for p in self.folder.iterdir()
                                        if p.is_file() and not p.name.startswith("."))
                self._stamp = stamp
            return self._names

    def __contains__(self, name: str) -> bool:
        return is_safe(name) and name in self.names()

    def read(self, name: str) -> bytes | None:
        """The bytes of a picture file; None for a name that is not one."""
        if name not in self:
            return None
        path = self.folder / name
        try:
            stamp = path.stat().st_mtime_ns
            with self._lock:
                kept = self._data.get(name)
                if kept and kept[0] == stamp:
                    return kept[1]
            data = path.read_bytes()
        except OSError:
            return None
        with self._lock:
            self._data[name] = (stamp, data)
        return data

    def cover(self, number: int) -> tuple[str, str]:
        """(small picture, large picture) of a record's cover, or ("", "")."""
        large = large_cover_name(number)
        names = self.names()
        for extension in ("jpg", "png"):
            small = cover_name(number, extension)
            if small in names:
                return small, large if large in names else small
        return "", ""


_default: PictureFolder | None = None


def default_folder() -> PictureFolder:
    global _default
    if _default is None:
        _default = PictureFolder()
    return _default
