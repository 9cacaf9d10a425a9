"""The forms of the record kinds: the files in devserver/forms, read with the form
language's grammar, and served by 200 F (form description) and 200 A (form programs)."""

import re
import unittest
from collections import Counter
from pathlib import Path

from vesk.catalogue import formfiles, forms
from vesk.catalogue.records import KIND_LETTERS

from .support import CatalogueTestCase
from .test_legacy import LegacyTestCase

FORMS = Path(__file__).resolve().parents[1] / "forms"
KINDS_WITH_FORMS = "UNSAC"


def file_text(name: str) -> str:
    return (FORMS / name).read_text(encoding="utf-8")


def as_sent(name: str) -> str:
    return "\r".join(line.rstrip() for line in file_text(name).rstrip("\n").split("\n"))


class FormFilesTest(unittest.TestCase):
    def descriptions(self) -> dict[str, str]:
        return {name.name: name.read_text(encoding="utf-8")
                for name in sorted(FORMS.glob("*.txt")) if not name.name.startswith("ACT-")}

    def test_every_kind_has_a_form(self):
        self.assertEqual(KIND_LETTERS, KINDS_WITH_FORMS)
        for kind in KIND_LETTERS:
            self.assertTrue((FORMS / f"EPR-{kind}.txt").is_file(), kind)

    def test_files_are_utf8_with_plain_line_ends(self):
        for path in sorted(FORMS.glob("*.txt")):
            with self.subTest(path.name):
                raw = path.read_bytes()
                raw.decode("utf-8")
                self.assertNotIn(b"\r", raw)
                self.assertFalse(raw.startswith(b"\xef\xbb\xbf"))
                self.assertTrue(raw.endswith(b"\n"))

    def test_form_programs_are_event_sections(self):
        """Every kind has form programs; outside the programs a file holds only empty lines,
        comment lines beginning with "{" and section headers, each followed by its program;
        the text fits the clients' 8-bit code page (Windows-1250)."""
        header = re.compile(r"^\[(SHOW|ENTER|CHANGE|EXIT|HELP) [^\]]+\]$")
        for kind in KIND_LETTERS:
            with self.subTest(kind):
                text = file_text(f"ACT-{kind}.txt")
                text.encode("cp1250")
                lines = text.split("\n")
                headers = [i for i, line in enumerate(lines) if line.startswith("[")]
                self.assertTrue(headers)
                for i in headers:
                    self.assertRegex(lines[i], header)
                    self.assertRegex(lines[i + 1], r"^(BEGIN|PROCEDURE [A-Z_]+)$")
                for line in lines[:headers[0]]:
                    self.assertTrue(line == "" or line.startswith("{"), line)
                for i in headers[1:]:
                    self.assertEqual((lines[i - 2], lines[i - 1]), ("END", ""))

    def test_descriptions_parse(self):
        for name, text in self.descriptions().items():
            with self.subTest(name):
                self.assertEqual(formfiles.check(text).errors, [])

    def test_blocks_are_balanced(self):
        """Outside comments and strings, BEGIN opens a block that END closes, and so do
        TABS and DYNAMIC (their lists of pages and cases end with END)."""
        for name, text in self.descriptions().items():
            with self.subTest(name):
                text = re.sub(r"\{[^}]*\}", " ", text)
                words = []
                for line in text.split("\n"):
                    line = re.sub(r"('[^']*'|\\\d+)+", " ", line).split(";")[0]
                    words += re.findall(r"[A-Za-z_]+", line.upper())
                depth = 0
                for word in words:
                    if word in ("BEGIN", "TABS", "DYNAMIC"):
                        depth += 1
                    elif word == "END":
                        depth -= 1
                        self.assertGreaterEqual(depth, 0)
                self.assertEqual(depth, 0)
                self.assertEqual(words[0], "BEGIN")
                self.assertEqual(words[-1], "END")

    def test_every_element_kind_appears(self):
        """Each element of the language, and each option keyword but PASSWORD, appears in
        at least one of the record kinds' forms (checked twice: by the grammar and by the
        keywords in the files)."""
        kinds, options, keywords = Counter(), Counter(), set()
        for kind in KIND_LETTERS:
            text = file_text(f"EPR-{kind}.txt")
            result = formfiles.check(text)
            kinds += result.elements
            options += result.options
            code = re.sub(r"\{[^}]*\}", " ", text)
            for line in code.split("\n"):
                line = re.sub(r"('[^']*'|\\\d+)+", " ", line).split(";")[0]
                keywords |= set(re.findall(r"[A-Z_]+", line.upper()))
        self.assertEqual(set(formfiles.ELEMENT_KINDS) - set(kinds), set())
        self.assertEqual({"MULTILINE", "SIGNED", "DEFAULT", "LIMIT", "SPEED"} - set(options),
                         set())
        self.assertEqual(set(formfiles.ELEMENT_KEYWORDS) - keywords, set())
        self.assertEqual(set(formfiles.KEYWORDS) - keywords, {"PROCEDURE", "PASSWORD"})

    def test_checker_finds_errors(self):
        self.assertEqual(formfiles.check("BEGIN LABEL 'Tytuł:' ON 5, 10 END").errors, [])
        self.assertEqual(formfiles.check("BEGIN ON 10 + 2 * 3, (20 - 4) / 3 BEGIN END END")
                         .elements, Counter(group=1))
        for text, message in (
                ("LABEL 'x' ON 1, 2", "Spodziewany BEGIN"),
                ("BEGIN LABEL 'x' ON 1, 2", "Spodziewany END"),
                ("BEGIN MULTILINE END", "Błędny element opisu MULTILINE"),
                ("BEGIN END END", "Pominięty fragment opisu"),
                ("BEGIN TABS ON 0, 0, 1, 1 'a' BEGIN END END", "Spodziewany END"),
                ("BEGIN DYNAMIC 'v' OF '@' ON 0, 0, 1, 1 'a' BEGIN END LABEL 'x' ON 1, 2 END",
                 "Do DYNAMIC brakuje END"),
                ("BEGIN LABEL 'x' ON 1 END", "Spodziewany przecinek"),
                ("BEGIN LABEL 'x' ON (1, 2 END", "Brak nawiasu zamykającego"),
                ("BEGIN FIELD 'x' LIMIT ON 1, 2, 3 END", "Brak wartości dla LIMIT"),
                ("BEGIN MENU 'x' ON 1, 2 END", "Spodziewane słowo MASK lub LABEL"),
                ("BEGIN LABEL 'x' + ON 1, 2 END", "Spodziewany łańcuch"),
                ("BEGIN LABEL 'x ON 1, 2 END", "Spodziewany łancuch"),
                ("BEGIN { bez końca END", "komentarz")):
            with self.subTest(text):
                errors = formfiles.check(text).errors
                self.assertTrue(any(message in e for e in errors), errors)

    def test_strings_hold_no_comment_characters(self):
        """Masks and captions avoid ";" and braces, which readers could take for the start
        of a comment."""
        for name, text in self.descriptions().items():
            for value in formfiles.check(text).strings:
                with self.subTest(name, value=value):
                    self.assertNotRegex(value, r"[;{}]")

    def test_lists_and_tables_bind_row_variables(self):
        """Every variable bound in a form is a record variable (leader, content or
        indicator, '#' or '@' standing for the occurrence) or a name only the form and
        its programs use (no digit at its start: they are never stored)."""
        name = re.compile(r"^(L\.1|\d{3}[ZAB]\.1\.1\.(\d+|#|@)\.1)$")
        bound = re.compile(r"\b(FIELD|MEMO|MARKERS|NUMBER|SPIN|DATE|COMBO|CHECK|DICTIONARY)"
                           r"\s+'([^']*)'")
        for kind in KIND_LETTERS:
            for _, variable in bound.findall(file_text(f"EPR-{kind}.txt")):
                with self.subTest(kind, variable=variable):
                    self.assertRegex(variable, name)

    def test_parameter_form_of_the_copies_reports(self):
        self.assertEqual(forms.COPIES, "BEGIN\rLABEL 'Lokalizacja (puste: wszystkie):' ON 5, 12"
                                       "\rFIELD 'LOKALIZACJA' LIMIT 40 ON 200, 10, 190\rEND")
        # every report's form or window in the description reads without mistakes
        from vesk.catalogue.structure import REPORTS
        for r in REPORTS:
            if r.form_or_window:
                with self.subTest(report=r.name):
                    self.assertEqual(formfiles.check(r.form_or_window).errors, [])
        self.assertEqual(formfiles.without_comments(
            "; a\n  BEGIN { b\n c } LABEL 'x;y' ON 1, 2 ; d\n\nEND\n"),
            "BEGIN\rLABEL 'x;y' ON 1, 2\rEND")


class GetFormTest(CatalogueTestCase):
    def test_each_kind_gets_its_form(self):
        c = self.client("katalog")
        for kind in KIND_LETTERS:
            with self.subTest(kind):
                message, text = c.record_op("F", kind)
                self.assertEqual(message, "")
                self.assertEqual(text, as_sent(f"EPR-{kind}.txt"))
                self.assertNotIn("\n", text)
                self.assertEqual(text.split("\r")[-1], "END")

    def test_form_programs(self):
        c = self.client("katalog")
        for kind in KIND_LETTERS:
            with self.subTest(kind):
                self.assertEqual(c.record_op("A", kind), ["", as_sent(f"ACT-{kind}.txt")])

    def test_unknown_kind(self):
        c = self.client("katalog")
        for letter in "FA":
            for kind in ("Q", "", "UN", "../EPR-U"):
                with self.subTest(letter, kind=kind):
                    self.assertEqual(c.record_op(letter, kind),
                                     ["Nieznany rodzaj rekordu: " + kind])

    def test_escaped_ansi_connection(self):
        c = self.client("katalog", utf8=False)
        message, text = c.record_op("F", "A")
        self.assertEqual(message, "")
        self.assertEqual(text, as_sent("EPR-A.txt"))
        self.assertIn("'Źródła'", text)

    def test_without_login(self):
        c = self.client()
        self.assertEqual(c.record_op("F", "C"), ["", as_sent("EPR-C.txt")])


class FirstGenerationFormTest(LegacyTestCase):
    def test_empty_kind_is_a_book(self):
        c = self.old("katalog")
        self.assertEqual(c.record_op("F", ""), ["", as_sent("EPR-U.txt")])
        self.assertEqual(c.record_op("A", ""), ["", as_sent("ACT-U.txt")])


if __name__ == "__main__":
    unittest.main()
