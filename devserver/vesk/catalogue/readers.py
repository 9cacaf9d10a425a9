"""The library's readers and their copies: reservations, orders, loans and closed orders.

The readers live in the catalogue's database (one JSON value of its ``meta`` table), so
they are made anew with the database (``--reset``) and keep their changes otherwise.
A fresh database gets the demo readers:

| Card | Name | Barcode | Password | Reserved | Ordered | Borrowed |
|---|---|---|---|---|---|---|
| C0001 | Kowalski Jan | 1000000001 | tajne | 20000002 | 20000005 | 20000007, 30000902 |
| C0002 | Nowak Anna | 1000000002 | anna | 30000905 | 20000007 | 20000005, 20000010 |
| C0003 | Kamińska & Syn | 1000000003 | 50%&więcej | 20000004 | 30000902 | 30000906 |

Kowalski Jan's loan of 30000902 has been prolonged twice already; 20000007 and 30000902
are ordered by other readers, so of the loans only 20000010 and 30000906 can be prolonged.
Kowalski Jan has the e-mail address jan.kowalski@example.org.

A copy is *reserved* for one reader (it waits on the shelf), *borrowed* by one reader,
and *ordered* by any number of readers while someone else has it.  A loan may be
prolonged twice, and not while another reader has ordered the copy.

The readers' lists are indexes, walked with mode 1:

| Code | Restriction | Entries | Record number | Display |
|---|---|---|---|---|
| 16 | " " + card | the reader's reservations | line 4 | line 7, with "usuwanie&op=U&sn=..." |
| 15 | " " + card | the reader's orders | line 3 | line 9, with "usuwanie&op=S&sn=..." |
| 17 | "W" + card | the reader's loans (key: the record's number) | line 1 | line 7, with "prolongata&op=P&sn=..." and, when ordered, "zamowienia" |
| 70 | "P" (mode 2) | the closed orders, by their text (line 7) | line 2 | line 8 |

Index 17 finds an entry by its key without a restriction (request 50), so no two loans
of one record are ever made: the demo readers have none, and loans are not made here.
"""

from __future__ import annotations

import json
import re
from dataclasses import asdict, dataclass, field
from datetime import date, timedelta

from ..numbering import Numbering
from ..polish import fold
from . import display as d
from .indexes import Entry, View

STATE_NAME = "circulation"
PASSWORD_LIMIT = 10
PROLONGATIONS = 2
LOAN_DAYS = 30

RESERVED_CODE, ORDERED_CODE, BORROWED_CODE, CLOSED_CODE = 16, 15, 17, 70
CODES = (RESERVED_CODE, ORDERED_CODE, BORROWED_CODE, CLOSED_CODE)
CLOSED_RESTRICTION = "P"

MSG_BAD_READER = "Błędne hasło lub nieznany czytelnik"
MSG_NO_COPY = "Nie ma egzemplarza {sn}"
MSG_RESERVED = "Egzemplarz {sn} jest już zarezerwowany"
MSG_BORROWED = "Egzemplarz {sn} jest wypożyczony"
MSG_OWN_LOAN = "Egzemplarz {sn} jest wypożyczony przez tego czytelnika"
MSG_ORDERED = "Egzemplarz {sn} jest już zamówiony przez tego czytelnika"
MSG_ON_SHELF = "Egzemplarz {sn} jest dostępny: można go zarezerwować"
MSG_NO_ORDER = "Czytelnik nie zamówił egzemplarza {sn}"
MSG_NO_RESERVATION = "Czytelnik nie zarezerwował egzemplarza {sn}"
MSG_NOT_BORROWED = "Czytelnik nie wypożyczył egzemplarza {sn}"
MSG_ORDERED_BY_OTHER = "Egzemplarz {sn} zamówił inny czytelnik: nie można przedłużyć"
MSG_PROLONGED_ENOUGH = "Wypożyczenie egzemplarza {sn} przedłużono już {n} razy"
MSG_EMPTY_PASSWORD = "Nowe hasło nie może być puste"
MSG_LONG_PASSWORD = "Hasło może mieć najwyżej 10 znaków"
MSG_UNKNOWN_OP = "Nieznana operacja: {op}"
MSG_SUMMARY = ("Czytelnik {name}: zarezerwowane {r}, zamówione {o}, wypożyczone {b}")
MSG_BAD_EMAIL = "Niepoprawny adres e-mail: {email}"
MSG_NO_EMAIL = "Podaj adres e-mail"


@dataclass
class Reader:
    card: str
    name: str
    barcode: str
    password: str
    email: str = ""


@dataclass
class Loan:
    card: str
    since: str
    due: str
    prolonged: int = 0


@dataclass
class State:
    readers: list[Reader] = field(default_factory=list)
    reservations: dict[str, list[str]] = field(default_factory=dict)   # copy -> [card, date]
    orders: list[list[str]] = field(default_factory=list)              # [card, copy, date]
    loans: dict[str, Loan] = field(default_factory=dict)               # copy -> loan
    closed: list[str] = field(default_factory=list)                    # order texts


def demo_state() -> State:
    readers = [
        Reader("C0001", "Kowalski Jan", "1000000001", "tajne", "jan.kowalski@example.org"),
        Reader("C0002", "Nowak Anna", "1000000002", "anna"),
        Reader("C0003", "Kamińska & Syn", "1000000003", "50%&więcej"),
    ]
    return State(
        readers=readers,
        reservations={"20000002": ["C0001", "2026-12-01"], "30000905": ["C0002", "2026-12-02"],
                      "20000004": ["C0003", "2026-12-03"]},
        orders=[["C0001", "20000005", "2026-12-04"], ["C0002", "20000007", "2026-12-05"],
                ["C0003", "30000902", "2026-12-06"]],
        loans={"20000007": Loan("C0001", "2026-11-20", "2026-12-20"),
               "30000902": Loan("C0001", "2026-11-25", "2026-12-25", 2),
               "20000005": Loan("C0002", "2026-11-10", "2026-12-10"),
               "20000010": Loan("C0002", "2026-11-12", "2026-12-12"),
               "30000906": Loan("C0003", "2026-11-30", "2026-12-30")},
        # the first 15 characters group them: date, blank, the card's first four
        closed=["2026-11-03 C0001 II-1201", "2026-11-03 C0001 QA76.73.P22 W35 2000",
                "2026-11-03 C0002 II-1202", "2026-11-03 C0011 II-1203",
                "2026-11-04 C0001 II-1201/1", "2026-11-04 C0003 II-1202/1",
                "2026-11-05 C0002 MT95 .T36"],
    )


def _load(raw: str) -> State:
    data = json.loads(raw)
    return State([Reader(**r) for r in data["readers"]], data["reservations"], data["orders"],
                 {sn: Loan(**loan) for sn, loan in data["loans"].items()}, data["closed"])


# --- the Booking texts ---------------------------------------------------------------------

def value(text: str, name: str) -> str | None:
    """The value of a pair ("&" name "=" value, up to the next "&"), %XX sequences read
    as characters; None when the text has no such pair."""
    marker = f"&{name}="
    start = text.find(marker)
    if start < 0:
        return None
    start += len(marker)
    end = text.find("&", start)
    raw = text[start:] if end < 0 else text[start:end]
    return re.sub(r"%([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), raw)


def pairs(*items: tuple[str, str]) -> str:
    """Pairs with "%" and "&" of their values written %25 and %26."""
    return "".join(f"&{n}=" + v.replace("%", "%25").replace("&", "%26") for n, v in items)


SECRET_NAMES = ("haslo", "nowe")


def masked(text: str) -> str:
    """A Booking text fit for the log: passwords as "***"."""
    return re.sub(r"(&(?:%s)=)[^&]*" % "|".join(SECRET_NAMES), r"\1***", text)


def masked_values(text: str) -> str:
    """A program's values text fit for the log: the password's value as "***"."""
    return re.sub(r"(^|\|)(HASLO)\|[^|]*", r"\1\2|***", text, flags=re.IGNORECASE)


def failed(message: str) -> str:
    return pairs(("wynik", "Z"), ("err", message))


# --- the readers ---------------------------------------------------------------------------

@dataclass
class Copy:
    sn: str
    call: str
    location: str
    record: object


class Circulation:
    """The readers of one catalogue; callers hold the catalogue's lock."""

    def __init__(self, cat) -> None:
        self.cat = cat
        items = dict(cat.store.meta_items(STATE_NAME))
        self.state = _load(items[STATE_NAME]) if STATE_NAME in items else demo_state()
        if STATE_NAME not in items:
            self.save()

    def save(self) -> None:
        s = self.state
        self.cat.store.set_meta(STATE_NAME, json.dumps({
            "readers": [asdict(r) for r in s.readers], "reservations": s.reservations,
            "orders": s.orders, "loans": {sn: asdict(x) for sn, x in s.loans.items()},
            "closed": s.closed}, ensure_ascii=False))

    # look-ups
    def reader(self, card: str) -> Reader | None:
        wanted = card.strip().upper()
        return next((r for r in self.state.readers if r.card.upper() == wanted), None)

    def identify(self, name: str | None, code: str | None, password: str) -> Reader | None:
        """The reader of a name (folded: case and Polish letters aside) or of a barcode
        or card number, when the password is theirs."""
        found = None
        if name is not None and name.strip():
            wanted = fold(name)
            found = next((r for r in self.state.readers if fold(r.name) == wanted), None)
        elif code is not None and code.strip():
            wanted = code.strip().upper()
            found = next((r for r in self.state.readers
                          if wanted in (r.barcode.upper(), r.card.upper())), None)
        return found if found and found.password == password else None

    def copy(self, sn: str) -> Copy | None:
        wanted = sn.strip().lstrip("0")
        if not wanted:
            return None
        for e in self.cat.indexes.entries["EGZ"]:
            if e.heading.lstrip("0") == wanted:
                return Copy(e.heading, e.info["call"], e.info["location"], e.record)
        return None

    def orders_of(self, card: str) -> list[list[str]]:
        return [o for o in self.state.orders if o[0] == card]

    def ordered_by_other(self, sn: str, card: str) -> bool:
        return any(o[1] == sn and o[0] != card for o in self.state.orders)

    # operations: the answer text ("&wynik=T..." or "&wynik=Z&err=...")
    def booking(self, text: str) -> str:
        op = value(text, "op") or ""
        password = value(text, "haslo") or ""
        if op == "A":
            r = self.identify(value(text, "nazwisko"), value(text, "bar"), password)
            if r is None:
                return failed(MSG_BAD_READER)
            return pairs(("wynik", "T"), ("karta", r.card), ("nazwisko", r.name),
                         ("bar", r.barcode))
        r = self.reader(value(text, "karta") or "")
        if r is None or r.password != password:
            return failed(MSG_BAD_READER)
        sn = value(text, "sn") or ""
        if op in ("R", "r"):
            return self._reserve(r, sn, order_when_out=False)
        if op in ("W", "w"):
            return self._reserve(r, sn, order_when_out=True)
        if op == "S":
            return self._delete_order(r, sn)
        if op == "U":
            return self._delete_reservation(r, sn)
        if op == "P":
            return self._prolong(r, sn)
        if op == "H":
            return self._password(r, value(text, "nowe") or "")
        if op == "T":
            s = self.state
            return pairs(("wynik", "T"), ("ok", MSG_SUMMARY.format(
                name=r.name, r=sum(v[0] == r.card for v in s.reservations.values()),
                o=len(self.orders_of(r.card)),
                b=sum(x.card == r.card for x in s.loans.values()))))
        return failed(MSG_UNKNOWN_OP.format(op=op))

    def _done(self, r: Reader, *extra: tuple[str, str]) -> str:
        self.save()
        return pairs(("wynik", "T"), *extra, ("bar", r.barcode), ("nazwisko", r.name))

    def _reserve(self, r: Reader, sn: str, order_when_out: bool) -> str:
        c = self.copy(sn)
        if c is None:
            return failed(MSG_NO_COPY.format(sn=sn))
        s = self.state
        loan = s.loans.get(c.sn)
        held = s.reservations.get(c.sn)
        if loan and loan.card == r.card:
            return failed(MSG_OWN_LOAN.format(sn=c.sn))
        if (held and held[0] == r.card) or not (loan or held):
            if held:
                return failed(MSG_RESERVED.format(sn=c.sn))
            s.reservations[c.sn] = [r.card, f"{date.today():%Y-%m-%d}"]
            return self._done(r, ("sn", c.sn))
        # someone else has it or waits for it
        if not order_when_out:
            return failed((MSG_BORROWED if loan else MSG_RESERVED).format(sn=c.sn))
        if any(o[1] == c.sn for o in self.orders_of(r.card)):
            return failed(MSG_ORDERED.format(sn=c.sn))
        s.orders.append([r.card, c.sn, f"{date.today():%Y-%m-%d}"])
        return self._done(r)

    def _delete_order(self, r: Reader, sn: str) -> str:
        mine = [o for o in self.orders_of(r.card) if o[1].lstrip("0") == sn.strip().lstrip("0")]
        if not mine or not sn.strip():
            return failed(MSG_NO_ORDER.format(sn=sn))
        self.state.orders.remove(mine[0])
        return self._done(r, ("sn", mine[0][1]))

    def _delete_reservation(self, r: Reader, sn: str) -> str:
        c = self.copy(sn)
        held = self.state.reservations.get(c.sn) if c else None
        if not held or held[0] != r.card:
            return failed(MSG_NO_RESERVATION.format(sn=sn))
        del self.state.reservations[c.sn]
        return self._done(r, ("sn", c.sn))

    def _prolong(self, r: Reader, sn: str) -> str:
        c = self.copy(sn)
        loan = self.state.loans.get(c.sn) if c else None
        if not loan or loan.card != r.card:
            return failed(MSG_NOT_BORROWED.format(sn=sn))
        if self.ordered_by_other(c.sn, r.card):
            return failed(MSG_ORDERED_BY_OTHER.format(sn=c.sn))
        if loan.prolonged >= PROLONGATIONS:
            return failed(MSG_PROLONGED_ENOUGH.format(sn=c.sn, n=loan.prolonged))
        _extend(loan)
        return self._done(r, ("sn", c.sn), ("termin", loan.due))

    def _password(self, r: Reader, new: str) -> str:
        if not new:
            return failed(MSG_EMPTY_PASSWORD)
        if len(new) > PASSWORD_LIMIT:
            return failed(MSG_LONG_PASSWORD)
        r.password = new
        return self._done(r)

    # --- the account programs (request 201 X of the ZAM programs) ----------------------

    def run_program(self, call: str, values: dict[str, str]) -> str:
        """Runs an account program over its values ("KARTA", "HASLO", "EMAIL"): "" when
        done, else the message.  Without a card there is nobody to act for and nothing
        is done."""
        card = values.get("KARTA", "").strip()
        if not card:
            return ""
        r = self.reader(card)
        if r is None or ("HASLO" in values and values["HASLO"] != r.password):
            return MSG_BAD_READER
        if call == PROLONG_ALL:
            for sn, loan in sorted(self.state.loans.items()):
                if (loan.card == r.card and loan.prolonged < PROLONGATIONS
                        and not self.ordered_by_other(sn, r.card)):
                    _extend(loan)
            self.save()
            return ""
        if call == EMAIL:
            email = values.get("EMAIL", "").strip()
            if not email:
                return MSG_NO_EMAIL
            if not re.fullmatch(r"[^@\s&|]+@[^@\s&|]+\.[A-Za-z]{2,}", email):
                return MSG_BAD_EMAIL.format(email=email)
            r.email = email
            self.save()
            return ""
        return ""

    # --- the indexes ---------------------------------------------------------------------

    def entries(self, code: int, restriction: str, numbering: Numbering) -> list[Entry]:
        """The entries of a reader's list (restriction " " or "W" and the card), or the
        closed orders (restriction "P")."""
        if code == CLOSED_CODE:
            return self._closed(numbering) if restriction.strip() == CLOSED_RESTRICTION else []
        lead, card = restriction[:1], restriction[1:].strip().upper()
        wanted_lead = "W" if code == BORROWED_CODE else " "
        if lead.upper() != wanted_lead or not card:
            return []
        return [e for e in self._all(code, numbering) if e.info["card"] == card]

    def _all(self, code: int, numbering: Numbering) -> list[Entry]:
        s = self.state
        out: list[Entry] = []
        if code == RESERVED_CODE:
            for sn, (card, since) in sorted(s.reservations.items()):
                c = self.copy(sn)
                if c is None:
                    continue
                key = f"REZ:{card}|{sn}"
                display = account_line(c, f"zarezerwowany {since}",
                                       d.link(f"usuwanie&op=U&sn={sn}", "Usuń"))
                out.append(_entry(key, card, [key, card, sn, numbering.index_of(c.record),
                                              c.call, since, display]))
        elif code == ORDERED_CODE:
            for card, sn, since in s.orders:
                c = self.copy(sn)
                if c is None:
                    continue
                key = f"ZAM:{card}|{sn}"
                display = account_line(c, f"zamówiony {since}",
                                       d.link(f"usuwanie&op=S&sn={sn}", "Usuń"))
                out.append(_entry(key, card, [key, card, numbering.index_of(c.record), sn,
                                              c.call, since, d.title(c.record), "zamówiony",
                                              display]))
        elif code == BORROWED_CODE:
            for sn, loan in sorted(s.loans.items()):
                c = self.copy(sn)
                if c is None:
                    continue
                key = numbering.index_of(c.record)
                actions = d.link(f"prolongata&op=P&sn={sn}", "Przedłuż")
                if self.ordered_by_other(sn, loan.card):
                    actions += " " + d.link("zamowienia", "zamówiony")
                display = account_line(c, f"wypożyczony {loan.since}, zwrot do {loan.due}"
                                       + (f" (przedłużony {loan.prolonged} ×)"
                                          if loan.prolonged else ""), actions)
                out.append(_entry(key, loan.card, [key, loan.card, sn, c.call, loan.since,
                                                   loan.due, display]))
        return out

    def _closed(self, numbering: Numbering) -> list[Entry]:
        out = []
        for n, text in enumerate(self.state.closed, 1):
            key = f"ZZ:{text}|{n}"
            parts = text.split(" ", 2)
            card, call = (parts[1], parts[2]) if len(parts) == 3 else ("", "")
            record = self._record_of_call(call, numbering)
            display = d.BOLD + parts[0] + d.PLAIN + " " + card + ", sygn. " + call
            out.append(Entry("ZZ", text, text, None, {
                "card": card, "lines": [key, record, card, call, parts[0], "zamknięte",
                                        text, display]}, fixed_key=key))
        out.sort(key=lambda e: (e.sort, e.key))
        return out

    def _record_of_call(self, call: str, numbering: Numbering) -> str:
        for e in self.cat.indexes.entries["EGZ"]:
            if e.info["call"] == call:
                return numbering.index_of(e.record)
        return ""

    def view(self, code: int, restriction: str, numbering: Numbering) -> View:
        entries = self.entries(code, restriction, numbering)
        if code == CLOSED_CODE:
            # start texts are order texts: the entries sort by them, character by character
            return View(entries, start=lambda t: t)
        return View(entries, sorted_by_key=False)

    def find(self, code: int, key: str, numbering: Numbering) -> Entry | None:
        if code == CLOSED_CODE:
            entries = self._closed(numbering)
        else:
            entries = self._all(code, numbering)
        return next((e for e in entries if e.key == key), None)


def _extend(loan: Loan) -> None:
    loan.due = (date.fromisoformat(loan.due) + timedelta(days=LOAN_DAYS)).isoformat()
    loan.prolonged += 1


def _entry(key: str, card: str, lines: list[str]) -> Entry:
    return Entry("CIR", key, key, None, {"card": card, "lines": lines}, fixed_key=key)


def account_line(c: Copy, state: str, actions: str) -> str:
    """An entry of a reader's list: the call number and title, the copy's state and
    dates, and its actions."""
    return (d.BOLD + (c.call or "[bez sygnatury]") + d.PLAIN + " " + d.title(c.record)
            + d.BR + "Egzemplarz " + c.sn + ", " + c.location + ": " + state
            + d.BR + actions)


ACCOUNT_PREFIX = "ZAM"
PROLONG_ALL = "ZAMPROL"
EMAIL = "ZAMMAIL"
# The account programs: their call names begin with "ZAM"; what follows the first "|"
# is the template clients fill with the reader's card ("%KARTA%") and password
# ("%HASLO%") and send as the program's values text.
PROLONG_ALL_CALL = PROLONG_ALL + "|KARTA|%KARTA%|HASLO|%HASLO%|"
EMAIL_CALL = EMAIL + "|KARTA|%KARTA%|HASLO|%HASLO%|"
EMAIL_FORM = "\r".join((
    "BEGIN",
    "LABEL 'Nowy adres e-mail:' ON 5, 12",
    "FIELD 'EMAIL' LIMIT 60 ON 130, 10, 260",
    "END"))


def of(cat) -> Circulation:
    """The catalogue's readers, read from its database the first time."""
    with cat.lock:
        found = getattr(cat, "_circulation", None)
        if found is None or found.cat is not cat:
            found = Circulation(cat)
            cat._circulation = found
        return found


def program_values(text: str) -> dict[str, str]:
    """The values of a program's text ("NAME|value|" pairs, a "|" inside a value
    written ESC "1"); pairs after an odd part are still read."""
    parts = text.split("|")
    out: dict[str, str] = {}
    for name, val in zip(parts[0::2], parts[1::2]):
        if name:
            out.setdefault(name.strip().upper(), val.replace("\x1b1", "|"))
    return out

