"""The services kind ("P", ``--services``): records whose form calls every form program
service of the client through EXTERNAL.

Its form (``forms/EPR-P.txt``) has a "Usługi" tab set of buttons, one per service, and
its programs (``forms/ACT-P.txt``) put the request sent into field 598 and the reply into
field 599.  The fields the requests read:

| Field | Holds |
|---|---|
| 245 | the title |
| 595 | a text for "DP" (the text menu writes its choice there) and "KS" (to the clipboard) |
| 596 | the address of another catalogue server for "CV" (host:port) |
| 597 | the record the record services work on ("MO", "MC", "MS", "O", "-", "<", "V", "R", "W") |
| 598 | the last request |
| 599 | the last reply |

When the server is started with ``--services`` and the catalogue holds no record of the
kind yet, two are added with the next numbers (P118 and P119 in a fresh catalogue): the
first one's field 597 names the second, which the record services may change or delete,
and the first carries the demo attached files (``attachments``).
"""

from __future__ import annotations

from .records import SERVICES, name_of, new_record_variables

DEFAULT_SERVER = "127.0.0.1:7101"        # katalog-devserver's TCP port


def demo_variables(target_key: str) -> list[list[tuple[str, str]]]:
    """The variables of the two demo records; the first names ``target_key`` (the
    second record's key) as the record its services work on."""
    base = new_record_variables(SERVICES)
    main = base + [
        (name_of("245", "Z", 1), "^aUsługi programów formularza ^bprzyciski wywołujące "
                                 "każdą usługę"),
        (name_of("500", "Z", 1), "^aPrzyciski na zakładkach „Usługi” wysyłają żądania przez "
                                 "EXTERNAL; żądanie trafia do pola 598, odpowiedź do pola 599."),
        (name_of("595", "Z", 1), "tekst próbny"),
        (name_of("596", "Z", 1), DEFAULT_SERVER),
        (name_of("597", "Z", 1), target_key),
    ]
    target = base + [
        (name_of("245", "Z", 1), "^aRekord do prób usług ^bmoże być zmieniony albo usunięty"),
        (name_of("500", "Z", 1), "^aUsługi MO, MC, MS, O i - pracują na tym rekordzie."),
    ]
    return [main, target]
