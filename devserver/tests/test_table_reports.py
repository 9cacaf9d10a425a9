"""Table reports (4, 6, 7): the layouts in the report description language, the rows,
and the bytes clients save as an SRP file."""

from __future__ import annotations

import re
import unittest

from vesk.catalogue import table_reports as t
from vesk.catalogue.records import Record, name_of
from vesk.catalogue.reports import produce

from .support import CatalogueTestCase

ESC1 = "\x1b1"
REPORT = b"\x64"
SECTIONS = ("[HEADER", "[LINE", "[FOOTER")
KEYWORDS = ("TEXT", "BOX", "V", "H", "L", "IMG", "BAR")
CONDITIONS = (" FIRST", " LAST", " NOFIRST", " NOLAST", " OTHER")
NUMBER = re.compile(r"^(\d+|&\w+|\+)$")
# the numbers each element kind takes after its expression (or at once)
POSITIONS = {"TEXT": 2, "BOX": 4, "V": 3, "H": 3, "L": 4, "IMG": 4, "BAR": 4}
ITEM = re.compile(r"%%|[#%&][^#%&]*")     # "%%" is one item


def sections(layout: tuple[str, ...]) -> dict[str, list[str]]:
    """The element lines of each section, by heading word ("[LINE"), in order."""
    out: dict[str, list[str]] = {}
    current = None
    for line in layout[1:-1]:
        if line.startswith("["):
            current = line.split()[0]
            out[current] = []
        else:
            out[current].append(line)
    return out


def items(expression: str) -> list[str]:
    return ITEM.findall(expression)


def fields(row: str) -> dict[str, str]:
    """The named values of a row (the group mark taken off)."""
    body = row[1:] if row.startswith("*") else row
    assert body.startswith("&"), row
    return dict(pair.split("=", 1) for pair in body[1:].split("&"))


def record(number: int, *variables: tuple[str, str]) -> Record:
    return Record(number, "U", [("L.1", "00000nam a2200000 i 4500"), *variables])


TWO_COPIES = record(
    41,
    (name_of("020", "Z", 1), "^a0596000278 (pbk.)"),
    (name_of("100", "Z", 1), "^aWall, Larry."),
    (name_of("245", "Z", 1), "^aPerl & CGI :^bprzewodnik /"),
    (name_of("260", "Z", 1), "^aWarszawa :^bHelion & Co.,^c2001."),
    (name_of("500", "Z", 1), "^aZ płytą CD."),
    (name_of("650", "Z", 1), "^aPerl (Język programowania)"),
    (name_of("949", "Z", 1), "^aCzytelnia ^hQA76.73 ^p20000041"),
    (name_of("949", "Z", 2), "^aWypożyczalnia ^hQA76.73 a ^pB-7"))
NO_COPY = record(42, (name_of("245", "Z", 1), "^aBez egzemplarzy"))


class LayoutTest(unittest.TestCase):
    def test_every_layout_is_well_formed(self):
        for report, layout in t.LAYOUTS.items():
            with self.subTest(report=report):
                self.assertTrue(layout[0].startswith("[REPORT "))
                self.assertTrue(layout[0].endswith("]"))
                self.assertTrue(layout[0].split()[1].isdigit())
                self.assertEqual(layout[-1], "[END]")
                self.assertEqual(layout.count("[END]"), 1)
                headings = [line.split()[0] for line in layout[1:-1] if line.startswith("[")]
                self.assertEqual(headings, [s for s in SECTIONS if s in headings])
                for line in layout[1:-1]:
                    if line.startswith("["):
                        words = line.rstrip("]").split()
                        self.assertEqual((len(words), words[1].isdigit()), (2, True), line)
                        continue
                    words = line.split()
                    self.assertIn(words[0], KEYWORDS, line)
                    start = 2 if words[0] in ("TEXT", "IMG", "BAR") else 1
                    if start == 2:
                        self.assertEqual("".join(items(words[1])), words[1], line)
                        self.assertRegex(words[1], r"^[#%&]", line)
                    numbers = words[start:start + POSITIONS[words[0]]]
                    self.assertEqual(len(numbers), POSITIONS[words[0]], line)
                    for word in numbers:
                        self.assertRegex(word, NUMBER, line)
                    if words[0] == "IMG":
                        self.assertIn(words[start + 4], ("BMP", "JPG", "PNG"), line)
                    # no word is taken for a page condition by accident
                    found = [c for c in CONDITIONS if c in " " + " ".join(words[1:])]
                    self.assertLessEqual(len(found), 1, line)

    def test_the_layouts_use_every_element_option_and_macro(self):
        text = "\n".join(line for layout in t.LAYOUTS.values() for line in layout)
        words = set(text.split())
        self.assertTrue(set(KEYWORDS) <= {line.split()[0] for line in text.splitlines()})
        for word in ("BOLD", "LIMIT", "RIGHT", "CENTER", "JUST", "WHEN", "EXCEPT",
                     "FIRST", "LAST", "NOFIRST", "NOLAST", "OTHER", "+",
                     "ALIGN=FULL", "ALIGN=CONST", "ALIGN=WIDTH",
                     "ORIENTATION=PORTRAIT", "ORIENTATION=LANDSCAPE",
                     "MODE=4", "MODE=7", "MODE=8", "MODE=14", "MODE=15"):
            self.assertIn(word, words)
        for prefix in ("FONT=", "SIZE=", "LEFT=", "RIGHT=", "TOP=", "BOTTOM="):
            self.assertTrue(any(w.startswith(prefix) and len(w) > len(prefix) for w in words),
                            prefix)
        self.assertIn("FONT=Times_New_Roman", words)
        bars = [line.split() for line in text.splitlines() if line.startswith("BAR ")]
        self.assertTrue(any(not any(w.startswith("MODE=") for w in bar) for bar in bars))
        expressions = [w.split()[1] for w in text.splitlines()
                       if w.split()[0] in ("TEXT", "IMG", "BAR")]
        found = {i[:2] if i[0] == "%" else i[0] for e in expressions for i in items(e)}
        self.assertTrue({"#", "&", "%D", "%P", "%T", "%%"} <= found, found)
        self.assertTrue(any("_" in i for e in expressions for i in items(e) if i[0] == "#"))

    def test_the_numbers_follow_the_word_that_names_them(self):
        self.assertEqual(t.COPIES_TABLE_LAYOUT[0].split()[1:3], ["760", "ALIGN=FULL"])
        self.assertEqual(t.COPY_CARDS_LAYOUT[0].split()[2:5],
                         ["ALIGN=CONST", "2", "ORIENTATION=LANDSCAPE"])
        self.assertEqual(t.COPY_LABELS_LAYOUT[0].split()[2:4], ["ALIGN=WIDTH", "50"])
        for layout in t.LAYOUTS.values():
            for line in layout[1:]:
                words = line.split()
                for n, word in enumerate(words):
                    if word in ("LIMIT", "WHEN", "EXCEPT"):
                        self.assertGreater(len(words), n + 1, line)
                    if word == "JUST":
                        self.assertTrue(words[n + 1].isdigit() and words[n + 2].isdigit(), line)
                    if word == "LIMIT":
                        self.assertTrue(words[n + 1].isdigit(), line)

    def test_the_cards_are_a_landscape_page_of_pictures_and_wrapped_texts(self):
        cards = sections(t.COPY_CARDS_LAYOUT)
        self.assertEqual(cards["[HEADER"][0], "IMG #znak.jpg 0 0 70 70 JPG")
        self.assertIn("TEXT &has 20 138 SIZE=14 JUST 700 64 WHEN &has", cards["[LINE"])
        self.assertIn("TEXT &syg + + FONT=Courier_New", cards["[LINE"])
        self.assertEqual(list(sections(t.COPY_LABELS_LAYOUT)), ["[LINE"])
        footer = sections(t.COPIES_TABLE_LAYOUT)["[FOOTER"]
        self.assertIn("TEXT #ciąg_dalszy_na_następnej_stronie 760 12 RIGHT NOLAST", footer)
        self.assertIn("TEXT &razem + + BOLD LAST", footer)


class RowsTest(unittest.TestCase):
    def test_a_copy_table_row(self):
        rows = t.copies_table_rows([TWO_COPIES, NO_COPY])
        self.assertEqual(rows, [
            "&egz=20000041&syg=QA76.73&lok=Czytelnia&tyt=Perl \x1b1 CGI przewodnik&lp=1"
            "&kod=20000041&bez_syg=&razem=2&zsyg=100&zakres=",
            "&egz=B-7&syg=QA76.73 a&lok=Wypożyczalnia&tyt=Perl \x1b1 CGI przewodnik&lp=2"
            "&kod=00000041&bez_syg=&razem=2&zsyg=100&zakres="])
        self.assertEqual(t.copies_table_rows([TWO_COPIES], " czyt"), [
            "&egz=20000041&syg=QA76.73&lok=Czytelnia&tyt=Perl \x1b1 CGI przewodnik&lp=1"
            "&kod=20000041&bez_syg=&razem=1&zsyg=100&zakres=czyt"])

    def test_cards_end_a_group_with_the_last_copy_of_a_record(self):
        other = record(43, (name_of("245", "Z", 1), "^aDrugi"),
                       (name_of("949", "Z", 1), "^aCzytelnia ^hSYG-43 ^p20000043"))
        rows = t.copy_cards_rows([TWO_COPIES, NO_COPY, other])
        self.assertEqual([r[:1] for r in rows], ["&", "*", "*"])
        first = fields(rows[0])
        self.assertEqual(first, {
            "egz": "20000041", "syg": "QA76.73", "lok": "Czytelnia", "rek": "U41",
            "tyt": "Perl \x1b1 CGI przewodnik", "aut": "Wall, Larry",
            "wyd": "Warszawa Helion \x1b1 Co 2001", "has": "Perl (Język programowania)",
            "uw": "Z płytą CD", "isbn": "0596000278", "ean": "978059600027", "ile": "2"})
        self.assertEqual(fields(rows[1])["egz"], "B-7")
        self.assertEqual((fields(rows[2])["ean"], fields(rows[2])["ile"]), ("", "1"))
        self.assertEqual(fields(t.copy_cards_rows([TWO_COPIES], subjects=False)[0])["has"], "")

    def test_labels_carry_digits_for_the_numeric_codes(self):
        rows = [fields(r) for r in t.copy_labels_rows([TWO_COPIES])]
        self.assertEqual([(r["kod"], r["ean8"]) for r in rows],
                         [("20000041", "2000041"), ("00000041", "2000041")])

    def test_bar_code_texts(self):
        for number, expected in (("0596000278", "978059600027"), ("080442957X", "978080442957"),
                                 ("9788324631742", "978832463174"), ("12345", "")):
            with self.subTest(number=number):
                text = t.ean13_text(number)
                self.assertEqual(text, expected)
        self.assertEqual(t.isbn(record(1, (name_of("020", "Z", 1), "^a0-8044-2957-x (pbk.)"))),
                         "080442957X")
        self.assertEqual(t.isbn(NO_COPY), "")

    def test_every_name_a_layout_uses_is_in_its_rows(self):
        rows = {t.COPIES_TABLE: t.copies_table_rows([TWO_COPIES]),
                t.COPY_CARDS: t.copy_cards_rows([TWO_COPIES]),
                t.COPY_LABELS: t.copy_labels_rows([TWO_COPIES])}
        for report, layout in t.LAYOUTS.items():
            with self.subTest(report=report):
                used = {i[1:] for line in layout[1:-1] if not line.startswith("[")
                        for w in line.split() for i in items(w) if i.startswith("&")}
                self.assertTrue(used)
                for r in rows[report]:
                    self.assertEqual(used - set(fields(r)), set())


class SrpBytesTest(unittest.TestCase):
    def test_the_file_is_the_layout_then_the_rows_in_windows_1250_with_cr_lf(self):
        for report, params in ((4, "LOKALIZACJA||"), (6, "HASLA|T|"), (7, "")):
            with self.subTest(report=report):
                data = produce(report, [TWO_COPIES, NO_COPY], params)
                self.assertTrue(data.endswith(b"\r\n"))
                self.assertNotIn(b"\n", data.replace(b"\r\n", b""))
                self.assertNotIn(b"\r", data.replace(b"\r\n", b""))
                lines = data.split(b"\r\n")[:-1]
                end = lines.index(b"[END]")
                self.assertEqual([line.decode("cp1250") for line in lines[:end + 1]],
                                 list(t.LAYOUTS[report]))
                self.assertEqual(len(lines) - end - 1, 2)
                self.assertTrue(all(line[:1] in (b"&", b"*") for line in lines[end + 1:]))
                self.assertIn(b"Perl \x1b1 CGI", lines[end + 1])
        table = produce(4, [TWO_COPIES], "")
        self.assertIn(b"#ci\xb9g_dalszy_na_nast\xeapnej_stronie", table)   # ą, ę
        self.assertIn("Wypożyczalnia".encode("cp1250"), table)
        cards = produce(6, [TWO_COPIES], "").split(b"\r\n")
        self.assertEqual([line[:1] for line in cards[-3:]], [b"&", b"*", b""])

    def test_no_copies_leave_the_layout_alone(self):
        self.assertTrue(produce(7, [NO_COPY], "").endswith(b"\r\n[END]\r\n"))


class ServedTest(CatalogueTestCase):
    def test_the_table_reports_arrive_as_block_downloads(self):
        c = self.client()
        for report, params, count in ((4, "LOKALIZACJA|wypoż|", 2), (6, "HASLA|N|", 2),
                                      (7, "LOKALIZACJA|czytelnia|", 0)):
            with self.subTest(report=report):
                text = c.request(REPORT, ("b", 7), report, params, "U8|U2|A13|").download()
                lines = text.decode("cp1250").split("\r\n")
                self.assertEqual(lines[0], t.LAYOUTS[report][0])
                end = lines.index("[END]")
                self.assertEqual(len(lines[end + 1:-1]), count)
                if report == 6:
                    self.assertTrue(all(line.startswith("*&egz=") for line in lines[end + 1:-1]))
                    self.assertEqual(fields(lines[end + 1])["has"], "")


if __name__ == "__main__":
    unittest.main()
