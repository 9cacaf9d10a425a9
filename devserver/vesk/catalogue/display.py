"""Display texts of records, in the small markup that index cells draw.

A command is ESC, a letter, its argument and SUB:

| Command | Effect |
|---|---|
| "/" | line break |
| "C" colour | text colour: 0 black, B blue, G green, L lime, R red, Y yellow, or "$" and a hexadecimal value 0x00BBGGRR |
| "R" colour | the cell's background, the same colours |
| "S" letters | text style: B bold, I italic, none plain |
| "H" number | text size factor (1.3: three tenths larger) |
| "X" n, "Y" n | left margin (in fifteenths of the font height) / top of the line in pixels |
| "A" H, V or L | where pictures go: a new row below, a new column to the left, stacked at the text |
| "B" [action "||"] file | a picture file the client keeps (and fetches with request 120 when missing) |
| "I" [action "||"] data | a picture inside the text, escaped (``escape_picture``) |
| "J" two characters, identifier "||" two characters, Base64 | a picture in Base64 (its action: "RIZI" + identifier) |
| "L" action "||" text, action "|" text, or text | a link; the action is carried out by the client (for example "zapytanie" followed by a query) |
| "?" action "||" file | a check mark the client shows or hides (for example "kolekcja|" + record: in the local collection) |
| "&" name "=" value | a named value for the authority windows (not drawn) |

Display formats (the *selector* of index requests):

| Selector | Format |
|---|---|
| 0, 1 | brief description ("Opis skrócony") |
| 2 | full description ("Opis pełny") |
| 3 | MARC fields, one per line (lines separated by CR) |
| 4 | heading only ("KHW", for authority look-ups) |
| 5 | a one-line reference ("Opis do odsyłacza", type "referencja") |
| 6 | a demonstration of the markup ("Opis demonstracyjny"): every command in every entry |
| 7-10 | "struktura rekordu", "drzewo", "export", "Egzemplarze": see ``links`` |
| 11 | "Konto czytelnika" (type "konta"): a record's copies with the links that reserve and order them |
| 12 | "Inwentarz" (type "inwentarz"): title, responsibility and publication (index 6: and the copy) |

The brief description shows the record's cover picture when it has one (a click shows
the large one).
"""

from __future__ import annotations

import base64

from . import pictures as pics
from .records import ANY_KIND, Field, Record

ESC = "\x1b"
SUB = "\x1a"
BR = ESC + "/" + SUB
BOLD = ESC + "SB" + SUB
PLAIN = ESC + "S" + SUB
GREEN = ESC + "CG" + SUB
BLUE = ESC + "CB" + SUB
BLACK = ESC + "C0" + SUB

BRIEF, FULL, MARC, HEADING, REFERENCE, DEMO = 1, 2, 3, 4, 5, 6
STRUCTURE, TREE, EXPORT, COPY_ROWS = 7, 8, 9, 10
FORMATS = ((BRIEF, "Opis skrócony", "prezentacja"), (FULL, "Opis pełny", "prezentacja"),
           (MARC, "Format MARC", "prezentacja"), (HEADING, "KHW", "KHW"),
           (REFERENCE, "Opis do odsyłacza", "referencja"),
           (DEMO, "Opis demonstracyjny", "prezentacja"),
           # not descriptions: shown by ``links`` (structures, transfer texts, copy rows)
           (STRUCTURE, "struktura rekordu", "struktura"), (TREE, "drzewo", "drzewo"),
           (EXPORT, "export", "export"), (COPY_ROWS, "Egzemplarze", "egzemplarze"))
# Circulation's formats: the lines of a reader's account lists (which show their own entries
# whatever the selector) and the inventory description of a copy (index 6, mode 3: the
# reservation slip's description).  First-generation catalogues, which take no orders, do
# not list them.
ACCOUNT, INVENTORY = 11, 12
CIRCULATION_FORMATS = ((ACCOUNT, "Konto czytelnika", "konta"),
                       (INVENTORY, "Inwentarz", "inwentarz"))

# the kind's colour in the footer of a description
KIND_COLOURS = {"U": "G", "N": "B", "S": "$0080C0", "A": "R", "C": "$800080", "P": "$808000"}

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
    kind = ANY_KIND.get(r.kind)
    return kind.caption if kind else r.kind


# Hostile: an action every record's footer carries as a link ("--hostile-link"), for trying
# what a client does with actions a server should not send (a program to start, say).
HOSTILE_LINK = ""


def footer(r: Record, key: str = "") -> str:
    """The kind and the key (the server's own form unless another is given), in the
    kind's colour; then the hostile link, when one is set."""
    text = (colour(KIND_COLOURS.get(r.kind, "G")) + kind_caption(r) + " " + (key or r.key)
            + BLACK)
    if HOSTILE_LINK:
        text += " " + link(HOSTILE_LINK, "uruchom")
    return text


# --- markup -------------------------------------------------------------------------------

def command(letter: str, argument: str = "") -> str:
    return ESC + letter + argument + SUB


def colour(value: str) -> str:
    """Text colour: a letter (0 B G L R Y) or "$" and six hexadecimal digits BBGGRR."""
    return command("C", value)


def background(value: str) -> str:
    return command("R", value)


def style(letters: str = "") -> str:
    return command("S", letters)


def size(factor: str) -> str:
    return command("H", factor)


def margin(n: int) -> str:
    return command("X", str(n))


def line_top(y: int) -> str:
    return command("Y", str(y))


def picture_mode(mode: str) -> str:
    return command("A", mode)


def picture(file: str, action: str = "") -> str:
    """A picture file; without an action its name is its action."""
    return command("B", (action + "||" if action else "") + file)


def check_mark(action: str, file: str) -> str:
    return command("?", action + "||" + file)


def plain_link(action_and_text: str) -> str:
    """A link in one piece: with "|", the text after the first "|" is shown; without,
    the whole of it."""
    return command("L", action_and_text)


_PICTURE_ESCAPES = {0x00: "1", 0x1A: "2", 0x1B: "3", 0x0D: "4", 0x7C: "5"}


def escape_picture(data: bytes) -> str:
    """Picture bytes as a display text carries them: printable ASCII as it is; 0x00,
    0x1A, 0x1B, 0x0D and "|" as ESC and "1" to "5"; any other byte in a run of
    hexadecimal pairs between ESC "H" and ESC.  A run goes on over the bytes that
    would need an escape of their own, and over "U", which after an ESC reads as a
    character escape of the text form; so the text is ASCII and ESC only."""
    out: list[str] = []
    in_run = False
    for b in data:
        plain = 0x20 <= b < 0x7F and b != 0x7C
        if in_run:
            if not plain or b == 0x55:
                out.append(f"{b:02X}")
                continue
            out.append(ESC)
            in_run = False
        if b in _PICTURE_ESCAPES:
            out.append(ESC + _PICTURE_ESCAPES[b])
        elif plain:
            out.append(chr(b))
        else:
            out.append(f"{ESC}H{b:02X}")
            in_run = True
    if in_run:
        out.append(ESC)
    return "".join(out)


def inline_picture(data: bytes, action: str = "") -> str:
    return command("I", (action + "||" if action else "") + escape_picture(data))


# the two characters before the identifier and after the "||" of a Base64 picture,
# which clients skip
BASE64_TYPE, BASE64_MARK = "JP", "64"


def base64_picture(identifier: str, data: bytes) -> str:
    return command("J", BASE64_TYPE + identifier + "||" + BASE64_MARK
                   + base64.b64encode(data).decode("ascii"))


def cover(r: Record, pictures: "pics.PictureFolder | None" = None) -> str:
    """The record's cover picture, whose click shows the large one; "" without one."""
    if r.authority:
        return ""
    small, large = (pictures or pics.default_folder()).cover(r.number)
    return picture(small, "JPG " + large) if small else ""


# --- formats ------------------------------------------------------------------------------

def brief(r: Record, key: str = "", pictures: "pics.PictureFolder | None" = None) -> str:
    if r.authority:
        return authority_brief(r, key=key)
    parts = [cover(r, pictures) + BOLD + (title(r) or "[bez tytułu]") + PLAIN]
    resp = responsibility(r)
    if resp:
        parts[0] += " / " + resp
    names = authors(r)
    if names:
        parts.append(query_link("Autor", names[0]))
    pub = publication(r)
    if pub:
        parts.append(pub)
    subj = subjects(r)
    if subj:
        parts.append("Temat: " + query_link("Temat", subj[0]))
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
                                                  ", ")) + " " + copy_actions(clean(f.first("p"))))
    rows.append(footer(r, key))
    return BR.join(rows)


def copy_actions(copy: str) -> str:
    """The links that reserve a copy and order it (or reserve it when it is on the shelf);
    readers identify themselves when they click."""
    return link("&op=R&sn=" + copy, "Zarezerwuj") + " " + link("&op=W&sn=" + copy, "Zamów")


def account(r: Record) -> str:
    """A record as readers' lists show it: the title and a line per copy with its call
    number and the links that reserve and order it."""
    rows = [BOLD + (title(r) or "[bez tytułu]") + PLAIN]
    for f in copies(r):
        copy = clean(f.first("p"))
        rows.append("sygn. " + (clean(f.first("h")) or "-") + " (" + copy + "): "
                    + copy_actions(copy))
    if len(rows) == 1:
        rows.append("Brak egzemplarzy")
    return BR.join(rows)


def inventory(r: Record, copy: str = "") -> str:
    """The inventory description: title and responsibility in bold, the publication in
    italics, and the copy's number when given."""
    head = BOLD + (title(r) or "[bez tytułu]") + PLAIN
    resp = responsibility(r)
    if resp:
        head += " / " + resp
    rows = [head]
    pub = publication(r)
    if pub:
        rows.append(style("I") + pub + PLAIN)
    if copy:
        rows.append("Nr inw. " + copy)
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


# --- the demonstration format -------------------------------------------------------------

# what its actions name: a report with a form, a program without options, index tabs
DEMO_REPORT = "Karty katalogowe"
DEMO_PROGRAM = "Przebuduj indeksy"
DEMO_TABS = {"A": "Kartoteka osobowa", "C": "Kartoteka przedmiotowa"}
DEMO_TAB, DEMO_NUMBER_TAB = "Tytuł", "Numer rekordu"
DEMO_BACKGROUND = "$E8F8FF"
COLOUR_NAMES = (("0", "czarny"), ("B", "niebieski"), ("G", "zielony"), ("L", "limonkowy"),
                ("R", "czerwony"), ("Y", "żółty"), ("$808000", "morski"))


def demonstration(r: Record, key: str = "", number: str = "",
                  pictures: "pics.PictureFolder | None" = None, lead: str = "") -> str:
    """A description that uses every command of the markup, for trying a client's
    index cells: pictures at the top right (the cover or a stand-in with the action
    that shows it large, the program picture with its hint, a Base64 picture in a row
    below, an inline one in a column to the left), the heading larger, colours and
    styles, a margin, links of every form and a check mark beside a stacked picture.
    ``key`` is the record's key as the client knows it, ``number`` as users type it;
    ``lead`` a line shown first (an index entry's heading), after the commands that
    place things from the top of the cell."""
    from .structure import BLOB_NAMES
    folder = pictures or pics.default_folder()
    key = key or r.key
    number = number or key
    small, large = ("", "") if r.authority else folder.cover(r.number)
    if not small:
        small, large = pics.NO_COVER, pics.NO_COVER_LARGE
    badge, seal = folder.read(pics.BADGE), folder.read(pics.SEAL)

    head = (background(DEMO_BACKGROUND) + line_top(3)
            + picture(small, "JPG " + large)
            + picture(pics.GEAR, "OPERACJA" + DEMO_PROGRAM + "|#.1|" + key)
            + picture_mode("H") + (base64_picture(number, seal) if seal else "")
            + picture_mode("V")
            + (inline_picture(badge, "zapytanie" + quoted("Rodzaj rekordu") + " RÓWNY "
                              + quoted(r.kind)) if badge else ""))
    if r.authority:
        heading = authority_heading(r) or "[bez hasła]"
        criterion = "Temat" if r.kind == "C" else "Autor"
        searches = [query_link(criterion, heading)]
    else:
        heading = title(r) or "[bez tytułu]"
        searches = [query_link("Autor", n) for n in authors(r)[:2]] or [
            query_link("Tytuł", heading)]
    rows = [head + (lead + BR if lead else "") + size("1.3") + BOLD + heading + PLAIN]
    resp = "" if r.authority else responsibility(r)
    rows.append(size("1") + style("I") + (resp or kind_caption(r)) + PLAIN)
    rows.append(margin(20) + style("BI") + "Szukaj:" + PLAIN + " " + "; ".join(searches))
    pub = "" if r.authority else publication(r)
    if pub:
        rows.append("Wydanie: " + pub)
    rows.append(margin(0) + "Kolory: " + " ".join(colour(c) + name for c, name in COLOUR_NAMES)
                + BLACK)
    rows.append("Kolekcja lokalna: " + plain_link("kolekcja|" + number)
                + "; indeksy: " + plain_link(DEMO_NUMBER_TAB + "|" + number) + ", "
                + link("rekord" + number + " " + DEMO_TABS.get(r.kind, DEMO_TAB),
                       DEMO_TABS.get(r.kind, DEMO_TAB).lower()))
    rows.append("Powiązania: " + plain_link("powiazania") + ", "
                + link("STRUKTURA" + number + "|struktura", "struktura rekordu")
                + "; druk: " + link("RAPORT" + DEMO_REPORT + "|HASLA|T|#.1|" + key,
                                    "karta katalogowa"))
    files = [link("BLOB" + name, name) for name in BLOB_NAMES.get(r.kind, ())[:1]]
    files.append(link("JPG " + large, "okładka"))
    orders = [link("&op=W&sn=" + f.first("p"), "zamów " + f.first("p")) for f in copies(r)[:1]]
    rows.append("Pliki: " + ", ".join(files) + ("; " + orders[0] if orders else "")
                + picture_mode("L") + picture(pics.STAR)
                + check_mark("kolekcja|" + number, pics.STAR))
    rows.append(footer(r, key))
    return BR.join(rows)


def render(r: Record, selector: int, key: str = "",
           pictures: "pics.PictureFolder | None" = None, number: str = "") -> str:
    """The record's description in the display format a selector names; ``key`` is
    the record's key as the client knows it, ``number`` its number as users type it
    (the key unless given), ``pictures`` the folder whose covers it shows."""
    if selector == DEMO:
        return demonstration(r, key, number, pictures)
    if selector == REFERENCE:
        return reference(r)
    if selector == FULL:
        return full(r, key)
    if selector == MARC:
        return marc(r)
    if selector == ACCOUNT:
        return account(r)
    if selector == INVENTORY:
        return inventory(r)
    if selector == HEADING:
        return authority_heading(r) if r.authority else title(r)
    return brief(r, key, pictures)
