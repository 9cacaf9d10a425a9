"""Catalogues without a structure text: the first-generation ("VESK1") catalogue served
beside the main one, whose description clients walk from the special indexes, its
record-number forms, and the walk of a later-generation catalogue started with
--plain-params."""

import unittest

from vesk.config import DEFAULT_LEGACY_VERSION, LEGACY_DB_TYPE, ServerConfig
from vesk.server import start_in_background

from .support import TIMEOUT, CatalogueTestCase, Client, catalogue_config

FIRST, NEXT, GET, LAST, PREV = 55, 56, 50, 57, 58
COLLECTION, REPORT = b"\x0f", b"\x64"

# Where clients find the record of an entry: code -> (line of the record number, how
# many of its characters); and the line of the display text
RECORD_LINE = {1: (2, None), 2: (2, None), 3: (2, None), 4: (2, None), 6: (2, 10),
               7: (2, 10), 13: (2, 10), 99: (2, None)}
DISPLAY_LINE = {1: 7, 2: 6, 3: 6, 4: 5, 6: 14, 7: 5, 13: 7, 99: 3, 9: 4}


def walk(c: Client, code: int, mode: int, restriction: str = "",
         selector: int = 0) -> list[list[str]]:
    out = []
    entry = c.entry(FIRST, code, mode, restriction, selector=selector)
    while entry:
        out.append(entry)
        entry = c.entry(NEXT, code, mode, entry[0], restriction, selector=selector)
    return out


class LegacyTestCase(CatalogueTestCase):
    """The main catalogue and, beside it, the same catalogue as database type VESK1."""

    def setUp(self):
        super().setUp()
        cfg = ServerConfig(db_type=LEGACY_DB_TYPE, version=DEFAULT_LEGACY_VERSION,
                           catalogue=self.server.config.catalogue, catalogue_params=True)
        self.legacy, thread = start_in_background(cfg)

        def stop():
            self.legacy.stop()
            thread.join(TIMEOUT)
        self.addCleanup(stop)

    def old(self, user: str | None = None) -> Client:
        c = Client(self.legacy.port)
        self.clients.append(c)
        c.hello()
        if user:
            self.assertGreaterEqual(len(c.login(user, user)), 2)
            c.hello()
        return c


class FirstGenerationDescriptionTest(LegacyTestCase):
    def test_parameters_carry_no_structure_text(self):
        c = self.old()
        c.send(b"\x1e")
        text = c.text()
        self.assertEqual(text, "VESK1&wersja=2006.01.20&edycja=1&message=&rekordy=U"
                               "&formularze=|Rekord katalogowy&blob=T&CFG_EGZ_ID=99999999"
                               "&CFG_HELP_N=A&CFG_HELP_W=W")
        self.assertNotIn("&struktura=", text)

    def test_the_walk(self):
        """The tabs a client builds: autor, tytuł, one per entry of index 8 under "051",
        impreza, wydawca, identyfikator, sygnatura, numer; then criteria, formats and
        reports from 98, 11 and 97."""
        c = self.old()
        families = walk(c, 8, 1, "051")
        self.assertEqual([(e[0], e[1][0], e[2].strip()) for e in families],
                         [("051H", "H", "Hasło przedmiotowe"), ("051R", "R", "Rok wydania"),
                          ("051I", "I", "Identyfikatory")])
        self.assertNotEqual(families[0][2], families[0][2].strip())   # labels come padded
        tabs = [("autor", 2, 2, ""), ("tytuł", 3, 2, "")]
        tabs += [(e[2].strip(), 4, 2, e[1][0]) for e in families]
        tabs += [("impreza", 13, 2, ""), ("wydawca", 7, 2, ""), ("identyfikator", 6, 3, ""),
                 ("sygnatura", 6, 4, ""), ("numer", 1, 1, "")]
        for label, code, mode, restriction in tabs:
            with self.subTest(tab=label):
                entries = walk(c, code, mode, restriction)
                self.assertTrue(entries)
                for e in entries:
                    line, width = RECORD_LINE[code]
                    number = e[line - 1][:width] if width else e[line - 1]
                    self.assertEqual(len(number), 10, e)
                    self.assertEqual(number, number.strip().rjust(10))
                    self.assertTrue(number.strip().isdigit())
                    self.assertGreaterEqual(len(e), DISPLAY_LINE[code])
        criteria = walk(c, 98, 1)
        self.assertEqual([e[1] for e in criteria][:3], ["Autor", "Tytuł", "Temat"])
        self.assertEqual([e[2] for e in criteria][:3], ["A", "", "C"])
        self.assertEqual([e[:3] for e in walk(c, 11, 1)][4:], [
            ["5", "referencja", "Opis do odsyłacza"],
            ["6", "prezentacja", "Opis demonstracyjny"],
            ["7", "struktura", "struktura rekordu"], ["8", "drzewo", "drzewo"],
            ["9", "export", "export"], ["10", "egzemplarze", "Egzemplarze"]])
        reports = walk(c, 97, 1)
        self.assertEqual([e[:4] for e in reports], [
            ["1", "Lista tytułów", "TEXT", "lista.bmp"], ["2", "Karty katalogowe", "KARTA", ""],
            ["3", "Wykaz egzemplarzy", "TEXT", ""], ["4", "Tabela egzemplarzy", "TABELA",
                                                     "tabela.bmp"],
            ["5", "Statystyka katalogu", "FORMAT", ""],
            ["6", "Karty egzemplarzy z kodami", "TABELA", "karty.bmp"],
            ["7", "Etykiety egzemplarzy", "TABELA", ""],
            ["8", "Naklejki na grzbiet", "ETYKIETA", ""],
            ["10", "Eksport egzemplarzy", "PLIK", ""], ["11", "Eksport katalogu", "PLIK", ""],
            ["9", "Pobierz ikonę", "", ""]])
        self.assertTrue(all(len(e) == 6 for e in reports))
        self.assertTrue(reports[0][4].startswith("BEGIN\r"))      # the form
        self.assertEqual(reports[-1][5], "B")                     # the options
        self.assertEqual(reports[8][5], "egzemplarze*.csv")       # a file report's pattern

    def test_families_and_heading_lists(self):
        c = self.old()
        # the heading lists there are: "TZK" + letter in index 8
        self.assertEqual(c.entry(GET, 8, 1, "TZKH")[:2], ["TZKH", "HHAS"])
        self.assertEqual(c.entry(FIRST, 8, 1, "TZKA")[:2], ["TZKA", "AWZA"])
        self.assertEqual(c.entry(GET, 8, 1, "TZKR"), [])
        self.assertEqual(c.entry(FIRST, 8, 1, "999"), [])
        # index 9: letter and blank; line 3 the heading, line 4 the display
        entry = c.entry(FIRST, 9, 2, "A ", selector=4)
        self.assertEqual(entry[:3], ["WZA:armin mohsen", "        13", "Armin, Mohsen"])
        self.assertIn("\x1b&open=13\x1a", entry[3])
        self.assertEqual(c.entry(FIRST, 9, 2, "W o'reilly")[2], "O'Reilly")
        self.assertEqual(c.entry(GET, 9, 2, "WZA:armin mohsen")[2], "Armin, Mohsen")
        # code 4: a family by its letter; mode 1 a record's entries, family by family
        self.assertEqual(c.entry(FIRST, 4, 2, "R", "2000")[1:4], ["         1", "R", "2000"])
        mine = walk(c, 4, 1, "         8")
        self.assertEqual([e[2] for e in mine], ["H", "R", "I", "I", "I", "I"])
        # finding a record's entry of family R the way clients do: from the record's
        # first entry while line 3 is not the tab's letter
        entry = c.entry(FIRST, 4, 1, "         8")
        while entry and entry[2] != "R":
            entry = c.entry(NEXT, 4, 1, entry[0], "         8")
        self.assertEqual(entry[3], "2000")
        self.assertEqual(c.entry(GET, 4, 2, entry[0])[0], entry[0])
        # meetings
        self.assertEqual([e[3] for e in walk(c, 13, 2)][0],
                         "Perl Conference 4.0 (2000 Monterey, Calif.)")
        self.assertEqual(c.entry(FIRST, 13, 1, "         6")[1], "         6")

    def test_these_codes_belong_to_first_generation_catalogues_only(self):
        c = self.client()
        for code, restriction in ((4, "H"), (8, "051"), (9, "A "), (13, "")):
            with self.subTest(code=code):
                self.assertEqual(c.entry(FIRST, code, 2, restriction), [])


class FirstGenerationRecordsTest(LegacyTestCase):
    def test_keys_and_numbers(self):
        c = self.old("katalog")
        # the same record by every form of its key
        for key in ("8", "         8", "U8"):
            with self.subTest(key=key):
                self.assertEqual(c.record_op("O", key)[0], "")
                self.assertEqual(c.record_op("X", key), [""])
        self.assertEqual(c.record_op("O", "999"), ["Rekord 999 nie istnieje"])
        # entries name records by the index form: ten characters, right-aligned
        self.assertEqual(c.entry(FIRST, 1, 1, "         8")[:2], ["NUM:00000008|U8",
                                                                   "         8"])
        self.assertEqual(c.entry(FIRST, 2, 1, "8")[1], "         8")
        self.assertEqual(c.entry(FIRST, 6, 1, "        8")[1], "         8")
        # a new record: kind "" is a book; an empty identifier saves a new record
        self.assertTrue(c.record_op("N", "")[1].startswith("L.1=00000nam a2200000 i 4500\r"))
        self.assertEqual(c.record_op("U", "", "L.1=00000nam a2200000 i 4500\r"
                                     "245Z.1.1.1.1=^aNowa"), ["", "118"])
        self.assertEqual(c.record_op("U", "", "L.1=00000nz  a2200000n  4500\r"
                                     "150Z.1.1.1.1=^aKoty"), ["", "119"])
        self.assertEqual(c.record_op("U", "118", "500Z.1.1.1.1=^aUwaga"), ["", "118"])
        # the main catalogue sees them with its own keys
        main = self.client("katalog")
        self.assertIn("245Z.1.1.1.1=^aNowa", main.record_op("O", "U118")[1])
        self.assertEqual(main.record_op("O", "C119")[0], "")
        # and the lock of one catalogue holds in the other
        self.assertEqual(c.record_op("O", "119"),
                         ["Rekord jest zablokowany przez użytkownika katalog"])

    def test_collections_reports_and_values(self):
        c = self.old()
        number, count = c.request(COLLECTION, 'REKORD "8|        2|U4|"').lines()[:2]
        self.assertEqual(count, "3")
        entries = walk(c, 99, int(number))
        self.assertEqual([e[:2] for e in entries],
                         [["         2", "         2"], ["         4", "         4"],
                          ["         8", "         8"]])
        self.assertEqual(c.entry(GET, 99, int(number), "8")[0], "         8")
        self.assertEqual(c.request(REPORT, ("b", 1), int(number), 0).download(),
                         b"2\r\n4\r\n8\r\n")
        titles = c.request(REPORT, ("b", 7), 1, "", "8|").download().decode("cp1250")
        self.assertIn("   1. 8      Programming Perl", titles)
        # a brief description ends with the kind and the key as the client knows it
        brief = c.entry(FIRST, 21, 1, "         8", selector=1)[6]
        self.assertTrue(brief.endswith("\x1bCG\x1aKsiążka 8\x1bC0\x1a"), brief)
        # booking and barcodes answer the record's key
        self.assertIn("&rekord=8", c.request(b"\x26", "&op=W&sn=20000008").text())
        self.assertEqual(c.request(b"\x8c", ("b", 8), "20000008").lines()[1], "8")
        self.assertEqual(c.request(b"\xdc", ("b", ord("F")), "8").lines(),
                         ["okładka|spis treści|"])


class SecondGenerationTest(CatalogueTestCase):
    """--db-type VESK2: keys are the kind letter and the base-75 code of the number."""

    def make_config(self):
        return catalogue_config(db_type="VESK2")

    def test_keys(self):
        c = self.client("katalog")
        self.assertEqual(c.entry(FIRST, 2, 2, "", "wall")[:2], ["AUT:wall larry|U8", "U    8"])
        # 117 = 75 + 42: "!" (32 + 1) and "Z" (48 + 42)
        self.assertEqual(c.entry(FIRST, 1, 1, "C   !Z")[1], "C   !Z")
        number = c.request(COLLECTION, 'REKORD "C   !Z|U    8|"').lines()[0]
        self.assertEqual([e[1] for e in walk(c, 99, int(number))], ["U    8", "C   !Z"])
        # a value by record and field: the key's index form, the name's head in five
        # characters and its numbers as characters 48 + n
        self.assertTrue(c.entry(FIRST, 21, 2, "U    8245Z 1111 ")[5]
                        .startswith("^aProgramming Perl /"))
        self.assertEqual(c.record_op("O", "C   !Z")[0], "")
        # the new record 118 = 75 + 43: "!" and "[" (48 + 43)
        self.assertEqual(c.record_op("U", "U", "245Z.1.1.1.1=^aNowa"), ["", "U   !["])


class PlainParametersWalkTest(CatalogueTestCase):
    """A VESK3 catalogue without a structure text: the tabs come from index 20 (as code
    21 with mode 5), criteria from 98, formats from 11, reports from 97."""

    def make_config(self):
        config = catalogue_config()
        config.catalogue_params = False
        return config

    def test_the_walk(self):
        c = self.client()
        c.send(b"\x1e")
        self.assertEqual(c.text(), "VESK3&wersja=2024.01.15&edycja=1&message=")
        tabs = [(e[2].strip(), 21, 5, e[1]) for e in walk(c, 20, 1)]
        self.assertEqual([t[3] for t in tabs], ["NUM", "AUT", "TYT", "HAS", "WYD", "ROK", "EGZ",
                                                "SYG", "WZA", "WZC"])
        for label, code, mode, restriction in tabs:
            with self.subTest(tab=label):
                entries = walk(c, code, mode, restriction)
                self.assertTrue(entries)
                self.assertTrue(all(e[4] == restriction and e[2] == "" for e in entries))
        for e in walk(c, 98, 1):
            with self.subTest(criterion=e[1]):
                self.assertEqual(len(c.request(COLLECTION, f'"{e[1]}"').lines()), 2)
        formats = walk(c, 11, 1)
        self.assertEqual([(e[0], e[1]) for e in formats][3:], [("4", "KHW"), ("5", "referencja"),
                                                                 ("6", "prezentacja"),
                                                                 ("7", "struktura"), ("8", "drzewo"), ("9", "export"), ("10", "egzemplarze")])
        number = int(c.request(COLLECTION, 'REKORD "U8|"').lines()[0])
        for e in walk(c, 97, 1):
            with self.subTest(report=e[1]):
                if e[4].startswith("BEGIN") and e[0] != "5":
                    self.assertTrue(c.request(REPORT, ("b", 6), number, int(e[0]), "||")
                                    .download())


if __name__ == "__main__":
    unittest.main()
