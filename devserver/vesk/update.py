"""The update service's documents, served by the HTTPS front (and the plain HTTP update
port): the client's version document and the list of Z39.50 servers.

| Path | Document |
|---|---|
| /release/client/version.json | JSON: {"version": {"ver": V, "date": ..., "info": ...}}; clients compare "ver" with the version they have installed (as strings) |
| /configuration/z3950.ini | the Z39.50 server list: one section per server with nazwa, ip, port, baza, v, q, user, password and syntax; Windows-1250, CR LF |
"""

from __future__ import annotations

from datetime import date

from . import jsontext

VERSION_PATH = "/release/client/version.json"
Z3950_PATH = "/configuration/z3950.ini"
DEFAULT_CLIENT_VERSION = "1.0.0"
AUTH_HEADER = "X-Vesk-Auth-Key"

Z3950_SERVERS = (
    ("SERWER1", {"nazwa": "Katalog przykładowy (example.org)", "ip": "z3950.example.org",
                 "port": "210", "baza": "default", "v": "2", "q": "2",
                 "syntax": "1.2.840.10003.5.10"}),
    ("SERWER2", {"nazwa": "Serwer lokalny", "ip": "127.0.0.1", "port": "2100",
                 "baza": "katalog", "v": "3", "q": "1", "syntax": "1.2.840.10003.5.10"}),
    ("SERWER3", {"nazwa": "Serwer z logowaniem", "ip": "127.0.0.1", "port": "2101",
                 "baza": "biblioteka", "v": "2", "q": "2", "user": "gosc",
                 "password": "gosc", "syntax": "1.2.840.10003.5.109.10"}),
)


def version_document(version: str) -> str:
    """The version document in the clients' JSON layout."""
    return jsontext.serialise({"version": {
        "ver": version,
        "date": f"{date.today():%Y-%m-%d}",
        "info": "Wersja klienta katalog udostępniana przez serwer rozwojowy",
    }})


def z3950_list() -> bytes:
    """The Z39.50 server list as an INI file in Windows-1250 with CR LF."""
    lines = ["; Lista serwerów Z39.50 (serwer rozwojowy katalogu)"]
    for section, keys in Z3950_SERVERS:
        lines += ["", f"[{section}]"] + [f"{k}={v}" for k, v in keys.items()]
    return ("\r\n".join(lines) + "\r\n").encode("cp1250")
