"""What the index requests (50, 55-58) show: the entries behind an index code, mode and
restriction, and the lines of an entry.

| Code | Mode | Restriction | Entries |
|---|---|---|---|
| 1 | any | a record key, or empty | the record's entry (all when empty) |
| 2, 3, 7, 18 | 1 | a record key, or empty | the index's entries of that record (all when empty) |
| 2, 3, 7, 18 | other | a heading prefix, or empty | the index's entries |
| 18 | 3 / 4 | a heading prefix, or empty | readers by name / by card number |
| 18 | 1 | a reader's record key | the reader's own entry (by name) |
| 8 | any | "JEZ", "LOK" | value lists (first generation: after the lists below) |
| 6 | 3 / 4 | as above (mode 1: copies) | copy identifiers / call numbers (a start text goes on from the restriction) |
| 21 | 1 | a record key | the record's own entry (its description) |
| 21 | 2 | record key "|" variable name | the record's entry, line 6 = the variable's value |
| 21 | 3 | "R", a record key, a blank after the second character | the entries that refer to that authority record |
| 21 | 4 | record key "X" index id | the record's entries in that index |
| 21 | other (5) | index id, then an optional heading prefix | the entries of that index |
| 22 | any | "A", "C", "W" or an index id, then an optional blank and prefix | distinct headings |
| 99 | collection number | a record key, or empty | the remote collection's records |
| 20, 98, 97, 11 | any | — | indexes, criteria, reports, formats |
| 15, 16, 17 | 1 | " " + card (15, 16), "W" + card (17) | a reader's orders, reservations, loans (``readers``) |
| 70 | 2 | "P" | closed orders (``readers``) |

First-generation ("VESK1") catalogues also have:

| Code | Mode | Restriction | Entries |
|---|---|---|---|
| 4 | 1 | a record key | the record's entries in every family, family by family |
| 4 | other | a family letter, then an optional blank and prefix | the family's entries |
| 8 | any | "051" / "TZK" + letter / empty | the families of code 4 / the heading lists / both |
| 9 | any | a heading-list letter or index id, a blank, an optional prefix | distinct headings |
| 13 | as 2 | as 2 | meetings ("impreza") |
| 1 | 2 | a record key | the record's components (``links``), line 2 their numbers |

Line 3 of their code 1 entries is the record's parent in index form ("         0": none).
Every index shows the formats of ``links`` (selectors 7 to 10) in its display line; a
record without a structure has no entry in codes 1 and 21 under selectors 7 and 8.

Record numbers in the lines are in the index form of the server's database type
(``vesk.numbering``): "U8" (VESK3), "U    8" (VESK2), "         8" (VESK1).
"""

from __future__ import annotations

from ..numbering import VESK3, Numbering, display_form, parse_internal
from ..polish import sort_key
from . import display as d
from . import links, readers
from .indexes import (HEADING_LETTERS, INDEX_BY_ID, Entry, View, index_for_code,
                      split_key, start_sort)
from .structure import (CRITERIA, FAMILIES, FAMILIES_LIST, FAMILY_BY_LETTER,
                        HEADING_LIST_LETTERS, REPORTS,
                        browse_indexes)

OWN_CODES = (1, 2, 3, 6, 7, 18)
FIRST_GENERATION_OWN = (13,)
LIST_CODES = (20, 97, 98, 11)
FAMILIES_CODE, DICTIONARY_CODE, HEADINGS_CODE = 4, 8, 9
COPIES_CODE, READERS_CODE = 6, 18
NUMBER_CODE, COMPONENTS_MODE = 1, 2     # first generation: a record's components
HEADING_LIST_LABELS = {"A": "Hasła osobowe", "C": "Hasła przedmiotowe (kartoteka)",
                       "W": "Wydawcy", "H": "Hasła przedmiotowe"}
LABEL_WIDTH = 40        # first-generation labels come padded with blanks


def _prefix(entries: list[Entry], prefix: str) -> list[Entry]:
    wanted = sort_key(prefix)
    return [e for e in entries if e.sort.startswith(wanted)] if wanted else entries


def _of_record(entries: list[Entry], key: str, numbering: Numbering) -> list[Entry]:
    parsed = numbering.parse(key)
    if not parsed:
        return []
    kind, number = parsed
    return [e for e in entries if e.record and e.record.number == number
            and (not kind or e.record.kind == kind)]


def _own_codes(numbering: Numbering) -> tuple[int, ...]:
    return OWN_CODES + (FIRST_GENERATION_OWN if numbering.first_generation else ())


def _fixed(prefix: str, rows: list[list[str]]) -> list[Entry]:
    """Entries of the special lists: the lines are given whole, line 1 being the key."""
    return [Entry(prefix, row[0], row[1], None, {"lines": row}, fixed_key=row[0])
            for row in rows]


def _list_entries(code: int) -> list[Entry]:
    """The lists clients walk when the parameters carry no structure text."""
    rows: list[list[str]] = []
    if code == 20:
        rows = [[f"{n:04d}", index_id, label]
                for n, (index_id, label, *_) in enumerate(browse_indexes(), 1)]
    elif code == 98:
        rows = [[f"{n:04d}", c.name, c.authority_file] for n, c in enumerate(CRITERIA, 1)]
    elif code == 97:
        rows = [[str(r.id), r.name, r.language, r.icon, r.form_or_window, r.options]
                for r in REPORTS]
    elif code == 11:
        rows = [[str(fid), ftype, name] for fid, name, ftype in d.FORMATS]
    return _fixed(f"L{code}", rows)


def _dictionary_entries(restriction: str) -> list[Entry]:
    """Index 8 of first-generation catalogues: under "051" the families of index code 4
    (line 2 begins with the family's letter, line 3 is its label, padded), under
    "TZK" + letter the heading lists (index 9) there are."""
    text = restriction.strip().upper()
    rows = []
    if not text or text == FAMILIES_LIST:
        rows += [[FAMILIES_LIST + letter, letter + index_id,
                  ("  " + label).ljust(LABEL_WIDTH)] for letter, index_id, label in FAMILIES]
    if not text or text.startswith("TZK"):
        wanted = text[3:4]
        rows += [["TZK" + letter, letter + index_id,
                  ("  " + HEADING_LIST_LABELS[letter]).ljust(LABEL_WIDTH)]
                 for letter, index_id in HEADING_LIST_LETTERS.items()
                 if not wanted or wanted == letter]
    return _fixed("L8", rows)


# Value lists of index 8 on every catalogue (the form program service "S" lists them):
# the list's key, then (code, label) pairs.  Line 2 is the code, line 3 the label padded
# with blanks as the first generation's lists are.
VALUE_LISTS = {
    "JEZ": (("pol", "polski"), ("eng", "angielski"), ("ger", "niemiecki"), ("fre", "francuski"),
            ("rus", "rosyjski")),
    "LOK": (("W", "Wypożyczalnia"), ("C", "Czytelnia"), ("M", "Magazyn")),
}


def _value_lists(restriction: str, all_when_empty: bool = True) -> list[Entry]:
    """The entries of the value list a restriction names (every list when it is empty
    and ``all_when_empty``)."""
    text = restriction.strip().upper()
    rows = [[name + code, code, ("  " + label).ljust(LABEL_WIDTH)]
            for name, values in VALUE_LISTS.items()
            if name == text or (not text and all_when_empty)
            for code, label in values]
    return _fixed("L8", rows)


def resolve(cat, code: int, mode: int, restriction: str,
            numbering: Numbering = VESK3) -> View:
    """The entries an index request walks."""
    if code in readers.CODES and not numbering.first_generation:
        return readers.of(cat).view(code, restriction, numbering)
    ix = cat.indexes
    if code in _own_codes(numbering):
        idef = index_for_code(code, mode)
        entries = ix.entries[idef.id]
        if (code == NUMBER_CODE and mode == COMPONENTS_MODE and numbering.first_generation
                and restriction.strip()):
            return _components(cat, restriction, numbering)
        if code == READERS_CODE and mode == 1 and restriction.strip():
            reader = _of_record(ix.entries["CZN"], restriction, numbering)
            if reader:
                return View(reader)
        if mode == 1 or idef.id == "NUM":
            entries = (_of_record(entries, restriction, numbering) if restriction.strip()
                       else entries)
        else:
            entries = _prefix(entries, restriction)
        if code == COPIES_CODE and mode != 1 and restriction.strip():
            # a start text goes on from the restriction: "0008" under "2000" is "20000008"
            return View(entries, start=lambda t: start_sort(idef.id, restriction.strip() + t))
        return View(entries, start=lambda t: start_sort(idef.id, t))
    if code == 21:
        return _resolve21(cat, mode, restriction, numbering)
    if code == 22:
        index_id, prefix = heading_list(restriction)
        return _headings(cat, index_id, prefix)
    if code == 99:
        return collection_view(cat, mode, restriction, numbering)
    if code in LIST_CODES:
        return View(_list_entries(code), sorted_by_key=False)
    if code == DICTIONARY_CODE and not numbering.first_generation:
        return View(_value_lists(restriction), sorted_by_key=False)
    if numbering.first_generation:
        if code == FAMILIES_CODE:
            return _families(cat, mode, restriction, numbering)
        if code == DICTIONARY_CODE:
            return View(_dictionary_entries(restriction) + _value_lists(restriction, False),
                        sorted_by_key=False)
        if code == HEADINGS_CODE:
            index_id, prefix = heading_list(restriction, HEADING_LIST_LETTERS)
            return _headings(cat, index_id, prefix)
    return View([])


def _components(cat, restriction: str, numbering: Numbering) -> View:
    """The entries (index code 1) of a record's components, in their order."""
    r = cat.record(restriction, numbering)
    if r is None:
        return View([])
    own = {e.record.number: e for e in cat.indexes.entries["NUM"]}
    return View([own[c.number] for c in links.Links(cat).components(r) if c.number in own],
                sorted_by_key=False)


def _headings(cat, index_id: str, prefix: str) -> View:
    if not index_id:
        return View([])
    return View(_prefix(cat.indexes.headings(index_id), prefix),
                start=lambda t: start_sort(index_id, t))


def _families(cat, mode: int, restriction: str, numbering: Numbering) -> View:
    ix = cat.indexes
    if mode == 1:
        out = []
        for _, index_id, _ in FAMILIES:
            out += _of_record(ix.entries[index_id], restriction, numbering)
        return View(out, sorted_by_key=False)
    letter = restriction[:1].upper()
    if letter not in FAMILY_BY_LETTER:
        return View([])
    index_id = FAMILY_BY_LETTER[letter][0]
    return View(_prefix(ix.entries[index_id], restriction[1:].strip()),
                start=lambda t: start_sort(index_id, t))


def heading_list(restriction: str,
                 letters: dict[str, str] = HEADING_LETTERS) -> tuple[str, str]:
    """(index id, prefix) of a heading-list restriction."""
    text = restriction.strip()
    if text[:3].upper() in INDEX_BY_ID:
        return text[:3].upper(), text[3:].strip()
    if text[:1].upper() in letters and (len(text) == 1 or text[1] == " "):
        return letters[text[:1].upper()], text[1:].strip()
    return "", ""


def _resolve21(cat, mode: int, restriction: str, numbering: Numbering) -> View:
    ix = cat.indexes
    if mode == 1:
        return View(_of_record(ix.entries["NUM"], restriction, numbering))
    if mode == 2:
        key, name = _record_and_variable(restriction, numbering)
        out = []
        for e in _of_record(ix.entries["NUM"], key, numbering):
            copy = Entry(e.index, e.sort, e.heading, e.record, {"value": e.record.get(name)})
            out.append(copy)
        return View(out)
    if mode == 3:
        return _references(cat, restriction, numbering)
    if mode == 4:
        key, _, index_id = restriction.rpartition("X")
        index_id = index_id.strip().upper()
        if index_id not in ix.entries:
            return View([])
        return View(_of_record(ix.entries[index_id], key.strip(), numbering),
                    start=lambda t: start_sort(index_id, t))
    index_id = restriction[:3].upper()
    if index_id not in ix.entries:
        return View([])
    return View(_prefix(ix.entries[index_id], restriction[3:].strip()),
                start=lambda t: start_sort(index_id, t))


# A record refers to an authority record when one of its headings in the index tied to that
# authority file (by the authority record's kind) sorts as one of the authority record's
# headings: its own heading or a reference to it.
REFERRING_INDEX = {"A": "AUT", "C": "HAS"}
AUTHORITY_INDEX = {"A": "WZA", "C": "WZC"}


def reference_target(restriction: str) -> str:
    """The record key of a references restriction (code 21, mode 3): "R" followed by the
    key in index form, with a blank inserted after the restriction's second character
    ("RA 13" for A13, "RA" + " " + "    J" for VESK2's "A    J").  A restriction without
    the blank is read as "R" and the key."""
    if not restriction.startswith("R"):
        return ""
    key = restriction[1:]
    if len(key) > 1 and key[1] == " ":
        key = key[:1] + key[2:]
    return key


def _references(cat, restriction: str, numbering: Numbering) -> View:
    """The entries of the records that refer to an authority record, in index order
    (a record once for each of its referring headings)."""
    key = reference_target(restriction)
    target = cat.record(key, numbering) if key.strip() else None
    if target is None or target.kind not in REFERRING_INDEX:
        return View([])
    ix = cat.indexes
    index_id = REFERRING_INDEX[target.kind]
    headings = {e.sort for e in ix.record_entries(AUTHORITY_INDEX[target.kind], target.key)}
    return View([e for e in ix.entries[index_id] if e.sort in headings and e.record is not target],
                start=lambda t: start_sort(index_id, t))


def _record_and_variable(restriction: str, numbering: Numbering) -> tuple[str, str]:
    """The record key and variable name of a value look-up (code 21, mode 2).

    Clients write "KEY|NAME"; second-generation clients write the key's index form (a
    letter and five characters), the name's part before its first "." in five
    characters, and the name's numbers each as one character 48 + n.
    """
    if "|" in restriction or numbering.db_type != "VESK2":
        key, _, name = restriction.partition("|")
        return key, name
    key, head, coded = restriction[:6], restriction[6:11].strip(), restriction[11:].strip()
    return key, head + "".join("." + str(ord(ch) - 48) for ch in coded)


def collection_view(cat, number: int, restriction: str,
                    numbering: Numbering = VESK3) -> View:
    """A remote collection's records in its order; the keys are the records'
    numbers in index form."""
    records = cat.collection_records(number) or []
    if restriction.strip():
        wanted = cat.record(restriction, numbering)
        records = [r for r in records if r is wanted]
    return View([Entry("K", f"{pos:08d}", r.key, r, {}, fixed_key=numbering.index_of(r))
                 for pos, r in enumerate(records, 1)], sorted_by_key=False)


def find(cat, code: int, mode: int, key: str, numbering: Numbering = VESK3) -> Entry | None:
    """The entry of a key (request 50, which carries no restriction)."""
    if code in readers.CODES and not numbering.first_generation:
        return readers.of(cat).find(code, key, numbering)
    if code == 99:
        view = collection_view(cat, mode, "", numbering)
        found = view.find(key)
        if found is None:
            wanted = cat.record(key, numbering)
            found = next((e for e in view.entries if e.record is wanted and wanted), None)
        return found
    if code in LIST_CODES:
        return resolve(cat, code, mode, "", numbering).find(key)
    if code == 22 or (code == HEADINGS_CODE and numbering.first_generation):
        index_id = split_key(key)[0]
        return _headings(cat, index_id, "").find(key) if index_id in INDEX_BY_ID else None
    if code == DICTIONARY_CODE:
        rows = _value_lists("") + (_dictionary_entries("") if numbering.first_generation else [])
        return View(rows, sorted_by_key=False).find(key)
    entry = cat.indexes.by_key.get(key)
    if entry is None:
        return None
    if code == FAMILIES_CODE and numbering.first_generation:
        families = {index_id for _, index_id, _ in FAMILIES}
        return entry if entry.index in families else None
    if code in _own_codes(numbering):
        idef = index_for_code(code, mode)
        if entry.index != idef.id:
            # a key of another index of the same record (a record found through
            # mode 1): the record's first entry in this index
            same = cat.indexes.record_entries(idef.id, entry.record.key)
            return same[0] if same else None
    return entry


# --- lines of an entry ---------------------------------------------------------------

def describe(cat, r, selector: int, numbering: Numbering = VESK3, lead: str = "") -> str:
    """A record's description in a display format, with its key (and its number as
    users type it) in the form of the server's database type.  ``lead`` is a line the
    entry shows first (its heading); the demonstration format takes it after its own
    commands, which place the text from the top of the cell."""
    key = numbering.of(r)
    pictures, number = getattr(cat, "pictures", None), display_form(numbering.db_type, key)
    if selector == d.DEMO:
        return d.demonstration(r, key, number, pictures, lead)
    text = d.render(r, selector, key, pictures, number)
    return lead + d.BR + text if lead else text


def _entry_display(cat, entry: Entry, selector: int, numbering: Numbering) -> str:
    r = entry.record
    if entry.index == "NUM" or r is None:
        return describe(cat, r, selector, numbering) if r else entry.heading
    if entry.index in ("EGZ", "SYG"):
        info = entry.info
        if selector == d.INVENTORY:
            return d.inventory(r, info["copy"])
        head = (d.BOLD + "Egzemplarz " + info["copy"] + d.PLAIN + ", sygn. " + info["call"]
                + ", " + info["location"] + ", " + info["status"])
        order = d.link("&op=W&sn=" + info["copy"], "Zamów lub zarezerwuj")
        return describe(cat, r, selector, numbering, lead=head) + d.BR + order
    if entry.index in ("WZA", "WZC"):
        see = entry.info.get("see", "")
        values = _named_values(see or entry.heading, numbering.of(r))
        if selector == d.HEADING:
            return entry.heading + values
        if see:
            return d.BOLD + entry.heading + d.PLAIN + " zob. " + see + values
        return describe(cat, r, selector, numbering) + values
    if entry.index in ("CZN", "CZK"):
        if selector == d.HEADING:
            return entry.heading
        return d.reader(r, entry.info["card"])
    if selector == d.HEADING:
        return entry.heading
    return describe(cat, r, selector, numbering,
                    lead=d.BLUE + d.BOLD + entry.heading + d.PLAIN + d.BLACK)


def _named_values(heading: str, record_key: str) -> str:
    return (d.named("key", heading) + d.named("full", heading) + d.named("find", heading)
            + (d.named("open", record_key) if record_key else ""))


def _heading_display(entry: Entry, selector: int, numbering: Numbering) -> str:
    info = entry.info
    see = info.get("see", "")
    authority = entry.index in ("WZA", "WZC")
    target = see or entry.heading
    # A reference names the heading it leads to, in the look-up format too: the authority
    # windows hand back that heading, and the user should see why.
    reference = f" zob. {see}" if see else ""
    text = entry.heading + reference if selector == d.HEADING else (
        d.BOLD + entry.heading + d.PLAIN + reference
        + (f" ({info['count']})" if info["count"] > 1 else ""))
    return text + _named_values(target, numbering.external(info["record"]) if authority
                                else "")


def lines(cat, code: int, entry: Entry, selector: int,
          numbering: Numbering = VESK3) -> list[str]:
    """The lines of an entry's record answer; line 1 is always its key."""
    if "lines" in entry.info:
        return list(entry.info["lines"])
    key = entry.key
    r = entry.record
    if code == 22:
        return [key, numbering.external(entry.info["record"]), str(entry.info["count"]),
                entry.heading, _heading_display(entry, selector, numbering)]
    if code == HEADINGS_CODE:
        parsed = parse_internal(entry.info["record"])
        number = numbering.index_form(*parsed) if parsed else ""
        return [key, number, entry.heading, _heading_display(entry, selector, numbering)]
    record_number = numbering.index_of(r)
    if selector in links.SPECIAL:
        # the same line in every index: a structure, a transfer text, copy rows
        shown = links.special_text(cat, r, selector, numbering)
        if shown is None:
            if code in (1, 21):
                return []          # no structure: no entry, the client reports it
            shown = ""
    elif code == 99:
        shown = describe(cat, r, selector, numbering)
    else:
        shown = _entry_display(cat, entry, selector, numbering)
    if code == 99:
        return [key, record_number, shown]
    title = d.title(r)
    if code == 1:
        # first generation: line 3 is the parent's number ("         0": none)
        parent = links.parent_index_form(r, numbering) if numbering.first_generation else ""
        return [key, record_number, parent, r.kind, record_number, title, shown]
    if code in (2, 3, 18):
        return [key, record_number, r.kind, entry.heading, entry.index, shown]
    if code == FAMILIES_CODE:
        letter = next((f for f, index_id, _ in FAMILIES if index_id == entry.index), "")
        return [key, record_number, letter, entry.heading, shown]
    if code == 7:
        return [key, record_number, entry.heading, r.kind, shown]
    if code == 6:
        info = entry.info
        return [key, record_number, info.get("copy", ""), info.get("call", ""),
                info.get("location", ""), info.get("status", ""), r.kind, title,
                entry.index, "", "", "", entry.heading, shown]
    # 21, 13 and every other code: the record number in line 2 (followed by an empty
    # line 3), the heading in 4, the index id in 5, a value in 6, the display in 7
    return [key, record_number, "", entry.heading, entry.index,
            entry.info.get("value", entry.heading), shown]
