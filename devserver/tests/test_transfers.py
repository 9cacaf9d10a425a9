"""Collections, reports, attached files and pictures, filters, status and commands,
withdrawal and stocktaking, booking and circulation, over the wire."""

import unittest

from .support import CatalogueTestCase, catalogue_config

COLLECTION, REMOVE, REPORT, FILES, PICTURES = b"\x0f", b"\x06", b"\x64", b"\xdc", b"\x78"


def b(n: int) -> tuple:
    return ("b", n)


class CollectionsAndReportsTest(CatalogueTestCase):
    def test_get_collection_answers(self):
        c = self.client()
        cases = (
            ("autor=wall", 2, "1"),
            ("kot", 3, "0"),
            ("(autor=wall", 1, None),
        )
        for text, count, size in cases:
            with self.subTest(query=text):
                c.progress.clear()
                lines = c.request(COLLECTION, text).lines()
                self.assertEqual(len(lines), count)
                if size is None:
                    self.assertEqual(lines, ["Błąd w zapytaniu: brak nawiasu zamykającego"])
                    continue
                self.assertEqual(lines[1], size)
                self.assertEqual(c.progress, ["Przeszukano 125 rekordów", f"Znaleziono {size}"])
        self.assertEqual(c.request(COLLECTION, "kot").lines()[1:],
                         ["0", "Nie znaleziono rekordów spełniających warunki zapytania"])

    def test_filters_narrow_the_results(self):
        c = self.client()
        self.assertEqual(c.request(b"\xca", b(ord("G"))).lines(), ["", "NNt"])
        everything = c.request(COLLECTION, "DOWOLNY").lines()[1]
        refused = ["Niepoprawne ustawienie filtrów"]
        for switches, expected in (("NNn", refused), ("TN", refused), ("TXt", refused),
                                   ("TNt", [""])):
            with self.subTest(switches=switches):
                self.assertEqual(c.request(b"\xca", b(ord("S")), switches).lines(), expected)
        self.assertEqual(c.request(b"\xca", b(ord("G"))).lines(), ["", "TNt"])
        self.assertEqual((everything, c.request(COLLECTION, "DOWOLNY").lines()[1]), ("125", "85"))
        c.request(b"\xca", b(ord("S")), "TTt").lines()
        self.assertEqual(c.request(COLLECTION, "DOWOLNY").lines()[1], "85")
        c.request(b"\xca", b(ord("S")), "NNt").lines()
        self.assertEqual(c.request(COLLECTION, "rodzaj=A").lines()[1], "20")

    def test_reports(self):
        c = self.client()
        number = int(c.request(COLLECTION, 'SORTUJ "Tytuł" REKORD "U8|U2|"').lines()[0])
        sense = c.request(REPORT, b(1), number, 0).download()
        self.assertEqual(sense, b"U8\r\nU2\r\n")
        c.progress.clear()
        titles = c.request(REPORT, b(6), number, 1, "od=1").download()
        self.assertEqual(c.progress, ["Tworzenie zestawienia: 2 rekordów"])
        lines = titles.split(b"\r\n")
        self.assertEqual(lines[0], "Lista tytułów".encode("cp1250"))
        self.assertEqual(lines[3], b"Parametry: od=1")
        self.assertEqual(lines[5:7], [
            b"   1. U8     Programming Perl / Wall, Larry (2000)",
            b"   2. U2     Programming the Perl DBI / Descartes, Alligator (2000)"])
        cards = c.request(REPORT, b(2), 2, "A13|").download().decode("cp1250")
        self.assertIn("A13   Ārmīn, Muħsin".replace("Ā", "\x1bU0100\x1a")
                      .replace("ī", "\x1bU012B\x1a").replace("ħ", "\x1bU0127\x1a"), cards)
        copies = c.request(REPORT, b(7), 3, "", "U8|U999|").download().decode("cp1250")
        self.assertIn("20000008   QA76.73.P22 W35 2000     Wypożyczalnia  Programming Perl", copies)
        self.assertIn("Liczba rekordów: 1", copies)
        self.assertIn(b"\r\nParametry: Procedura X\r\n",
                      c.request(REPORT, b(3), 1, "Procedura X").download())
        for request in ((b(1), 999, 1), (b(1), number, 42), (b(3), 1, "BMP|ikona.bmp|")):
            with self.subTest(request=request):
                self.assertIsNone(c.request(REPORT, *request).download())
        self.assertEqual(c.request(REMOVE, number).lines(), [""])
        self.assertEqual(c.request(REMOVE, number).lines(), [f"Nie ma kolekcji {number}"])
        self.assertIsNone(c.request(REPORT, b(1), number, 0).download())

    def test_programs(self):
        admin, reader = self.client("admin"), self.client("czytelnik")
        cases = (
            (admin, ("1", "", "U1|"), [""]),
            (admin, ("7", "", ""), ["Nieznany program 7"]),
            (reader, ("1", "", ""), ["Brak uprawnień administratora"]),
        )
        for who, args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(who.request(b"\xc9", b(ord("X")), *args).lines(), expected)
        message, defaults = reader.request(b"\xc9", b(ord("D")), "1").lines()
        self.assertEqual(message, "")
        self.assertRegex(defaults, r"^data\|\d{4}-\d\d-\d\d\|$")


LABELS_U8_U2 = ("NAKLEJKI 1\r\n"
                "20000008|QA76.73.P22 W35 2000|Wypożyczalnia|Programming Perl|U8\r\n"
                "20000002|QA76.73.P22 D47 2000|Wypożyczalnia|Programming the Perl DBI|U2\r\n"
                ).encode("cp1250")
CSV_U8_U2 = b"\xef\xbb\xbf" + (
    "Egzemplarz;Sygnatura;Lokalizacja;Tytuł;Autor;Rok;Rekord\r\n"
    "20000008;QA76.73.P22 W35 2000;Wypożyczalnia;Programming Perl;Wall, Larry;2000;U8\r\n"
    "20000002;QA76.73.P22 D47 2000;Wypożyczalnia;Programming the Perl DBI;"
    "Descartes, Alligator;2000;U2\r\n").encode("utf-8")


class ReportKindsTest(CatalogueTestCase):
    """Every kind of report over each scope clients run reports in: a remote collection
    (1 and 6), a list of keys (2 and 7) and a procedure (3: a values text naming the
    records in "#.1", or, for a report with a window of its own, the whole catalogue)."""

    def check(self, kind: str, data: bytes, scope: str) -> None:
        text = data.decode("utf-8-sig" if kind == "PLIK" else "cp1250")
        if kind == "TEXT":
            lines = text.split("\r\n")
            self.assertEqual(lines[0], "Lista tytułów")
            self.assertEqual(lines[2], "Liczba rekordów: 2")
            self.assertEqual([line[6:8] for line in lines if line.startswith("   ")], ["U8", "U2"])
        elif kind == "KARTA":
            self.assertLess(text.index("U8   Programming Perl\r\n"),
                            text.index("U2   Programming the Perl DBI\r\n"))
        elif kind == "TABELA":
            layout, _, rows = text.partition("\r\n[END]\r\n")
            self.assertTrue(layout.startswith("[REPORT "))
            self.assertEqual([r[5:13] for r in rows.split("\r\n") if r],
                             ["20000008", "20000002"])
        elif kind == "FORMAT":
            count = "2" if scope != "procedure" else str(self.live)
            self.assertIn(f"\r\nStan na ", text)
            self.assertIn(f": {count} rekordów.\r\n", text)
            self.assertTrue(text.startswith("[CZCIONKA +B 14\r\n[PARAGRAF 0 0 0\r\n"))
        elif kind == "ETYKIETA":
            self.assertEqual(data, LABELS_U8_U2)
        else:
            self.assertEqual(data, CSV_U8_U2)

    def test_every_kind_over_every_scope(self):
        c = self.client("katalog")
        self.live = int(c.request(COLLECTION, "DOWOLNY").lines()[1])
        number = int(c.request(COLLECTION, 'SORTUJ "Tytuł" REKORD "U8|U2|"').lines()[0])
        named = "#.1|U8\x1b1U2\x1b1|"
        kinds = ((1, "TEXT"), (2, "KARTA"), (4, "TABELA"), (5, "FORMAT"), (8, "ETYKIETA"),
                 (10, "PLIK"))
        for report, kind in kinds:
            scopes = (("collection", (b(1), number, report)),
                      ("collection", (b(6), number, report, "")),
                      ("list", (b(2), report, "U8|U2|")),
                      ("list", (b(7), report, "", "U8|U2|")),
                      ("procedure", (b(3), report, named)))
            for scope, request in scopes:
                with self.subTest(kind=kind, request=request):
                    data = c.request(REPORT, *request).download()
                    self.assertIsNotNone(data)
                    if kind == "TEXT" and request[0] == b(3):
                        data = data.replace(b"\r\nParametry: " + named.encode("cp1250"), b"")
                    self.check(kind, data, scope)

    def test_labels_take_the_layout_and_location(self):
        c = self.client()
        data = c.request(REPORT, b(7), 8, "LOKALIZACJA|czyt|UKLAD|2|", "U902|U905|U8|").download()
        self.assertEqual(data, (
            "NAKLEJKI 2\r\n"
            "30010902|II-1201a|Czytelnia|Dzieła zebrane Tom 1 Nowele|U902\r\n"
            "30000905|II-1201/1|Czytelnia|Szkice węglem|U905\r\n").encode("cp1250"))
        self.assertEqual(c.request(REPORT, b(7), 8, "UKLAD|x|", "U1|").download()[:12],
                         b"NAKLEJKI 1\r\n")

    def test_the_catalogue_export_runs_once_over_the_whole_catalogue(self):
        c = self.client()
        data = c.request(REPORT, b(3), 11, "LOKALIZACJA|Czytelnia|").download()
        rows = data.decode("utf-8-sig").split("\r\n")
        self.assertEqual(rows[0], "Egzemplarz;Sygnatura;Lokalizacja;Tytuł;Autor;Rok;Rekord")
        self.assertEqual([r.split(";")[0] for r in rows[1:] if r],
                         ["30010902", "30000905", "30000906", "30000907"])
        everything = c.request(REPORT, b(3), 11, "").download()
        self.assertGreater(everything.count(b"\r\n"), 80)


class LabelAndCsvTextTest(unittest.TestCase):
    def test_separators_inside_values(self):
        from vesk.catalogue.records import Record
        from vesk.catalogue.reports import copies_csv, labels
        r = Record(7, "U", [("L.1", "00000nam a2200000 i 4500"),
                            ("245Z.1.1.1.1", '^aA; "C"'), ("949Z.1.1.1.1", "^aMagazyn ^hX;1 ^p12|3")])
        self.assertEqual(labels([r]), 'NAKLEJKI 1\r\n12\x1b13|X;1|Magazyn|A; "C"|U7\r\n')
        self.assertEqual(copies_csv([r]).split(b"\r\n")[1],
                         b'12|3;"X;1";Magazyn;"A; ""C""";;;U7')


class FilesAndPicturesTest(CatalogueTestCase):
    def test_attached_files(self):
        c = self.client("katalog")
        payload = bytes(range(256)) * 50        # 12,800 bytes: two blocks
        self.assertEqual(c.request(FILES, b(ord("F")), "U8").lines(), ["okładka|spis treści|"])
        self.assertEqual(c.request(FILES, b(ord("F")), "C99").lines(), [""])
        self.assertEqual(c.request(FILES, b(ord("L")), "U8").lines(), [""])
        c.request(FILES, b(ord("S")), "U8", "okładka", "jpg").upload(payload)
        self.assertEqual(c.lines(), [""])
        c.request(FILES, b(ord("A")), "U8", "pdf").upload(b"%PDF")
        self.assertEqual(c.lines(), [""])
        c.request(FILES, b(ord("A")), "U8", "pdf").upload(b"")
        self.assertEqual(c.lines(), [""])
        self.assertEqual(c.request(FILES, b(ord("L")), "U8").lines(),
                         ["okładka|załącznik1.pdf|załącznik2.pdf|"])
        self.assertEqual(c.request(FILES, b(ord("G")), "U8", "okładka").download(), payload)
        c.request(FILES, b(ord("P")), "U8", "załącznik1.pdf", "rozdz=1")
        self.assertEqual((c.text(), c.download()), ("", b"%PDF"))
        c.request(FILES, b(ord("P")), "U8", "brak", "")
        self.assertEqual((c.text(), c.download()), ("Brak pliku brak", None))
        self.assertIsNone(c.request(FILES, b(ord("G")), "U8", "brak").download())
        self.assertEqual(c.request(FILES, b(ord("D")), "U8", "okładka").lines(), [""])
        self.assertEqual(c.request(FILES, b(ord("D")), "U8", "okładka").lines(),
                         ["Brak pliku okładka"])
        c.request(FILES, b(ord("A")), "U999", "pdf").upload(b"x")
        self.assertEqual(c.lines(), ["Rekord U999 nie istnieje"])
        reader = self.client("czytelnik")
        reader.request(FILES, b(ord("S")), "U8", "okładka", "jpg").upload(b"x")
        self.assertEqual(reader.lines(), ["Brak uprawnień do modyfikowania rekordów"])

    def test_pictures(self):
        c = self.client("katalog")
        self.assertEqual(c.request(PICTURES, b(2), "okladka.jpg").lines(),
                         ["Brak obrazu okladka.jpg"])
        self.assertIsNone(c.request(PICTURES, b(1), "okladka.jpg").download())
        c.request(PICTURES, b(3), "okladka.jpg").upload(b"\xff\xd8\xff" * 5000)
        self.assertEqual(c.lines(), [""])
        self.assertEqual(c.request(PICTURES, b(1), "okladka.jpg").download(), b"\xff\xd8\xff" * 5000)
        self.assertEqual(c.request(PICTURES, b(2), "okladka.jpg").lines(),
                         ["Obraz okladka.jpg: 15000 bajtów"])


class StatusAndCirculationTest(CatalogueTestCase):
    def test_status_and_commands(self):
        c = self.client("admin")
        self.assertEqual(c.request(b"\x82").lines(), ["katalog-devserver", "Typ bazy: VESK3",
                                                      "Wersja: 2024.01.15", "Rekordów: 125"])
        self.assertEqual(len(c.request(b"\x83").lines()), 2)
        c.record_op("O", "U2")
        self.assertEqual(c.request(b"\x84").lines(),
                         ["Użytkownik: admin", "Uprawnienia: modyfikowanie,administrowanie",
                          "Otwarte rekordy: U2"])
        self.assertEqual(c.request(b"\x85").lines()[:2], ["Serwer działa", "Rekordów: 125"])
        cases = (
            (b"\x87", "wersja", ["", "2024.01.15"]),
            (b"\x87", "rekordy", ["", "125"]),
            (b"\x87", "przebuduj", [""]),
            (b"\x87", "skacz", ["Nieznane polecenie: skacz"]),
            (b"\x88", "cokolwiek", ["", "Przyjęto: cokolwiek"]),
        )
        for code, text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(c.request(code, text).lines(), expected)

    def test_withdrawal_and_stocktaking(self):
        c = self.client("admin")
        cases = (
            ((b(1), "20000001", "X"), [""]),
            ((b(2), "20000001"), [""]),
            ((b(3), "20000001"), [""]),
            ((b(5), "UB/1"), [""]),
            ((b(6), "a", "b", 1, 2), [""]),
            ((b(7), "1", "wartość"), ["", "A", "Ubytkowanie egzemplarzy", "wartość"]),
            ((b(7), "2", "wartość"), ["", "A", "Ubytkowanie egzemplarzy", "wartość", "1", "100"]),
            ((b(8), "20000008"), ["", "U8", "Programming Perl", "20000008"]),
            ((b(8), "0000020000008"), ["", "U8", "Programming Perl", "20000008"]),
            ((b(8), "12345"), ["Nie znaleziono egzemplarza o kodzie 12345"]),
        )
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(c.request(b"\x8c", *args).lines(), expected)
        first, number = c.request(b"\x8c", b(4), "x", "y").lines()
        self.assertEqual(first, "")
        self.assertRegex(number, r"^UB/\d{4}/\d+$")
        self.assertEqual(c.request(b"\x8d", b(2), b(1), "20000008").lines(), [""])
        self.assertEqual(c.request(b"\x8d", b(3), b(9), "99").lines(),
                         ["Nie znaleziono egzemplarza o kodzie 99"])

    def test_booking(self):
        c = self.client()
        cases = (
            ("&client=VESK_TCP&op=W&sn=20000008", "&ok=1&wynik=T&sn=20000008&rekord=U8"),
            ("&client=VESK_TCP&op=r&sn=1", "&ok=0&wynik=Z&err=Nie ma egzemplarza 1"),
            ("&client=VESK_TCP&op=A&karta=5", "&ok=1&wynik=T"),
        )
        for text, expected in cases:
            with self.subTest(text=text):
                c.request(b"\x26", text)
                self.assertEqual(c.text(), expected)

    def test_circulation_reads_exactly_its_arguments(self):
        c = self.client()
        for sub, count in ((11, 0), (1, 1), (31, 2), (7, 3), (34, 4), (32, 4), (23, 0),
                           (27, 0), (18, 6)):
            with self.subTest(sub=sub):
                args = [f"t{i}" for i in range(count)]
                self.assertEqual(c.request(b"\x96", b(sub), *args).lines(), [""] + args)
        self.assertEqual(c.request(b"\x97", b(73), "klucz", -5).lines(), ["", "klucz", "-5"])
        self.assertEqual(c.request(b"\x97", b(86), "klucz").lines(), ["", "klucz"])
        # the connection is still in step: a ping comes back
        self.assertEqual(c.request(b"\xfe", "dalej").lines(), ["dalej"])


class OlderServerTest(CatalogueTestCase):
    def make_config(self):
        return catalogue_config(version="20171112")

    def test_money_takes_three_texts_before_20171113(self):
        c = self.client()
        self.assertEqual(c.request(b"\x96", b(18), "a", "b", "c").lines(), ["", "a", "b", "c"])
        self.assertEqual(c.request(b"\xfe", "dalej").lines(), ["dalej"])


if __name__ == "__main__":
    unittest.main()
