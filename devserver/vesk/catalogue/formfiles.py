"""The form descriptions and form programs of the record kinds, kept as files.

``devserver/forms`` holds, for each record kind, the form in which clients edit its
records (``EPR-`` + kind + ``.txt``, in the clients' form language) and, when there is
one, its form programs (``ACT-`` + kind + ``.txt``, event sections of the script
language), plus parameter forms of reports (``PAR-`` + name + ``.txt``).  The files are
UTF-8 and written for people: indented, with comments.  They travel as they are, their
lines separated by CR; the connection's text form (UTF-8 or escaped ANSI) is applied
by the wire.  Parameter forms go into the structure text, where braces and "&" may not
stand, so their comments are removed first.

``check`` reads a description with the grammar of the form language (the way clients
parse it, minus building anything) and reports what it finds: errors with the
clients' messages and line numbers, and how many elements of each kind it met.
"""

from __future__ import annotations

from collections import Counter
from dataclasses import dataclass, field
from pathlib import Path

FORMS_DIR = Path(__file__).resolve().parents[2] / "forms"


def _read(name: str, folder: Path | None = None) -> str | None:
    path = (folder or FORMS_DIR) / name
    try:
        return path.read_text(encoding="utf-8")
    except (FileNotFoundError, IsADirectoryError):
        return None


def _wire_lines(text: str) -> str:
    """A file's lines joined by CR, trailing blanks and the final newline dropped."""
    return "\r".join(line.rstrip() for line in text.rstrip("\r\n").splitlines())


def _safe_kind(kind: str) -> bool:
    return len(kind) == 1 and kind.isascii() and kind.isalpha()


def form_description(kind: str, folder: Path | None = None) -> str | None:
    """The form description of a record kind as it travels (lines separated by CR),
    or None when the kind has none."""
    if not _safe_kind(kind):
        return None
    text = _read(f"EPR-{kind}.txt", folder)
    return None if text is None else _wire_lines(text)


def form_programs(kind: str, folder: Path | None = None) -> str:
    """The form programs of a record kind as they travel; "" when there are none."""
    if not _safe_kind(kind):
        return ""
    text = _read(f"ACT-{kind}.txt", folder)
    return "" if text is None else _wire_lines(text)


def without_comments(text: str) -> str:
    """A description with its comments (";" to the end of the line, "{" to "}")
    removed, each line trimmed and empty lines dropped, lines joined by CR."""
    out: list[str] = []
    in_brace = False
    for line in text.splitlines():
        kept = []
        quoted = False
        for ch in line:
            if in_brace:
                in_brace = ch != "}"
            elif quoted:
                kept.append(ch)
                quoted = ch != "'"
            elif ch == "'":
                kept.append(ch)
                quoted = True
            elif ch == ";":
                break
            elif ch == "{":
                in_brace = True
            else:
                kept.append(ch)
        line = "".join(kept).strip()
        if line:
            out.append(line)
    return "\r".join(out)


def parameter_form(name: str, folder: Path | None = None) -> str:
    """A parameter form for the structure text: without comments, lines joined by
    CR.  A missing file is an error of the installation."""
    text = _read(f"PAR-{name}.txt", folder)
    if text is None:
        raise FileNotFoundError((folder or FORMS_DIR) / f"PAR-{name}.txt")
    return without_comments(text)


# --- checking a description ------------------------------------------------------------

KEYWORDS = ("BEGIN", "END", "PROCEDURE", "ON", "LIST", "TABS", "FORM", "DYNAMIC",
            "LABEL", "NO", "TEXT", "PANEL", "FIELD", "MEMO", "MULTILINE", "MARKERS",
            "NUMBER", "SPIN", "DATE", "COMBO", "TABLE", "CHECK", "BUTTON", "SPEED",
            "MENU", "DICTIONARY", "MASK", "OF", "SIGNED", "DEFAULT", "PASSWORD", "LIMIT")
# Keywords 4 (ON) to 26 (DICTIONARY) begin elements.
ELEMENT_KEYWORDS = KEYWORDS[3:26]

# The element kinds, as ``check`` counts them.
ELEMENT_KINDS = ("group", "list", "tabs", "subform", "dynamic part", "label",
                 "numbered label", "text", "panel", "masked field", "field", "memo",
                 "marker field", "number", "spin", "date", "combo", "table", "check box",
                 "button", "speed button", "menu with caption", "menu with picture",
                 "dictionary field")


@dataclass
class Token:
    kind: str          # "kw", "num", "str", "sym", "bad", "eof"
    text: str
    line: int
    value: object = None


@dataclass
class CheckResult:
    errors: list[str] = field(default_factory=list)
    elements: Counter = field(default_factory=Counter)
    options: Counter = field(default_factory=Counter)       # MULTILINE, LIMIT, ...
    strings: list[str] = field(default_factory=list)        # every string met


def _tokens(text: str, result: CheckResult) -> list[Token]:
    out: list[Token] = []
    lines = text.splitlines()
    in_brace = False
    for number, line in enumerate(lines, 1):
        i, n = 0, len(line)
        while i < n:
            ch = line[i]
            if in_brace:
                in_brace = ch != "}"
                i += 1
            elif ch in " \t":
                i += 1
            elif ch == ";":
                break
            elif ch == "{":
                in_brace = True
                i += 1
            elif ch.isascii() and (ch.isalpha() or ch == "_"):
                j = i
                while j < n and line[j].isascii() and (line[j].isalpha() or line[j] == "_"):
                    j += 1
                word = line[i:j].upper()
                out.append(Token("kw" if word in KEYWORDS else "bad", word, number))
                i = j
            elif ch.isdigit():
                j = i
                while j < n and line[j].isdigit():
                    j += 1
                out.append(Token("num", line[i:j], number, int(line[i:j])))
                i = j
            elif ch in "'\\":
                value, j, ok = [], i, True
                while j < n and line[j] in "'\\":
                    if line[j] == "'":
                        end = line.find("'", j + 1)
                        if end < 0:
                            ok = False
                            j = n
                            break
                        value.append(line[j + 1:end])
                        j = end + 1
                    else:
                        k = j + 1
                        while k < n and line[k].isdigit():
                            k += 1
                        if k == j + 1:
                            ok = False
                            j = k
                            break
                        value.append(chr(int(line[j + 1:k])))
                        j = k
                text_value = "".join(value)
                out.append(Token("str" if ok else "bad", line[i:j], number, text_value))
                i = j
            elif ch in "()+-*/,":
                out.append(Token("sym", ch, number))
                i += 1
            else:
                out.append(Token("bad", ch, number))
                i += 1
    if in_brace:
        result.errors.append("komentarz { bez zamknięcia }")
    out.append(Token("eof", "", len(lines)))
    return out


class _Parser:
    def __init__(self, text: str, result: CheckResult):
        self.r = result
        self.toks = _tokens(text, result)
        self.pos = 0

    @property
    def tok(self) -> Token:
        return self.toks[self.pos]

    def next(self) -> Token:
        t = self.toks[self.pos]
        if t.kind != "eof":
            self.pos += 1
        return t

    def error(self, message: str) -> None:
        t = self.tok
        self.r.errors.append(f"linia {t.line}: {message} [jest: {t.text}]")

    def is_kw(self, word: str) -> bool:
        return self.tok.kind == "kw" and self.tok.text == word

    def accept(self, word: str) -> bool:
        if self.is_kw(word):
            self.next()
            return True
        return False

    def expect(self, word: str, message: str) -> bool:
        if self.accept(word):
            return True
        self.error(message)
        return False

    def string(self, message: str) -> str | None:
        if self.tok.kind != "str":
            self.error(message)
            return None
        value = self.next().value
        while self.tok.kind == "sym" and self.tok.text == "+":
            self.next()
            if self.tok.kind != "str":
                self.error("Spodziewany łańcuch")
                return None
            value += self.next().value
        self.r.strings.append(value)
        return value

    # expressions
    def expr(self) -> None:
        if self.tok.kind == "sym" and self.tok.text in "+-":
            self.next()
        self.term()
        while self.tok.kind == "sym" and self.tok.text in "+-":
            self.next()
            self.term()

    def term(self) -> None:
        self.factor()
        while self.tok.kind == "sym" and self.tok.text in "*/":
            self.next()
            self.factor()

    def factor(self) -> None:
        if self.tok.kind == "num":
            self.next()
        elif self.tok.kind == "sym" and self.tok.text == "(":
            self.next()
            self.expr()
            if self.tok.kind == "sym" and self.tok.text == ")":
                self.next()
            else:
                self.error("Brak nawiasu zamykającego")
        else:
            self.error("Błędne wyrażenie")

    def comma(self) -> bool:
        if self.tok.kind == "sym" and self.tok.text == ",":
            self.next()
            return True
        self.error("Spodziewany przecinek")
        return False

    def position(self, count: int) -> None:
        if not self.expect("ON", "Spodziewany ON"):
            return
        self.expr()
        for _ in range(count - 1):
            if not self.comma():
                return
            self.expr()

    # structure
    def description(self) -> None:
        self.block()
        if self.tok.kind != "eof":
            self.error("Pominięty fragment opisu")

    def block(self) -> None:
        if not self.expect("BEGIN", "Spodziewany BEGIN"):
            return
        while self.tok.kind != "eof":
            if self.tok.kind == "kw" and self.tok.text in ELEMENT_KEYWORDS:
                self.element()
            elif self.tok.kind == "kw" and self.tok.text == "END":
                break
            else:
                self.error("Błędny element opisu " + self.tok.text)
                self.next()
        self.expect("END", "Spodziewany END")

    def count(self, kind: str) -> None:
        self.r.elements[kind] += 1

    def option(self, word: str) -> bool:
        if self.accept(word):
            self.r.options[word] += 1
            return True
        return False

    def element(self) -> None:
        word = self.next().text
        if word == "ON":
            self.count("group")
            self.expr()
            self.comma()
            self.expr()
            self.block()
        elif word == "LIST":
            self.count("list")
            self.string("Spodziewana zmienna listy")
            self.expect("OF", "Spodziewane OF")
            self.expr()
            self.position(4)
            self.block()
        elif word == "TABS":
            self.count("tabs")
            self.position(4)
            while self.tok.kind == "str":
                self.string("Spodziewany łańcuch")
                self.block()
            self.expect("END", "Spodziewany END")
        elif word == "FORM":
            self.count("subform")
            self.string("Spodziewana nazwa pola")
            self.expect("MASK", "Spodziewane słowo MASK")
            self.string("Spodziewana nazwa podformularza")
            if self.option("SPEED"):
                self.string("Spodziewana nazwa bitmapy")
            self.position(4)
            self.block()
        elif word == "DYNAMIC":
            self.count("dynamic part")
            self.string("Spodziewana nazwa pola")
            self.expect("OF", "Spodziewane słowo OF")
            self.string("Spodziewana zmienna sterująca")
            self.position(4)
            while self.tok.kind == "str":
                self.string("Spodziewany łańcuch")
                self.block()
            self.expect("END", "Do DYNAMIC brakuje END")
        elif word in ("LABEL", "NO"):
            self.count("label" if word == "LABEL" else "numbered label")
            self.string("Spodziewany łancuch")
            self.position(2)
        elif word in ("TEXT", "PANEL"):
            self.count(word.lower())
            self.string("Spodziewany identyfikator pola")
            self.position(4)
        elif word == "FIELD":
            self.string("Spodziewany identyfikator pola")
            if self.accept("MASK"):
                self.count("masked field")
                self.string("Spodziewana maska edycji")
            else:
                self.count("field")
                if self.option("LIMIT"):
                    if self.tok.kind == "num":
                        self.next()
                    else:
                        self.error("Brak wartości dla LIMIT")
                self.option("PASSWORD")
            self.position(3)
        elif word == "MEMO":
            self.count("memo")
            self.string("Spodziewany identyfikator pola")
            self.option("MULTILINE")
            if self.option("LIMIT"):
                if self.tok.kind == "num":
                    self.next()
                else:
                    self.error("Brak wartości dla LIMIT")
            self.position(4)
        elif word == "MARKERS":
            self.count("marker field")
            self.string("Spodziewany identyfikator pola")
            self.expect("MASK", "Spodziewane słowo MASK")
            self.string("Spodziewana specyfikacja znaczników")
            self.position(4)
        elif word == "NUMBER":
            self.count("number")
            self.string("Spodziewany identyfikator pola")
            self.expect("MASK", "Spodziewane słowo MASK")
            self.option("SIGNED")
            self.expr()
            if self.tok.kind == "sym" and self.tok.text == ",":
                self.next()
                self.expr()
            self.position(3)
        elif word == "SPIN":
            self.count("spin")
            self.string("Spodziewany identyfikator pola")
            self.expect("MASK", "Spodziewane słowo MASK")
            self.expr()
            if self.option("LIMIT"):
                self.expr()
                if self.tok.kind == "sym" and self.tok.text == ",":
                    self.next()
                    self.expr()
            self.position(3)
        elif word == "DATE":
            self.count("date")
            self.string("Spodziewany identyfikator pola")
            self.position(3)
        elif word == "COMBO":
            self.count("combo")
            self.string("Spodziewany identyfikator pola")
            self.expect("MASK", "Spodziewane słowo MASK")
            self.string("Spodziewana lista dozwolonych wartości")
            self.position(3)
        elif word == "TABLE":
            self.count("table")
            self.string("Spodziewana zmienna wierszy")
            self.expect("OF", "Spodziewane OF")
            self.expr()
            self.expect("MASK", "Spodziewane słowo MASK")
            self.string("Spodziewana specyfikacja kolumn tabeli")
            self.position(4)
        elif word == "CHECK":
            self.count("check box")
            self.string("Spodziewany identyfikator pola")
            self.expect("MASK", "Spodziewane słowo MASK")
            self.string("Spodziewany napis")
            self.position(3)
        elif word in ("BUTTON", "SPEED"):
            self.count("button" if word == "BUTTON" else "speed button")
            self.string("Spodziewany identyfikator pola")
            self.expect("MASK", "Spodziewane słowo MASK")
            self.string("Spodziewany napis")
            if word == "BUTTON":
                self.option("DEFAULT")
            self.position(4)
        elif word == "MENU":
            self.string("Spodziewany identyfikator pola")
            if self.accept("LABEL"):
                self.count("menu with caption")
                self.string("Spodziewany napis")
                self.position(2)
            elif self.accept("MASK"):
                self.count("menu with picture")
                self.string("Spodziewana nazwa pliku graficznego")
                self.position(4)
            else:
                self.error("Spodziewane słowo MASK lub LABEL")
        elif word == "DICTIONARY":
            self.count("dictionary field")
            self.string("Spodziewany identyfikator pola")
            self.position(3)
        else:  # MULTILINE and the other keywords between ON and DICTIONARY
            self.pos -= 1
            self.error("Błędny element opisu " + word)
            self.next()


def check(text: str) -> CheckResult:
    """Reads a description with the form language's grammar: its errors (empty for a
    sound description) and the elements it holds, by kind."""
    result = CheckResult()
    _Parser(text, result).description()
    return result
