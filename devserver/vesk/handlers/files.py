"""Files attached to records (220) and pictures (120), kept in the database.

220: "F" the names a record of the key's kind may carry and "L" the names it carries
(one line, each name followed by "|"); "G" a file as a block download ("nothing to
send" when missing); "P" one string (empty, or why not) then the file; "A" adds an
uploaded file as "załącznik" + number + "." + extension; "S" stores an upload under a
name; "D" deletes.  Adding and deleting need the right "modyfikowanie".

120: 1 a picture as a block download, 2 one line about it, 3 an upload answered with
one empty line (or a message).  Pictures uploaded are kept in the database; the others
are the catalogue's picture files (covers and the pictures its display texts name,
``vesk.catalogue.pictures``), which clients fetch into their picture folder when a
cell names one they lack.  A name with a path separator, a drive colon or ".." is no
picture: missing for 1 and 2, refused for 3.
"""

from __future__ import annotations

from ..catalogue.pictures import is_safe
from ..catalogue.structure import BLOB_NAMES
from ..registry import command
from ..session import Session, short
from .common import catalogue, may_modify, sub_code

FILES = 220
PICTURES = 120
MSG_NO_FILE = "Brak pliku {name}"
MSG_NO_RECORD = "Rekord {key} nie istnieje"
MSG_BAD_PICTURE_NAME = "Niedozwolona nazwa obrazu {name}"


def _names(names) -> str:
    return "".join(n + "|" for n in names)


@command(FILES, "attached file")
def attached_file(session: Session) -> None:
    sub = chr(sub_code(session, "FLGPASD", "attached file"))
    cat = catalogue(session)
    key = session.read_string()
    record = cat.record(key, session.numbering)
    rkey = record.key if record else key.strip()
    if sub == "F":
        kind = record.kind if record else rkey[:1].upper()
        session.send_standard([_names(BLOB_NAMES.get(kind, ()))])
    elif sub == "L":
        session.send_standard([_names(cat.store.blob_names(rkey))])
    elif sub == "G":
        name = session.read_string()
        data = cat.store.blob(rkey, name)
        session.log(f"file {short(name)} of {rkey}: {len(data) if data else 'missing'}")
        session.send_download(data)
    elif sub == "P":
        name, params = session.read_string(), session.read_string()
        data = cat.store.blob(rkey, name)
        session.log(f"file {short(name)} of {rkey} with {short(params)}")
        session.send_download(data, first="" if data is not None
                              else MSG_NO_FILE.format(name=name))
    elif sub in "AS":
        name = session.read_string() if sub == "S" else ""
        extension = session.read_string()
        data = session.read_upload()
        message = may_modify(session) or ("" if record else MSG_NO_RECORD.format(key=rkey))
        if not message:
            if sub == "A":
                existing = set(cat.store.blob_names(rkey))
                n = 1
                while f"załącznik{n}.{extension}" in existing:
                    n += 1
                name = f"załącznik{n}.{extension}"
            cat.store.put_blob(rkey, name, data)
        session.log(f"store file {short(name)} ({len(data)} bytes) for {rkey}: "
                    f"{message or 'done'}")
        session.send_standard([message])
    else:  # D
        name = session.read_string()
        message = may_modify(session)
        if not message and not cat.store.delete_blob(rkey, name):
            message = MSG_NO_FILE.format(name=name)
        session.log(f"delete file {short(name)} of {rkey}: {message or 'done'}")
        session.send_standard([message])


@command(PICTURES, "picture")
def picture(session: Session) -> None:
    sub = sub_code(session, (1, 2, 3), "picture")
    cat = catalogue(session)
    name = session.read_string()
    if sub == 1:
        data = _picture(cat, name)
        session.log(f"picture {short(name)}: {len(data) if data is not None else 'missing'}")
        session.send_download(data)
    elif sub == 2:
        data = _picture(cat, name)
        session.send_standard([f"Obraz {name}: {len(data)} bajtów" if data is not None
                               else f"Brak obrazu {name}"])
    else:
        data = session.read_upload()
        message = may_modify(session) or (
            "" if is_safe(name) else MSG_BAD_PICTURE_NAME.format(name=name))
        if not message:
            cat.store.put_picture(name, data)
        session.log(f"store picture {short(name)} ({len(data)} bytes): {message or 'done'}")
        session.send_standard([message])


def _picture(cat, name: str) -> bytes | None:
    """A picture by name: an uploaded one, else a picture file; None for a name that
    names none (or could name a file elsewhere)."""
    if not is_safe(name):
        return None
    data = cat.store.picture(name)
    return data if data is not None else cat.pictures.read(name)
