"""Filter switches (202): "S" sets them, "G" reads them.

The switches are one letter per filter of the catalogue, in order: "T" on, "N" off,
"t" and "n" the same but fixed (the client may not change them).  They belong to the
connection and narrow its query results (``collections``).
"""

from __future__ import annotations

from ..catalogue.structure import DEFAULT_FILTERS
from ..registry import command
from ..session import Session, short
from .collections import filter_switches
from .common import sub_code

FILTERS = 202
MSG_BAD_SWITCHES = "Niepoprawne ustawienie filtrów"


def valid(switches: str) -> bool:
    if len(switches) != len(DEFAULT_FILTERS):
        return False
    for new, default in zip(switches, DEFAULT_FILTERS):
        if new not in "TNtn":
            return False
        if default.islower() != new.islower() or (default.islower() and new != default):
            return False
    return True


@command(FILTERS, "filters")
def filters(session: Session) -> None:
    sub = sub_code(session, "SG", "filters")
    if sub == ord("S"):
        switches = session.read_string()
        ok = valid(switches)
        if ok:
            session.filters = switches
        session.log(f"set filters {short(switches)}: {'done' if ok else 'refused'}")
        session.send_standard(["" if ok else MSG_BAD_SWITCHES])
    else:
        session.log(f"get filters -> {filter_switches(session)}")
        session.send_standard(["", filter_switches(session)])
