"""The query language of remote collections (request 15).

A query names records by what their indexes hold and combines such sets::

    query     = [ "SORTUJ" text ] expr
    expr      = term { or term }                      or     = "+" | "LUB" | "OR"
    term      = [ except ] factor { (and | except | and except) factor }
                                                      and    = "*" | "I" | "AND"
                                                      except = "/" | "OPRÓCZ" | "NOT"
    factor    = "(" expr ")"
              | number                  a remote collection made earlier, by its number
              | "DOWOLNY"               every record
              | "REKORD" text           the records listed in the text ("U1|U2|")
              | text [ condition ]      a criterion by name ("Autor"), optionally with
                                        a condition on its headings; alone: the records
                                        that have any heading in it
              | word "=" value          an index by a short name: autor=Mickiewicz
              | word { word }           bare words: words of titles
    value     = text | word { word }
    condition = cterm { or cterm }
    cterm     = cfactor { (and | except) cfactor }
    cfactor   = "(" condition ")" | "DOWOLNY" | [ match ] text
    match     = "POCZĄTEK" | "SŁOWO" | "RÓWNY" | "LICZBA" | "WZORZEC"

``text`` is a double-quoted text in which a backslash makes the next character literal;
``word`` is a run of characters other than blanks, quotes and ( ) + * / =; ``number`` is
a word of digits.  Keywords count only in capitals (ASCII spellings POCZATEK, SLOWO,
ROWNY and OPROCZ are accepted too), so lower-case "i" in bare words is a word.  "AND" and
"except" bind tighter than "or"; a leading "except" starts from every record.  The
match codes compare folded texts (no case, no diacritics): POCZĄTEK a heading begins
with the text (the default after a criterion), SŁOWO every word of the text begins some
word of the record's headings (the default for bare words), RÓWNY the whole heading
equals the text, LICZBA the heading's number lies in "a-b" ("a", "a-" and "-b" too),
WZORZEC the heading matches a pattern with "*" (any run) and "?" (one character).  A
condition's text may also be a criteria-window parameter list "C.1|text|C.2|code|".
The short names of ``word = value`` and their match codes are listed in ``ALIASES``.

Between the criterion and its condition the word operators (LUB, I, OPRÓCZ) belong to
the condition: ``"Autor" POCZĄTEK "a" LUB SŁOWO "b"``; an operator followed by another
criterion, a collection number, REKORD or ``word =`` belongs to the outer expression.
"""

from __future__ import annotations

import re
from dataclasses import dataclass
from typing import Callable, Protocol

from .catalogue.structure import SORT_ORDERS, criterion
from .polish import fold

OR_WORDS = ("LUB", "OR")
AND_WORDS = ("I", "AND")
EXCEPT_WORDS = ("OPRÓCZ", "OPROCZ", "NOT")
MATCH_WORDS = {"POCZĄTEK": "POCZĄTEK", "POCZATEK": "POCZĄTEK", "SŁOWO": "SŁOWO",
               "SLOWO": "SŁOWO", "RÓWNY": "RÓWNY", "ROWNY": "RÓWNY", "LICZBA": "LICZBA",
               "WZORZEC": "WZORZEC"}
ESC1 = "\x1b1"            # a "|" inside a value of a parameter list
KEYWORDS = set(OR_WORDS + AND_WORDS + EXCEPT_WORDS) | set(MATCH_WORDS) | {
    "SORTUJ", "DOWOLNY", "REKORD"}

# Short names of ``word = value`` (compared folded): the index ids they search, and
# their match code.
ALIASES = {
    "autor": (("AUT",), "SŁOWO"), "tytul": (("TYT",), "SŁOWO"),
    "temat": (("HAS",), "SŁOWO"), "haslo": (("HAS",), "SŁOWO"),
    "wydawca": (("WYD",), "SŁOWO"), "rok": (("ROK",), "LICZBA"),
    "numer": (("NUM", "IDN"), "RÓWNY"), "nr": (("NUM", "IDN"), "RÓWNY"),
    "egzemplarz": (("EGZ",), "RÓWNY"), "egz": (("EGZ",), "RÓWNY"),
    "sygnatura": (("SYG",), "POCZĄTEK"), "rodzaj": (("RDZ",), "RÓWNY"),
    "wzorcowe": (("WZA", "WZC"), "SŁOWO"), "slowa": (("AUT", "TYT", "HAS", "WYD"), "SŁOWO"),
    "wszystko": (("AUT", "TYT", "HAS", "WYD", "IDN"), "SŁOWO"),
}
BARE_WORDS = ("TYT",)
SORT_INDEX = {"autor": "AUT", "tytul": "TYT", "rok wydania": "ROK", "numer": ""}

PREFIX = "Błąd w zapytaniu: "


class QueryError(Exception):
    """A query that cannot be run; the text is shown to the user."""


class Searcher(Protocol):
    def all_numbers(self) -> set[int]: ...
    def headings(self, index_ids: tuple[str, ...]) -> dict[int, list[str]]: ...
    def collection_numbers(self, number: int) -> list[int] | None: ...
    def numbers_of_keys(self, keys: list[str]) -> set[int]: ...
    def sort_headings(self, index_id: str) -> dict[int, str]: ...


# --- tokens ---------------------------------------------------------------------------

@dataclass(frozen=True)
class Token:
    kind: str       # "text", "word", "punct", "end"
    value: str

    def is_word(self, *words: str) -> bool:
        return self.kind == "word" and self.value in words


_PUNCT = "()+*/="


def tokenize(query: str) -> list[Token]:
    tokens: list[Token] = []
    i, n = 0, len(query)
    while i < n:
        ch = query[i]
        if ch.isspace():
            i += 1
        elif ch == '"':
            i += 1
            out = []
            while True:
                if i >= n:
                    raise QueryError(PREFIX + "brak zamykającego cudzysłowu")
                c = query[i]
                if c == "\\" and i + 1 < n:
                    out.append(query[i + 1])
                    i += 2
                elif c == '"':
                    i += 1
                    break
                else:
                    out.append(c)
                    i += 1
            tokens.append(Token("text", "".join(out)))
        elif ch in _PUNCT:
            tokens.append(Token("punct", ch))
            i += 1
        else:
            j = i
            while j < n and not query[j].isspace() and query[j] not in _PUNCT + '"':
                j += 1
            tokens.append(Token("word", query[i:j]))
            i = j
    tokens.append(Token("end", ""))
    return tokens


# --- syntax tree ------------------------------------------------------------------------
# Nodes are tuples: ("or"|"and"|"except", left, right), ("all",), ("collection", n),
# ("records", [keys]), ("has", index_ids), ("match", index_ids, code, text).

Node = tuple


@dataclass
class Query:
    tree: Node
    sort: str | None      # the sort order's name, None without SORTUJ


class _Parser:
    def __init__(self, tokens: list[Token]) -> None:
        self.t = tokens
        self.pos = 0

    # token helpers
    def peek(self, ahead: int = 0) -> Token:
        return self.t[min(self.pos + ahead, len(self.t) - 1)]

    def take(self) -> Token:
        tok = self.peek()
        self.pos += 1
        return tok

    def fail(self, tok: Token | None = None) -> QueryError:
        tok = tok or self.peek()
        if tok.kind == "end":
            return QueryError(PREFIX + "nieoczekiwany koniec zapytania")
        shown = f'"{tok.value}"' if tok.kind != "text" else f'tekst "{tok.value}"'
        return QueryError(PREFIX + "nieoczekiwane " + shown)

    def is_op(self, tok: Token, words: tuple[str, ...], symbol: str) -> bool:
        return tok.is_word(*words) or (tok.kind == "punct" and tok.value == symbol)

    def is_or(self, tok: Token) -> bool:
        return self.is_op(tok, OR_WORDS, "+")

    def is_and(self, tok: Token) -> bool:
        return self.is_op(tok, AND_WORDS, "*")

    def is_except(self, tok: Token) -> bool:
        return self.is_op(tok, EXCEPT_WORDS, "/")

    # grammar
    def query(self) -> Query:
        sort = None
        if self.peek().is_word("SORTUJ"):
            self.take()
            tok = self.take()
            if tok.kind != "text":
                raise self.fail(tok)
            sort = tok.value
        if self.peek().kind == "end":
            raise QueryError("Puste zapytanie")
        tree = self.expr()
        if self.peek().kind != "end":
            raise self.fail()
        return Query(tree, sort)

    def expr(self) -> Node:
        node = self.term()
        while self.is_or(self.peek()):
            self.take()
            node = ("or", node, self.term())
        return node

    def term(self) -> Node:
        if self.is_except(self.peek()):
            self.take()
            node: Node = ("except", ("all",), self.factor())
        else:
            node = self.factor()
        while True:
            tok = self.peek()
            if self.is_and(tok):
                self.take()
                if self.is_except(self.peek()):   # "AND NOT": except
                    self.take()
                    node = ("except", node, self.factor())
                else:
                    node = ("and", node, self.factor())
            elif self.is_except(tok):
                self.take()
                node = ("except", node, self.factor())
            else:
                return node

    def factor(self) -> Node:
        tok = self.peek()
        if tok.kind == "punct" and tok.value == "(":
            self.take()
            node = self.expr()
            if not (self.peek().kind == "punct" and self.peek().value == ")"):
                raise QueryError(PREFIX + "brak nawiasu zamykającego")
            self.take()
            return node
        if tok.kind == "text":
            self.take()
            crit = criterion(tok.value)
            if crit is None:
                raise QueryError(f'Nieznane kryterium "{tok.value}"')
            if self.starts_condition(first=True):
                return self.condition(crit.indexes, "POCZĄTEK")
            return ("has", crit.indexes)
        if tok.kind != "word" or tok.value in KEYWORDS - {"DOWOLNY", "REKORD"}:
            raise self.fail(tok)
        if tok.value == "DOWOLNY":
            self.take()
            return ("all",)
        if tok.value == "REKORD":
            self.take()
            listed = self.take()
            if listed.kind != "text":
                raise self.fail(listed)
            return ("records", [k for k in listed.value.split("|") if k.strip()])
        nxt = self.peek(1)
        if nxt.kind == "punct" and nxt.value == "=":
            self.take()
            self.take()
            alias = ALIASES.get(fold(tok.value))
            if alias is None:
                raise QueryError(f"Nieznany indeks: {tok.value}")
            return ("match", alias[0], alias[1], self.value())
        if tok.value.isdigit():
            self.take()
            return ("collection", int(tok.value))
        return ("match", BARE_WORDS, "SŁOWO", self.words())

    def value(self) -> str:
        if self.peek().kind == "text":
            return self.take().value
        text = self.words()
        if not text:
            raise self.fail()
        return text

    def words(self) -> str:
        out = []
        while self.peek().kind == "word" and self.peek().value not in KEYWORDS:
            if self.peek(1).kind == "punct" and self.peek(1).value == "=":
                break
            out.append(self.take().value)
        return " ".join(out)

    # conditions of a criterion
    def starts_condition(self, first: bool = False, ahead: int = 0) -> bool:
        """Whether the token ``ahead`` positions on begins a condition."""
        while self.peek(ahead).kind == "punct" and self.peek(ahead).value == "(":
            ahead += 1
        tok = self.peek(ahead)
        if tok.kind == "text":
            return first or criterion(tok.value) is None
        return tok.kind == "word" and (tok.value in MATCH_WORDS or tok.value == "DOWOLNY")

    def condition(self, indexes: tuple[str, ...], default: str) -> Node:
        node = self.cterm(indexes, default)
        while self.peek().is_word(*OR_WORDS) and self.starts_condition(ahead=1):
            self.take()
            node = ("or", node, self.cterm(indexes, default))
        return node

    def cterm(self, indexes: tuple[str, ...], default: str) -> Node:
        node = self.cfactor(indexes, default)
        while self.starts_condition(ahead=1):
            tok = self.peek()
            if tok.is_word(*AND_WORDS):
                self.take()
                node = ("and", node, self.cfactor(indexes, default))
            elif tok.is_word(*EXCEPT_WORDS):
                self.take()
                node = ("except", node, self.cfactor(indexes, default))
            else:
                break
        return node

    def cfactor(self, indexes: tuple[str, ...], default: str) -> Node:
        tok = self.take()
        if tok.kind == "punct" and tok.value == "(":
            node = self.condition(indexes, default)
            if not (self.peek().kind == "punct" and self.peek().value == ")"):
                raise QueryError(PREFIX + "brak nawiasu zamykającego")
            self.take()
            return node
        if tok.is_word("DOWOLNY"):
            return ("all",)
        code = default
        if tok.kind == "word" and tok.value in MATCH_WORDS:
            code = MATCH_WORDS[tok.value]
            tok = self.take()
        if tok.kind != "text":
            raise self.fail(tok)
        code, text = _parameter_list(code, tok.value)
        return ("match", indexes, code, text)


def _parameter_list(code: str, text: str) -> tuple[str, str]:
    """A criteria-window parameter list "C.1|text|C.2|code|" read as code and text;
    any other text is returned as it is."""
    parts = text.split("|")
    if len(parts) < 3 or parts[-1] != "":
        return code, text
    pairs = dict(zip(parts[0:-1:2], parts[1:-1:2]))
    if "C.1" in pairs:
        text = pairs["C.1"].replace("\\\\", "|").replace(ESC1, "|")
        return MATCH_WORDS.get(pairs.get("C.2", ""), code), text
    return "SŁOWO", " ".join(v for v in pairs.values() if v)


def parse(text: str) -> Query:
    return _Parser(tokenize(text)).query()


# --- evaluation -------------------------------------------------------------------------

def _number_of(heading: str) -> int | None:
    m = re.search(r"\d+", heading)
    return int(m.group()) if m else None


def _range(text: str) -> tuple[float, float]:
    m = re.fullmatch(r"\s*(\d*)\s*(-?)\s*(\d*)\s*", text)
    if not m or not (m.group(1) or m.group(3)):
        raise QueryError(PREFIX + f'"{text}" nie jest liczbą ani zakresem od-do')
    low = float(m.group(1)) if m.group(1) else float("-inf")
    high = float(m.group(3)) if m.group(3) else (float("inf") if m.group(2) else low)
    return low, high


def _pattern(text: str) -> re.Pattern:
    parts = re.split(r"([*?])", text)
    out = []
    for p in parts:
        out.append(".*" if p == "*" else "." if p == "?" else re.escape(fold(p)))
    return re.compile("".join(out))


def matcher(code: str, text: str) -> Callable[[list[str]], bool]:
    """A test over the folded headings of one record."""
    wanted = fold(text)
    if code == "RÓWNY":
        return lambda hs: wanted in hs
    if code == "SŁOWO":
        words = wanted.split()
        if not words:
            return lambda hs: False
        return lambda hs: all(any(w.startswith(x) for h in hs for w in h.split())
                              for x in words)
    if code == "LICZBA":
        low, high = _range(text)
        return lambda hs: any((v := _number_of(h)) is not None and low <= v <= high
                              for h in hs)
    if code == "WZORZEC":
        rx = _pattern(text)
        return lambda hs: any(rx.fullmatch(h) for h in hs)
    return lambda hs: any(h.startswith(wanted) for h in hs)


def evaluate(node: Node, s: Searcher) -> set[int]:
    op = node[0]
    if op == "or":
        return evaluate(node[1], s) | evaluate(node[2], s)
    if op == "and":
        return evaluate(node[1], s) & evaluate(node[2], s)
    if op == "except":
        return evaluate(node[1], s) - evaluate(node[2], s)
    if op == "all":
        return s.all_numbers()
    if op == "collection":
        found = s.collection_numbers(node[1])
        if found is None:
            raise QueryError(f"Nie ma kolekcji {node[1]}")
        return set(found)
    if op == "records":
        return s.numbers_of_keys(node[1])
    if op == "has":
        return set(s.headings(node[1]))
    test = matcher(node[2], node[3])
    return {n for n, hs in s.headings(node[1]).items() if test(hs)}


def run(text: str, s: Searcher) -> list[int]:
    """The record numbers a query finds, in the order its SORTUJ asks for (record
    number when none)."""
    q = parse(text)
    found = sorted(evaluate(q.tree, s))
    if q.sort:
        key = fold(q.sort)
        if key not in SORT_INDEX:
            raise QueryError(f'Nieznany porządek sortowania "{q.sort}"')
        if SORT_INDEX[key]:
            by = s.sort_headings(SORT_INDEX[key])
            found.sort(key=lambda n: (n not in by, by.get(n, ""), n))
    return found


assert set(fold(n) for n in SORT_ORDERS) == set(SORT_INDEX)
