"""Display texts of records, in the small markup that index cells draw.

A command is ESC, a letter, its argument and SUB: ESC "/" SUB breaks the line, ESC "S"
"B" SUB turns bold on and ESC "S" SUB off, ESC "C" colour SUB sets the text colour
(0 black, B blue, G green, R red), ESC "L" action "||" text SUB is a link whose action
the client carries out (for example "zapytanie" followed by a query), ESC "&" name "="
value SUB carries a named value for the authority windows (not drawn).

Display formats (the *selector* of index requests):

| Selector | Format |
|---|---|
| 0, 1 | brief description ("Opis skrócony") |
| 2 | full description ("Opis pełny") |
| 3 | MARC fields, one per line (lines separated by CR) |
| 4 | heading only ("KHW", for authority look-ups) |
| 5 | a one-line reference ("Opis do odsyłacza", type "referencja") |
"""

from __future__ import annotations

from .records import KIND_BY_LETTER, Field, Record

ESC = "\x1b"
SUB = "\x1a"
BR = ESC + "/" + SUB
BOLD = ESC + "SB" + SUB
PLAIN = ESC + "S" + SUB
GREEN = ESC + "CG" + SUB
BLUE = ESC + "CB" + SUB
BLACK = ESC + "C0" + SUB

BRIEF, FULL, MARC, HEADING, REFERENCE = 1, 2, 3, 4, 5
FORMATS = ((BRIEF, "Opis skrócony", "prezentacja"), (FULL, "Opis pełny", "prezentacja"),
           (MARC, "Format MARC", "prezentacja"), (HEADING, "KHW", "KHW"),
           (REFERENCE, "Opis do odsyłacza", "referencja"))

_TRAIL = " /:;,.="


def clean(text: str) -> str:
    """A heading without the ISBD punctuation that ends MARC subfields, and without
    the characters the markup and the link actions use."""
    text = text.replace(ESC, " ").replace(SUB, " ").replace("|", "/").strip()
    while text and text[-1] in _TRAIL and not text.endswith("..."):
        text = text[:-1].rstrip()
    return text


def _join(parts: list[str], sep: str = " ") -> str:
    return sep.join(p for p in (clean(x) for x in parts) if p)


def quoted(text: str) -> str:
    """A text in double quotes, as the query language reads it."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def link(action: str, text: str) -> str:
    return ESC + "L" + action + "||" + text + SUB


def named(name: str, value: str) -> str:
    return ESC + "&" + name + "=" + value + SUB


def query_link(criterion: str, value: str) -> str:
    return link("zapytanie" + quoted(criterion) + " RÓWNY " + quoted(value), value)


# --- parts of a bibliographic record --------------------------------------------------------

def title(r: Record) -> str:
    for f in r.fields("245"):
        return _join(f.subfields("abnp"))
    for f in r.fields(("1xx",)):  # an authority record's heading
        return heading_of(f)
    return ""


def responsibility(r: Record) -> str:
    for f in r.fields("245"):
        return _join(f.subfields("c"))
    return ""


def name_heading(f: Field) -> str:
    return _join(f.subfields("abcdq"))


def authors(r: Record) -> list[str]:
    return [h for f in r.fields(("100", "110", "111", "700", "710", "711"))
            if (h := name_heading(f))]


def meeting_heading(f: Field) -> str:
    """A meeting's name with its number, date and place."""
    return _join(f.subfields("andc"))


def heading_of(f: Field) -> str:
    """An authority or subject heading: its parts joined with " -- "."""
    main = _join(f.subfields("abcdqnpt"))
    subdivisions = [clean(s) for s in f.subfields("vxyz") if clean(s)]
    return " -- ".join([main] * bool(main) + subdivisions)


def subjects(r: Record) -> list[str]:
    return [h for f in r.fields(("600", "610", "611", "630", "650", "651", "655"))
            if (h := heading_of(f))]


def publication(r: Record) -> str:
    for f in r.fields(("260", "264")):
        return _join(f.subfields("abc"))
    return ""


def publishers(r: Record) -> list[str]:
    return [p for f in r.fields(("260", "264")) for s in f.subfields("b")
            if (p := clean(s))]


def year(r: Record) -> str:
    fixed = r.control("008")
    y = fixed[7:11]
    if y.isdigit():
        return y
    for f in r.fields(("260", "264")):
        digits = "".join(ch if ch.isdigit() else " " for ch in " ".join(f.subfields("c")))
        for part in digits.split():
            if len(part) == 4:
                return part
    return ""


def copies(r: Record) -> list[Field]:
    return [f for f in r.fields("949") if f.first("p")]


def kind_caption(r: Record) -> str:
    kind = KIND_BY_LETTER.get(r.kind)
    return kind.caption if kind else r.kind


def footer(r: Record, key: str = "") -> str:
    """The kind and the key (the server's own form unless another is given)."""
    return GREEN + kind_caption(r) + " " + (key or r.key) + BLACK


# --- formats ------------------------------------------------------------------------------

def brief(r: Record, key: str = "") -> str:
    if r.authority:
        return authority_brief(r, key=key)
    parts = [BOLD + (title(r) or "[bez tytułu]") + PLAIN]
    resp = responsibility(r)
    if resp:
        parts[0] += " / " + resp
    names = authors(r)
    if names:
        parts.append(names[0])
    pub = publication(r)
    if pub:
        parts.append(pub)
    parts.append(footer(r, key))
    return BR.join(parts)


def _labelled(label: str, text: str) -> str:
    return BOLD + label + ": " + PLAIN + text


def full(r: Record, key: str = "") -> str:
    if r.authority:
        return authority_brief(r, with_sources=True, key=key)
    rows = [_labelled("Tytuł", title(r) or "[bez tytułu]")]
    resp = responsibility(r)
    if resp:
        rows.append(_labelled("Odpowiedzialność", resp))
    names = authors(r)
    if names:
        rows.append(_labelled("Autorzy", "; ".join(query_link("Autor", n) for n in names)))
    for tag, label in (("250", "Wydanie"), ("260", "Adres wydawniczy"),
                       ("264", "Adres wydawniczy"), ("300", "Opis fizyczny"),
                       ("490", "Seria"), ("440", "Seria"), ("500", "Uwagi"),
                       ("020", "ISBN")):
        for f in r.fields(tag):
            text = _join(f.subfields())
            if text:
                rows.append(_labelled(label, text))
    subj = subjects(r)
    if subj:
        rows.append(_labelled("Hasła przedmiotowe",
                              "; ".join(query_link("Temat", s) for s in subj)))
    for f in copies(r):
        rows.append(_labelled("Egzemplarz", _join([f.first("p"), f.first("h"), f.first("a")],
                                                  ", ")))
    rows.append(footer(r, key))
    return BR.join(rows)


def authority_heading(r: Record) -> str:
    for f in r.fields(("1xx",)):
        h = heading_of(f)
        if h:
            return h
    return ""


def authority_brief(r: Record, with_sources: bool = False, key: str = "") -> str:
    rows = [BOLD + (authority_heading(r) or "[bez hasła]") + PLAIN]
    for f in r.fields(("4xx",)):
        h = heading_of(f)
        if h:
            rows.append("odsyłacz: " + h)
    for f in r.fields(("5xx",)):
        h = heading_of(f)
        if h:
            rows.append("zob. też: " + h)
    if with_sources:
        for f in r.fields("670"):
            rows.append("źródło: " + _join(f.subfields()))
    rows.append(footer(r, key))
    return BR.join(rows)


def marc(r: Record) -> str:
    lines = ["LDR " + r.leader]
    for f in r.fields():
        if f.tag.startswith("00"):
            lines.append(f"{f.tag} {f.content}")
        else:
            lines.append(f"{f.tag} {f.ind1}{f.ind2} {f.content}")
    return "\r".join(lines)


def reference(r: Record) -> str:
    """One line naming the record: the heading of an authority record; title, first
    author and year of any other."""
    if r.authority:
        return authority_heading(r) or "[bez hasła]"
    names = authors(r)
    text = title(r) or "[bez tytułu]"
    if names:
        text += " / " + names[0]
    if year(r):
        text += ", " + year(r)
    return text


def reader(r: Record, card: str) -> str:
    """A person of the name authority file shown as a reader: name and card number."""
    return (BOLD + (authority_heading(r) or "[bez nazwiska]") + PLAIN + BR
            + "Karta czytelnika: " + card)


def render(r: Record, selector: int, key: str = "") -> str:
    """The record's description in the display format a selector names; ``key`` is
    the record's key as the client knows it."""
    if selector == REFERENCE:
        return reference(r)
    if selector == FULL:
        return full(r, key)
    if selector == MARC:
        return marc(r)
    if selector == HEADING:
        return authority_heading(r) if r.authority else title(r)
    return brief(r, key)
