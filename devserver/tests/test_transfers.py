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
