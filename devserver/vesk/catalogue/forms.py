"""Parameter forms and their programs, as the catalogue's description hands them out.

Criteria, reports, programs and the fetching of attached files with parameters may
carry a *form* ("par", or "win" for a report with a window of its own): a description
in the clients' form language, lines separated by CR, which clients show in their
parameter window and answer with a values text ("NAME|value|" pairs, a "|" inside a
value written ESC "1").  A form may come with a *program* ("act"): event sections of
the clients' script language, here only SHOW sections that fill the form's TEXT
elements.

The texts travel inside the structure text, so they never contain braces or "&";
comments of either language (which use braces) are therefore not used.
"""

from __future__ import annotations

from .formfiles import parameter_form

ESC1 = "\x1b1"          # a "|" inside a value of a values text


def _lines(*lines: str) -> str:
    return "\r".join(lines)


def show(variable: str, text: str) -> str:
    """A program whose SHOW section gives the TEXT element of a variable its text."""
    return _lines(f"[SHOW {variable}]", "BEGIN", f"PRINT('{text}')", "END")


MATCH_CHOICES = ("POCZĄTEK|początek pola|SŁOWO|początek słowa|RÓWNY|pełne pole|"
                 "LICZBA|liczba od-do|WZORZEC|wzorzec tekstu|")

# Criteria of type INDEX: the searched text (C.1) and the way it is compared (C.2),
# the parameter list the query language reads as a condition.
INDEX_CRITERION = _lines(
    "BEGIN",
    "LABEL 'Szukany tekst:' ON 5, 12",
    "FIELD 'C.1' ON 130, 10, 260",
    "LABEL 'Porównanie:' ON 5, 42",
    f"COMBO 'C.2' MASK '{MATCH_CHOICES}' ON 130, 40, 160",
    "TEXT 'INFO' ON 5, 72, 385, 20",
    "END")
INDEX_CRITERION_ACT = show("INFO", "Wpisz początek hasła albo wybierz inny sposób porównania.")

YEAR_CRITERION = _lines(
    "BEGIN",
    "LABEL 'Rok lub zakres od-do:' ON 5, 12",
    "FIELD 'C.1' LIMIT 9 ON 150, 10, 100",
    "COMBO 'C.2' MASK 'LICZBA|liczba od-do|' ON 150, 40, 120",
    "TEXT 'INFO' ON 5, 72, 385, 20",
    "END")
YEAR_CRITERION_ACT = show("INFO", "Na przykład 1990-1999, 2000- albo -1950.")

# A criterion that is not an index one, asked in its own form: the expression (Q.1) in the
# query language's condition syntax, and a button whose HELP event presses the window's
# (hidden) execute button.
EXPRESSION_CRITERION = _lines(
    "BEGIN",
    "LABEL 'Wyrażenie:' ON 5, 12",
    "FIELD 'Q.1' ON 80, 10, 310",
    "TEXT 'INFO' ON 5, 40, 385, 20",
    "BUTTON 'SZUKAJ' MASK 'Szukaj' DEFAULT ON 300, 68, 90, 25",
    "END")
EXPRESSION_CRITERION_ACT = _lines(
    show("INFO", "Na przykład SŁOWO \"perl\" LUB SŁOWO \"cgi\"."),
    "[HELP SZUKAJ]", "BEGIN", "PRINT('')", "END")

TITLE_LIST = _lines(
    "BEGIN",
    "LABEL 'Nagłówek zestawienia:' ON 5, 12",
    "FIELD 'NAGLOWEK' LIMIT 60 ON 150, 10, 240",
    "TEXT 'INFO' ON 5, 42, 385, 20",
    "END")
TITLE_LIST_ACT = show("INFO", "Lista obejmie tytuły wybranych rekordów.")

CARDS = _lines(
    "BEGIN",
    "LABEL 'Hasła przedmiotowe:' ON 5, 12",
    "COMBO 'HASLA' MASK 'T|drukuj|N|pomiń|' ON 150, 10, 120",
    "END")

# Reports 3, 4, 7, 10 and 11: the location the copies' 949 $a begins with
# (forms/PAR-egzemplarze.txt).
COPIES = parameter_form("egzemplarze")

# Report 8: the copies' location (as in COPIES) and the label layout, the number of the
# label file the label program prints with.
LABELS = _lines(
    "BEGIN",
    "LABEL 'Lokalizacja (puste: wszystkie):' ON 5, 12",
    "FIELD 'LOKALIZACJA' LIMIT 40 ON 200, 10, 190",
    "LABEL 'Układ naklejki:' ON 5, 42",
    "COMBO 'UKLAD' MASK '1|grzbiet 50 x 25 mm|2|karta 70 x 36 mm|' ON 200, 40, 190",
    "END")

STATISTICS = _lines(
    "BEGIN",
    "LABEL 'Statystyka katalogu według rodzajów rekordów' ON 5, 12",
    "COMBO 'EGZ' MASK 'T|z liczbą egzemplarzy|N|bez liczby egzemplarzy|' ON 5, 40, 220",
    "END")

NOTE = _lines(
    "BEGIN",
    "LABEL 'Treść uwagi:' ON 5, 12",
    "MEMO 'UWAGA' LIMIT 200 ON 110, 10, 280, 60",
    "TEXT 'INFO' ON 5, 80, 385, 20",
    "END")
NOTE_ACT = show("INFO", "Uwaga zostanie dopisana do wybranych rekordów w polu 500.")

ATTACHED_FILE = _lines(
    "BEGIN",
    "LABEL 'Strony (np. 1-3):' ON 5, 12",
    "FIELD 'STRONY' LIMIT 20 ON 130, 10, 120",
    "END")


def values(text: str) -> dict[str, str]:
    """The variables of a values text ("NAME|value|NAME|value|"); {} for any other
    text."""
    parts = text.split("|")
    if len(parts) < 3 or parts[-1] != "" or len(parts) % 2 == 0:
        return {}
    return {name: value.replace(ESC1, "|")
            for name, value in zip(parts[0:-1:2], parts[1:-1:2]) if name}
