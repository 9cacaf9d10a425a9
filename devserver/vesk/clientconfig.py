"""A configuration for the katalog client that lists the catalogues this process serves.

Written once, when the file is missing: the client keeps its own settings in the same file
(window place, the last catalogue, fonts), and they must survive the next start of the server.
The working folder is the folder ``praca`` beside the file; the reservation slips
([REZERWACJA]) are described by ``praca/REWERS.TXT`` and not printed unless switched on.
"""

from __future__ import annotations

from pathlib import Path

from .catalogue.table_reports import slip_description

DEMO_USER = "katalog"
# The stand-in label-printing program of the demo, and the label layouts it is given.
LABEL_PRINTER = Path(__file__).resolve().parent.parent / "demo-label-printer.py"
LABEL_LAYOUTS = {1: "grzbiet 50 x 25 mm", 2: "karta 70 x 36 mm"}
# The reservation slip's description, written into the working folder beside the labels.
SLIP_FILE = "REWERS.TXT"


def client_config(tcp_port: int, https_port: int | None = None, legacy_port: int | None = None,
                  certificate: Path | None = None) -> str:
    """The text of the configuration: the TCP catalogue first, then a group with the HTTPS and
    the first-generation catalogues of the ports given."""
    lines = [
        "[OKNO]", "wysokosc=720", "szerokosc=1024", "",
        "[KOLEKCJA]", "ścieżka=%INI%praca", "",
        "[HISTORIA]", "id=KATALOG1", "",
        "[KATALOG1]", "nazwa=&Katalog demonstracyjny", "ip=127.0.0.1", f"port={tcp_port}",
        f"user={DEMO_USER}", "",
        "[NAKLEJKI]", "plik=%INI%praca/NAKLEJKI.DAT", f"program={LABEL_PRINTER}", "",
        "[REZERWACJA]", f"kwit=%INI%praca/{SLIP_FILE}", "drukuj=0",
        "nalepka1=Biblioteka demonstracyjna", "nalepka2=ul. Przykładowa 1, 00-001 Warszawa", "",
    ]
    others: list[str] = []
    if https_port is not None:
        others += ["[KATALOG2HTTPS]", "nazwa=Katalog demonstracyjny przez &HTTPS",
                   f"ip=https://127.0.0.1:{https_port}/", f"port={https_port}", f"user={DEMO_USER}"]
        if certificate is not None:
            others.append(f"certyfikat={certificate}")
        others.append("")
    if legacy_port is not None:
        others += ["[KATALOG2STARY]", "nazwa=Katalog w starym formacie (VESK1)", "ip=127.0.0.1",
                   f"port={legacy_port}", f"user={DEMO_USER}", ""]
    if others:
        lines += ["[GRUPA2]", "nazwa=Inne połączenia", ""] + others
    return "\n".join(lines)


def write_client_config(path: Path, text: str) -> bool:
    """Writes the configuration unless the file is there already; True when it was written.
    The label layouts and the reservation slip's description go into the working folder
    beside it whenever one is missing."""
    work = path.parent / "praca"
    work.mkdir(parents=True, exist_ok=True)
    for number, layout in LABEL_LAYOUTS.items():
        layout_file = work / f"NAKLEJKI{number}.DAT"
        if not layout_file.exists():
            layout_file.write_text(layout + "\r\n", encoding="cp1250")
    slip = work / SLIP_FILE
    if not slip.exists():
        slip.write_bytes(slip_description())
    if path.exists():
        return False
    path.write_text(text, encoding="utf-8")
    return True
