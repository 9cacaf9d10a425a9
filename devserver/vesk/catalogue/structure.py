"""What the catalogue declares about itself: record kinds, indexes, search criteria,
search structures, sort orders, display formats, reports, programs, filters,
attached-file names, authority files and reader indexes.

Clients read the declaration from the server parameter string: "rekordy" (the kind
letters, which also turn record keys into numbers), "formularze" (kind and caption
pairs), and "struktura", the *structure text*, which must be the last parameter
because it runs to the end of the string.

The structure text is a sequence of elements "{" name "=" value "}"; a value may hold
elements itself (an element ends at the brace that closes it, whole inner brace groups
skipped), and an element without "=" is all name.  Clients *take an element out* by
finding the first element of that name at the level they read, removing it and using
its value, and read a list of elements by taking them out until the value comes back
empty; so no element that is read as a list has an empty value (single inner elements
such as "pre" may), and values never hold a brace of their own or "&" (which would end
the parameter for clients that read parameters by name).

Top-level elements, in the order written here:

| Element | Inner elements | Declares |
|---|---|---|
| x | nam, tab, ind, pre, khw | an index tab: label, index code, mode, restriction, authority file |
| ixf | par, act | the form and program of criteria of type INDEX that bring none |
| q | nam, typ, par, act, khw, opt | a search criterion |
| s | nam | a search structure |
| sd | nam | a sort order (SORTUJ of the query language) |
| f | nam, typ, id | a display format (the selector of index requests) |
| r | nam, fat, lan, ico, par, win, act, opt, id | a report (request 100) |
| p | nam, id, par, act, opt, cal, aft, app, fat | a program (request 201) |
| c | nam, id | a filter (the switches of request 202, in id order) |
| blob | id, nam... | the names of the files records of a kind may carry (request 220) |
| multimedia | nam, par | caption and form for fetching attached files with parameters |
| czt | x (nam, id)... | the reader indexes: index code 18 with the id as mode |
| w | id, nam, x (nam, tab, ind, pre)... | an authority file and its indexes |

The elements with inner "x" elements come last, after every top-level "x".

Servers of database type "VESK1" carry no structure text: their clients walk index 8
(restriction "051": the families of index code 4), 98 (criteria), 97 (reports) and 11
(formats) and know the other index tabs by heart.  "VESK2" and "VESK3" clients without
a structure text (``--plain-params``) walk 20 (index tabs, as code 21 mode 5), 98, 97
and 11.  The server answers all of them from the tables below.
"""

from __future__ import annotations

from dataclasses import dataclass, replace

from . import display, forms, readers
from .indexes import INDEXES
from .records import KINDS, SERVICES, Kind


@dataclass(frozen=True)
class Criterion:
    name: str
    type: str                  # "INDEX": an index item in the criteria window
    indexes: tuple[str, ...]   # the index ids the criterion searches
    authority_file: str = ""
    options: str = ""          # "N": not offered in the criteria window
    form: str = ""             # "par"; criteria of type INDEX without one take ixf's
    program: str = ""          # "act"


CRITERIA = (
    Criterion("Autor", "INDEX", ("AUT",), "A"),
    Criterion("Tytuł", "INDEX", ("TYT",)),
    Criterion("Temat", "INDEX", ("HAS",), "C"),
    Criterion("Wydawca", "INDEX", ("WYD",)),
    Criterion("Rok wydania", "INDEX", ("ROK",), form=forms.YEAR_CRITERION,
              program=forms.YEAR_CRITERION_ACT),
    Criterion("Numer", "INDEX", ("NUM", "IDN")),
    Criterion("Egzemplarz", "INDEX", ("EGZ", "SYG")),
    Criterion("Hasło wzorcowe", "INDEX", ("WZA", "WZC")),
    Criterion("Rodzaj rekordu", "INDEX", ("RDZ",)),
    Criterion("Słowa", "TEKST", ("AUT", "TYT", "HAS", "WYD"), options="N"),
    # Not an index criterion, without a form: clients ask for it in their elementary window.
    Criterion("Słowa w opisie", "TEKST", ("AUT", "TYT", "HAS", "WYD")),
    # Not an index criterion, with a form: the expression "Q.1" and a button that searches.
    Criterion("Wyrażenie", "TEKST", ("AUT", "TYT", "HAS", "WYD"), form=forms.EXPRESSION_CRITERION,
              program=forms.EXPRESSION_CRITERION_ACT),
)
INDEX_CRITERION_FORM = (forms.INDEX_CRITERION, forms.INDEX_CRITERION_ACT)   # ixf
SEARCH_STRUCTURES = ("Rekordy bibliograficzne", "Rekordy wzorcowe")
SORT_ORDERS = ("Autor", "Tytuł", "Rok wydania", "Numer")


@dataclass(frozen=True)
class Report:
    id: int
    name: str
    language: str = ""         # "lan": TEXT, FORMAT, KARTA, TABELA, ...; none: not in menus
    group: str = ""            # "fat": the caption of the submenu it goes into
    icon: str = ""             # "ico": picture file, served by the report "Pobierz ikonę"
    form: str = ""             # "par": run over records (three scopes) after this form
    window: str = ""           # "win": run once, without records, after this form
    program: str = ""          # "act"
    options: str = ""          # "opt"; for the kind PLIK the file name pattern

    @property
    def form_or_window(self) -> str:
        return self.form or self.window


ICON_REPORT = 9
SPINE_LABELS = 8          # ETYKIETA: the label program's file
COPIES_EXPORT = 10        # PLIK: the copies of the records, as CSV
CATALOGUE_EXPORT = 11     # PLIK, run once: the copies of the whole catalogue, as CSV
REPORTS = (
    Report(1, "Lista tytułów", "TEXT", icon="lista.bmp", form=forms.TITLE_LIST,
           program=forms.TITLE_LIST_ACT),
    Report(2, "Karty katalogowe", "KARTA", "Wydruki", form=forms.CARDS),
    Report(3, "Wykaz egzemplarzy", "TEXT", "Wydruki", form=forms.COPIES),
    Report(4, "Tabela egzemplarzy", "TABELA", "Wydruki", icon="tabela.bmp", form=forms.COPIES),
    Report(5, "Statystyka katalogu", "FORMAT", window=forms.STATISTICS),
    Report(6, "Karty egzemplarzy z kodami", "TABELA", "Wydruki", icon="karty.bmp",
           form=forms.CARDS),
    Report(7, "Etykiety egzemplarzy", "TABELA", "Wydruki", form=forms.COPIES),
    Report(SPINE_LABELS, "Naklejki na grzbiet", "ETYKIETA", "Wydruki", form=forms.LABELS),
    # Reports of kind PLIK name their file in "opt": a pattern whose "*" clients
    # replace (first-generation clients read reports from index 97, which carries the
    # options but no "fat", so "opt" is the one place every client finds it).
    Report(COPIES_EXPORT, "Eksport egzemplarzy", "PLIK", "Eksport", form=forms.COPIES,
           options="egzemplarze*.csv"),
    Report(CATALOGUE_EXPORT, "Eksport katalogu", "PLIK", "Eksport", window=forms.COPIES,
           options="katalog*.csv"),
    Report(ICON_REPORT, "Pobierz ikonę", options="B"),
)
REPORT_BY_ID = {r.id: r for r in REPORTS}


@dataclass(frozen=True)
class Program:
    id: str
    name: str
    right: str                 # the right a user needs to run it
    form: str = ""             # "par"
    program: str = ""          # "act"
    options: str = ""          # "opt": L local collection, R remote, S the current record
    call: str = ""             # "cal": the name other programs and forms call it by
    after: str = ""            # "aft": "U" makes clients read the description anew
    application: str = ""      # "app"
    formats: str = ""          # "fat"


PROGRAMS = (
    Program("1", "Przebuduj indeksy", "administrowanie", call="PRZEBUDUJ", after="U",
            application="katalog"),
    Program("2", "Dopisz uwagę", "modyfikowanie", form=forms.NOTE, program=forms.NOTE_ACT,
            options="LRS", call="UWAGA", formats="1"),
    # The link program clients call to tie a record to its document (field 773, subfield w)
    # or to untie it: command "LINK|document|" or "LINK||", the record as "number|".
    Program("3", "Powiązanie z dokumentem", "modyfikowanie", call="WIAZANIE|LINK"),
    # The readers' account programs (``readers``): no options, call names beginning with
    # "ZAM" and a template of the reader's card and password after the first "|".
    Program("4", "Przedłuż wszystkie", "", call=readers.PROLONG_ALL_CALL),
    Program("5", "Zmień adres e-mail", "", form=readers.EMAIL_FORM, call=readers.EMAIL_CALL),
)
PROGRAM_BY_ID = {p.id: p for p in PROGRAMS}
NO_FORM_CAPTION = "Karta kontrolna (bez formularza)"

# Filters: name, and the letter of the default state ("T" on, "N" off; lower case
# letters cannot be changed by the client).
FILTERS = (("Pomiń rekordy wzorcowe", "N"), ("Tylko rekordy z egzemplarzami", "N"),
           ("Pomiń rekordy usunięte", "t"))
DEFAULT_FILTERS = "".join(state for _, state in FILTERS)

BLOB_NAMES = {"U": ("okładka", "spis treści"), "N": ("okładka", "nagranie"),
              "S": ("okładka",), "A": ("zdjęcie",), "C": (), "P": ("skan", "dokument")}
MULTIMEDIA = ("Pobierz fragment pliku", forms.ATTACHED_FILE)

AUTHORITY_FILES = (("A", "Kartoteka haseł osobowych", "Hasło osobowe"),
                   ("C", "Kartoteka haseł przedmiotowych", "Hasło przedmiotowe"))

# Reader indexes (index code 18 with the mode given here): the persons of the name
# authority file stand in for the library's readers.
READER_INDEXES = (("Czytelnicy według nazwiska", 3), ("Czytelnicy według numeru karty", 4))

COPY_ID_PATTERN = "99999999"   # copy identifiers are eight digits

# VESK1: the families of index code 4 (the entries of index 8 under the restriction
# "051"): letter, index id, label; and the letters that have a heading list (index 9,
# announced by the entries "TZK" + letter of index 8).
FAMILIES = (("H", "HAS", "Hasło przedmiotowe"), ("R", "ROK", "Rok wydania"),
            ("I", "IDN", "Identyfikatory"))
FAMILY_BY_LETTER = {letter: (index_id, label) for letter, index_id, label in FAMILIES}
FAMILIES_LIST = "051"
HEADING_LIST_LETTERS = {"A": "WZA", "C": "WZC", "W": "WYD", "H": "HAS"}
# VESK1 index tabs the clients know by heart (for the record): label, code, mode.
FIRST_GENERATION_TABS = (("autor", 2, 2), ("tytuł", 3, 2), ("impreza", 13, 2),
                         ("wydawca", 7, 2), ("identyfikator", 6, 3), ("sygnatura", 6, 4),
                         ("numer", 1, 1))


# --- the structure text ---------------------------------------------------------------

def _el(name: str, value: str) -> str:
    if not value:
        raise ValueError(f"element {name!r} without a value would end a list")
    return "{" + name + "=" + value + "}"


def _opt(name: str, value: str) -> str:
    """An inner element that is left out when its value is empty."""
    return _el(name, value) if value else ""


def browse_indexes() -> list[tuple[str, str, int, int, str, str]]:
    """(id, label, index code, mode, restriction, authority file) of every index tab."""
    out = []
    for i in INDEXES:
        if not i.browse:
            continue
        if i.code is None:
            out.append((i.id, i.label, 21, 5, i.id, i.authority_file))
        else:
            out.append((i.id, i.label, i.code, i.mode, "", i.authority_file))
    return out


def index_tab(label: str, code: int, mode: int, restriction: str, khw: str) -> str:
    return _el("x", _el("nam", label) + _el("tab", str(code)) + _el("ind", str(mode))
               + "{pre=" + restriction + "}" + "{khw=" + khw + "}")


def criterion_element(c: Criterion) -> str:
    return _el("q", _el("nam", c.name) + _el("typ", c.type) + _opt("par", c.form)
               + _opt("act", c.program) + _opt("khw", c.authority_file)
               + _opt("opt", c.options))


def report_element(r: Report) -> str:
    return _el("r", _el("nam", r.name) + _opt("fat", r.group) + _opt("lan", r.language)
               + _opt("ico", r.icon) + _opt("par", r.form) + _opt("win", r.window)
               + _opt("act", r.program) + _opt("opt", r.options) + _el("id", str(r.id)))


def program_element(p: Program) -> str:
    return _el("p", _el("nam", p.name) + _el("id", p.id) + _opt("par", p.form)
               + _opt("act", p.program) + _opt("opt", p.options) + _opt("cal", p.call)
               + _opt("aft", p.after) + _opt("app", p.application) + _opt("fat", p.formats))


def structure_text(kinds: tuple[Kind, ...] = KINDS, report_file_pattern: str = "") -> str:
    """The structure text; ``kinds`` are the kinds served (their file names are
    declared). ``report_file_pattern`` replaces the file pattern of the PLIK reports
    (a hostile server naming a file of its choice)."""
    letters = {k.letter for k in kinds}
    parts = [index_tab(label, code, mode, restriction, khw)
             for _, label, code, mode, restriction, khw in browse_indexes()]
    form, program = INDEX_CRITERION_FORM
    parts.append(_el("ixf", _el("par", form) + _el("act", program)))
    parts += [criterion_element(c) for c in CRITERIA]
    parts += [_el("s", _el("nam", s)) for s in SEARCH_STRUCTURES]
    parts += [_el("sd", _el("nam", s)) for s in SORT_ORDERS]
    parts += [_el("f", _el("nam", name) + _el("typ", ftype) + _el("id", str(fid)))
              for fid, name, ftype in display.FORMATS + display.CIRCULATION_FORMATS]
    parts += [report_element(replace(r, options=report_file_pattern)
                             if report_file_pattern and r.language == "PLIK" else r)
              for r in REPORTS]
    parts += [program_element(p) for p in PROGRAMS]
    parts += [_el("c", _el("nam", name) + _el("id", str(n)))
              for n, (name, _) in enumerate(FILTERS, 1)]
    for letter, names in BLOB_NAMES.items():
        if names and letter in letters:
            parts.append(_el("blob", _el("id", letter) + "".join(_el("nam", n) for n in names)))
    caption, form = MULTIMEDIA
    parts.append(_el("multimedia", _el("nam", caption) + _el("par", form)))
    # The elements with inner "x" elements come last: a reader looking for the
    # catalogue's own "x" elements meets all of those first.
    parts.append(_el("czt", "".join(_el("x", _el("nam", label) + _el("id", str(mode)))
                                    for label, mode in READER_INDEXES)))
    for letter, name, index_label in AUTHORITY_FILES:
        inner = (_el("nam", index_label) + _el("tab", "22") + _el("ind", "2")
                 + _el("pre", letter))
        parts.append(_el("w", _el("id", letter) + _el("nam", name) + _el("x", inner)))
    text = "".join(parts)
    if "&" in text:
        raise ValueError("the structure text cannot hold '&'")
    return text


def parameters(db_type: str = "VESK3", services: bool = False,
               report_file_pattern: str = "") -> list[tuple[str, str]]:
    """The catalogue's server parameters, "struktura" last; "VESK1" catalogues have no
    structure text, and their records have no kind letters in their keys, so every
    kind is the one kind "" there.  ``services``: the services kind is served too (its
    letter after the others, its form before the form-less kind)."""
    kinds = KINDS + ((SERVICES,) if services else ())
    if db_type == "VESK1":
        return [
            ("rekordy", "U"),
            ("formularze", "|Rekord katalogowy"),
            ("blob", "T"),
            ("CFG_EGZ_ID", COPY_ID_PATTERN),
            ("CFG_HELP_N", "A"),
            ("CFG_HELP_W", "W"),
        ]
    return [
        ("rekordy", "".join(k.letter for k in kinds)),
        # The last kind has no form: clients leave it out of their new-record menus.
        ("formularze", "|".join(f"{k.letter}|{k.caption}" for k in kinds) + "|K|" + NO_FORM_CAPTION),
        ("blob", "T"),
        ("CFG_EGZ_ID", COPY_ID_PATTERN),
        ("CFG_HELP_N", "A"),
        ("CFG_HELP_W", "W"),
        ("zamawianie", "T"),             # readers may order copies: the client shows "Kon&to"
        ("struktura", structure_text(kinds, report_file_pattern)),
    ]


def criterion(name: str) -> Criterion | None:
    from ..polish import fold
    wanted = fold(name)
    for c in CRITERIA:
        if fold(c.name) == wanted:
            return c
    return None
