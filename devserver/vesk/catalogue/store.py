"""The catalogue's SQLite database: records, users, help texts, attached files and
pictures.

The database is built from the MARC XML files of a folder when it does not exist yet
(or when a rebuild is asked for); afterwards every saved change is written through at
once, so the catalogue survives a restart of the server.  ``":memory:"`` keeps a
database that lives as long as the server.
"""

from __future__ import annotations

import json
import sqlite3
import threading
from pathlib import Path

from ..auth import DEFAULT_USERS, User
from .records import Record

SCHEMA = """
CREATE TABLE meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE records (
    number INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    variables TEXT NOT NULL,          -- JSON list of [name, value]
    deleted INTEGER NOT NULL DEFAULT 0,
    source TEXT NOT NULL DEFAULT ''   -- file the record was loaded from, '' when made here
);
CREATE TABLE users (
    name TEXT PRIMARY KEY, password TEXT NOT NULL, rights TEXT NOT NULL,
    full_name TEXT NOT NULL, change_request TEXT NOT NULL
);
CREATE TABLE help (kind TEXT NOT NULL, name TEXT NOT NULL, text TEXT NOT NULL,
                   PRIMARY KEY (kind, name));
CREATE TABLE blobs (record_key TEXT NOT NULL, name TEXT NOT NULL, data BLOB NOT NULL,
                    PRIMARY KEY (record_key, name));
CREATE TABLE pictures (name TEXT PRIMARY KEY, data BLOB NOT NULL);
"""
SCHEMA_VERSION = "1"


class Store:
    """Thin access to the database; callers serialise their use of it."""

    def __init__(self, path: str) -> None:
        self.path = path
        self._db = sqlite3.connect(path, check_same_thread=False, isolation_level=None)
        self._lock = threading.Lock()

    @classmethod
    def exists(cls, path: str) -> bool:
        return path != ":memory:" and Path(path).is_file()

    def close(self) -> None:
        self._db.close()

    def _run(self, sql: str, args: tuple = ()) -> list[tuple]:
        with self._lock:
            return self._db.execute(sql, args).fetchall()

    # --- building -------------------------------------------------------------------

    def create(self, records: list[tuple[Record, str]]) -> None:
        """Creates the tables and fills them: the records (with their source file
        names) and the default users."""
        with self._lock:
            db = self._db
            db.executescript("".join(
                f"DROP TABLE IF EXISTS {t};" for t in
                ("meta", "records", "users", "help", "blobs", "pictures")) + SCHEMA)
            db.execute("BEGIN")
            db.execute("INSERT INTO meta VALUES ('schema', ?)", (SCHEMA_VERSION,))
            for record, source in records:
                db.execute("INSERT INTO records VALUES (?, ?, ?, ?, ?)",
                           (record.number, record.kind, json.dumps(record.variables),
                            int(record.deleted), source))
            for u in DEFAULT_USERS:
                db.execute("INSERT INTO users VALUES (?, ?, ?, ?, ?)",
                           (u.name, u.password, u.rights, u.full_name, u.change_request))
            db.execute("COMMIT")

    def is_built(self) -> bool:
        rows = self._run("SELECT name FROM sqlite_master WHERE type='table' AND name='meta'")
        return bool(rows)

    # --- records ----------------------------------------------------------------------

    def load_records(self) -> list[Record]:
        rows = self._run("SELECT number, kind, variables, deleted FROM records "
                         "ORDER BY number")
        return [Record(n, k, [tuple(p) for p in json.loads(v)], bool(d))
                for n, k, v, d in rows]

    def save_record(self, record: Record) -> None:
        self._run("INSERT INTO records (number, kind, variables, deleted) "
                  "VALUES (?, ?, ?, ?) ON CONFLICT(number) DO UPDATE SET "
                  "kind = excluded.kind, variables = excluded.variables, "
                  "deleted = excluded.deleted",
                  (record.number, record.kind, json.dumps(record.variables),
                   int(record.deleted)))

    def save_records(self, records: list[Record]) -> None:
        """Stores several records in one transaction: all of them or none."""
        with self._lock:
            db = self._db
            db.execute("BEGIN")
            try:
                for record in records:
                    db.execute("INSERT INTO records (number, kind, variables, deleted) "
                               "VALUES (?, ?, ?, ?) ON CONFLICT(number) DO UPDATE SET "
                               "kind = excluded.kind, variables = excluded.variables, "
                               "deleted = excluded.deleted",
                               (record.number, record.kind, json.dumps(record.variables),
                                int(record.deleted)))
            except BaseException:
                db.execute("ROLLBACK")
                raise
            db.execute("COMMIT")

    # --- named values ------------------------------------------------------------------

    def meta_items(self, prefix: str) -> list[tuple[str, str]]:
        return [(n, v) for n, v in self._run("SELECT name, value FROM meta ORDER BY name")
                if n.startswith(prefix)]

    def set_meta(self, name: str, value: str) -> None:
        self._run("INSERT INTO meta VALUES (?, ?) ON CONFLICT(name) "
                  "DO UPDATE SET value = excluded.value", (name, value))

    # --- users ------------------------------------------------------------------------

    def user(self, name: str) -> User | None:
        rows = self._run("SELECT name, password, rights, full_name, change_request "
                         "FROM users WHERE name = ?", (name,))
        return User(*rows[0]) if rows else None

    def set_password(self, name: str, password: str) -> None:
        self._run("UPDATE users SET password = ?, change_request = '' WHERE name = ?",
                  (password, name))

    # --- help texts ---------------------------------------------------------------------

    def help_text(self, kind: str, name: str) -> str | None:
        rows = self._run("SELECT text FROM help WHERE kind = ? AND name = ?", (kind, name))
        return rows[0][0] if rows else None

    def set_help_text(self, kind: str, name: str, text: str) -> None:
        self._run("INSERT INTO help VALUES (?, ?, ?) ON CONFLICT(kind, name) "
                  "DO UPDATE SET text = excluded.text", (kind, name, text))

    # --- attached files and pictures ------------------------------------------------------

    def blob_names(self, record_key: str) -> list[str]:
        return [r[0] for r in self._run(
            "SELECT name FROM blobs WHERE record_key = ? ORDER BY name", (record_key,))]

    def blob(self, record_key: str, name: str) -> bytes | None:
        rows = self._run("SELECT data FROM blobs WHERE record_key = ? AND name = ?",
                         (record_key, name))
        return bytes(rows[0][0]) if rows else None

    def put_blob(self, record_key: str, name: str, data: bytes) -> None:
        self._run("INSERT INTO blobs VALUES (?, ?, ?) ON CONFLICT(record_key, name) "
                  "DO UPDATE SET data = excluded.data", (record_key, name, data))

    def delete_blob(self, record_key: str, name: str) -> bool:
        with self._lock:
            cur = self._db.execute("DELETE FROM blobs WHERE record_key = ? AND name = ?",
                                   (record_key, name))
            return cur.rowcount > 0

    def picture(self, name: str) -> bytes | None:
        rows = self._run("SELECT data FROM pictures WHERE name = ?", (name,))
        return bytes(rows[0][0]) if rows else None

    def put_picture(self, name: str, data: bytes) -> None:
        self._run("INSERT INTO pictures VALUES (?, ?) ON CONFLICT(name) "
                  "DO UPDATE SET data = excluded.data", (name, data))
