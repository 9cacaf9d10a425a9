"""What the index requests (50, 55-58) show: the entries behind an index code, mode and
restriction, and the lines of an entry.

| Code | Mode | Restriction | Entries |
|---|---|---|---|
| 1 | any | a record key, or empty | the record's entry (all when empty) |
| 2, 3, 7, 18 | 1 | a record key, or empty | the index's entries of that record (all when empty) |
| 2, 3, 7, 18 | other | a heading prefix, or empty | the index's entries |
| 6 | 3 / 4 | as above (mode 1: copies) | copy identifiers / call numbers |
| 21 | 1 | a record key | the record's own entry (its description) |
| 21 | 2 | record key "|" variable name | the record's entry, line 6 = the variable's value |
| 21 | 3 | anything | none |
| 21 | 4 | record key "X" index id | the record's entries in that index |
| 21 | other (5) | index id, then an optional heading prefix | the entries of that index |
| 22 | any | "A", "C", "W" or an index id, then an optional blank and prefix | distinct headings |
| 99 | collection number | a record key, or empty | the remote collection's records |
| 20, 98, 97, 11 | any | — | indexes, criteria, reports, formats |
"""

from __future__ import annotations

from ..polish import sort_key
from . import display as d
from .indexes import (HEADING_LETTERS, INDEX_BY_ID, Entry, View, index_for_code,
                      start_sort)
from .records import parse_key
from .structure import CRITERIA, REPORTS, browse_indexes

OWN_CODES = (1, 2, 3, 6, 7, 18)
LIST_CODES = (20, 97, 98, 11)


def _prefix(entries: list[Entry], prefix: str) -> list[Entry]:
    wanted = sort_key(prefix)
    return [e for e in entries if e.sort.startswith(wanted)] if wanted else entries


def _of_record(entries: list[Entry], key: str) -> list[Entry]:
    parsed = parse_key(key)
    if not parsed:
        return []
    kind, number = parsed
    return [e for e in entries if e.record and e.record.number == number
            and (not kind or e.record.kind == kind)]


def _list_entries(code: int) -> list[Entry]:
    """The special lists clients walk when the parameters carry no structure text;
    the lines are given whole, line 1 being the key."""
    rows: list[list[str]] = []
    if code == 20:
        rows = [[f"{n:04d}", index_id, label]
                for n, (index_id, label, *_) in enumerate(browse_indexes(), 1)]
    elif code == 98:
        rows = [[f"{n:04d}", c.name, c.authority_file] for n, c in enumerate(CRITERIA, 1)]
    elif code == 97:
        rows = [[str(r.id), r.name, "", "", "", ""] for r in REPORTS]
    elif code == 11:
        rows = [[str(fid), ftype, name] for fid, name, ftype in d.FORMATS]
    return [Entry(f"L{code}", row[0], row[1], None, {"lines": row}, fixed_key=row[0])
            for row in rows]


def resolve(cat, code: int, mode: int, restriction: str) -> View:
    """The entries an index request walks."""
    ix = cat.indexes
    if code in OWN_CODES:
        idef = index_for_code(code, mode)
        entries = ix.entries[idef.id]
        if mode == 1 or idef.id == "NUM":
            entries = _of_record(entries, restriction) if restriction.strip() else entries
        else:
            entries = _prefix(entries, restriction)
        return View(entries, start=lambda t: start_sort(idef.id, t))
    if code == 21:
        return _resolve21(cat, mode, restriction)
    if code == 22:
        index_id, prefix = heading_list(restriction)
        if not index_id:
            return View([])
        return View(_prefix(ix.headings(index_id), prefix),
                    start=lambda t: start_sort(index_id, t))
    if code == 99:
        return collection_view(cat, mode, restriction)
    if code in LIST_CODES:
        return View(_list_entries(code), sorted_by_key=False)
    return View([])


def heading_list(restriction: str) -> tuple[str, str]:
    """(index id, prefix) of a heading-list restriction."""
    text = restriction.strip()
    if text[:3].upper() in INDEX_BY_ID:
        return text[:3].upper(), text[3:].strip()
    if text[:1].upper() in HEADING_LETTERS and (len(text) == 1 or text[1] == " "):
        return HEADING_LETTERS[text[:1].upper()], text[1:].strip()
    return "", ""


def _resolve21(cat, mode: int, restriction: str) -> View:
    ix = cat.indexes
    if mode == 1:
        return View(_of_record(ix.entries["NUM"], restriction))
    if mode == 2:
        key, _, name = restriction.partition("|")
        out = []
        for e in _of_record(ix.entries["NUM"], key):
            copy = Entry(e.index, e.sort, e.heading, e.record, {"value": e.record.get(name)})
            out.append(copy)
        return View(out)
    if mode == 3:
        return View([])
    if mode == 4:
        key, _, index_id = restriction.rpartition("X")
        index_id = index_id.strip().upper()
        if index_id not in ix.entries:
            return View([])
        return View(_of_record(ix.entries[index_id], key.strip()),
                    start=lambda t: start_sort(index_id, t))
    index_id = restriction[:3].upper()
    if index_id not in ix.entries:
        return View([])
    return View(_prefix(ix.entries[index_id], restriction[3:].strip()),
                start=lambda t: start_sort(index_id, t))


def collection_view(cat, number: int, restriction: str) -> View:
    """A remote collection's records in its order; keys are the record keys."""
    records = cat.collection_records(number) or []
    if restriction.strip():
        wanted = cat.record(restriction)
        records = [r for r in records if r is wanted]
    return View([Entry("K", f"{pos:08d}", r.key, r, {}, fixed_key=r.key)
                 for pos, r in enumerate(records, 1)], sorted_by_key=False)


def find(cat, code: int, mode: int, key: str) -> Entry | None:
    """The entry of a key (request 50, which carries no restriction)."""
    if code in (99,) + LIST_CODES or code == 22:
        return resolve(cat, code, mode, key[:3] if code == 22 else "").find(key)
    entry = cat.indexes.by_key.get(key)
    if entry is None:
        return None
    if code in OWN_CODES:
        idef = index_for_code(code, mode)
        if entry.index != idef.id:
            # a key of another index of the same record (a record found through
            # mode 1): the record's first entry in this index
            same = cat.indexes.record_entries(idef.id, entry.record.key)
            return same[0] if same else None
    return entry


# --- lines of an entry ---------------------------------------------------------------

def _entry_display(entry: Entry, selector: int) -> str:
    r = entry.record
    if entry.index == "NUM" or r is None:
        return d.render(r, selector) if r else entry.heading
    if entry.index in ("EGZ", "SYG"):
        info = entry.info
        head = (d.BOLD + "Egzemplarz " + info["copy"] + d.PLAIN + ", sygn. " + info["call"]
                + ", " + info["location"] + ", " + info["status"])
        order = d.link("&op=W&sn=" + info["copy"], "Zamów lub zarezerwuj")
        return d.BR.join([head, d.render(r, selector), order])
    if entry.index in ("WZA", "WZC"):
        see = entry.info.get("see", "")
        values = _named_values(see or entry.heading, r.key)
        if selector == d.HEADING:
            return entry.heading + values
        if see:
            return d.BOLD + entry.heading + d.PLAIN + " zob. " + see + values
        return d.render(r, selector) + values
    if selector == d.HEADING:
        return entry.heading
    return d.BLUE + d.BOLD + entry.heading + d.PLAIN + d.BLACK + d.BR + d.render(r, selector)


def _named_values(heading: str, record_key: str) -> str:
    return (d.named("key", heading) + d.named("full", heading) + d.named("find", heading)
            + (d.named("open", record_key) if record_key else ""))


def _heading_display(entry: Entry, selector: int) -> str:
    info = entry.info
    see = info.get("see", "")
    authority = entry.index in ("WZA", "WZC")
    target = see or entry.heading
    text = entry.heading if selector == d.HEADING else (
        d.BOLD + entry.heading + d.PLAIN + (f" zob. {see}" if see else "")
        + (f" ({info['count']})" if info["count"] > 1 else ""))
    return text + _named_values(target, info["record"] if authority else "")


def lines(cat, code: int, entry: Entry, selector: int) -> list[str]:
    """The lines of an entry's record answer; line 1 is always its key."""
    if "lines" in entry.info:
        return list(entry.info["lines"])
    key = entry.key
    r = entry.record
    if code == 22:
        return [key, entry.info["record"], str(entry.info["count"]), entry.heading,
                _heading_display(entry, selector)]
    if code == 99:
        return [key, r.key, d.render(r, selector)]
    shown = _entry_display(entry, selector)
    title = d.title(r)
    if code == 1:
        return [key, r.key, "", r.kind, r.key, title, shown]
    if code in (2, 3, 18):
        return [key, r.key, r.kind, entry.heading, entry.index, shown]
    if code == 7:
        return [key, r.key, entry.heading, r.kind, shown]
    if code == 6:
        info = entry.info
        return [key, r.key, info.get("copy", ""), info.get("call", ""),
                info.get("location", ""), info.get("status", ""), r.kind, title,
                entry.index, "", "", "", entry.heading, shown]
    # 21 and every other code: the record number in line 2 (followed by an empty
    # line 3), the heading in 4, the index id in 5, a value in 6, the display in 7
    return [key, r.key, "", entry.heading, entry.index, entry.info.get("value", entry.heading),
            shown]
