"""Global modification programs: the language on its own (reading and what each
statement does to a record), and requests 200 "G" and "L" over the wire: the scope
changed exactly, all or nothing, the rights."""

import unittest

from vesk.catalogue.global_programs import ProgramError, parse
from vesk.catalogue.records import Record

from .support import CatalogueTestCase

COLLECTION = b"\x0f"
RECORDS = b"\xc8"
PERL = ("L.1", "00000nam a2200000 i 4500")


def record(*variables: tuple[str, str]) -> Record:
    return Record(8, "U", [PERL, *variables])


class LanguageTest(unittest.TestCase):
    def test_mistakes_name_their_line(self):
        cases = (
            ("", 1, "program musi zaczynać się słowem begin"),
            ("set 500 \"^ax\"\rend", 1, "program musi zaczynać się słowem begin"),
            ("begin now\rend", 1, "program musi zaczynać się słowem begin"),
            ("begin\rset 500 \"^ax\"", 2, "brak słowa end na końcu programu"),
            ("begin\r\rsett 500 \"^ax\"\rend", 3, 'nieznane polecenie "sett"'),
            ("begin\rset 500 ^ax\rend", 2, "brak tekstu w cudzysłowie"),
            ("begin\rset 500 \"^ax\rend", 2, "niezamknięty cudzysłów"),
            ("begin\rset 500 \"ax\"\rend", 2, "zawartość pola 500 musi zaczynać się od ^ i kodu podpola"),
            ("begin\rset 500 \"\"\rend", 2, "pusty tekst: pole usuwa polecenie delete"),
            ("begin\rdelete 001\rend", 2, "pole 001 nadaje serwer i nie można go zmieniać"),
            ("begin\rset 008a \"x\"\rend", 2, "pole kontrolne 008 nie ma podpól"),
            ("begin\rdelete 24\rend", 2,
             'niepoprawne pole "24" (trzy cyfry i ewentualnie kod podpola, np. 245 albo 650a)'),
            ("begin\rdelete 500 now\rend", 2, 'nadmiarowy tekst "now"'),
            ("begin\rreplace 260 \"\" \"x\"\rend", 2, "zastępowany tekst nie może być pusty"),
            ("begin\rif 245 has \"x\" then delete 500\rend", 2,
             "niepoprawny warunek: po polu ma stać contains, = albo exists"),
            ("begin\rif 245 exists delete 500\rend", 2, "brak słowa then"),
            ("begin\rif 245 exists then if 500 exists then delete 500\rend", 2,
             "po then ma stać polecenie set, add, delete albo replace"),
            ("begin\rend\rdelete 500", 3, "tekst po słowie end"),
        )
        for text, line, what in cases:
            with self.subTest(text=text):
                with self.assertRaises(ProgramError) as caught:
                    parse(text)
                self.assertEqual(str(caught.exception), f"Błąd w wierszu {line}: {what}")

    def test_what_statements_do(self):
        title = ("245Z.1.1.1.1", "^aProgramming Perl ^cWall")
        place = ("260Z.1.1.1.1", "^aCambridge ^bO'Reilly")
        notes = (("500A.1.1.1.1", "1"), ("500Z.1.1.1.1", "^aPierwsza"),
                 ("500Z.1.1.2.1", "^aDruga ^5PL"))
        cases = (
            ('set 260b "Helion"', [title, ("260Z.1.1.1.1", "^aCambridge ^bHelion")]),
            ('set 260c "2000"', [title, ("260Z.1.1.1.1", "^aCambridge ^bO'Reilly ^c2000")]),
            ('SET 650 "^aPerl"', [title, place, ("650Z.1.1.1.1", "^aPerl")]),
            ('set 500a "Zmieniona"', [title, place, ("500A.1.1.1.1", "1"),
                                      ("500Z.1.1.1.1", "^aZmieniona"), notes[2]]),
            ('add 500 "^aTrzecia"', [title, place, *notes, ("500Z.1.1.3.1", "^aTrzecia")]),
            ('add 260e "drukarnia"', [title, ("260Z.1.1.1.1",
                                              "^aCambridge ^bO'Reilly ^edrukarnia")]),
            ("delete 500", [title, place]),
            ("delete 5005", [title, place, *notes[:2], ("500Z.1.1.2.1", "^aDruga")]),
            ("delete 500a", [title, place, ("500Z.1.1.1.1", "^5PL")]),
            ('replace 260 "Cambridge" "Cambridge, Mass."',
             [title, ("260Z.1.1.1.1", "^aCambridge, Mass. ^bO'Reilly")]),
            ('replace 245c "Wall" "Larry Wall"',
             [("245Z.1.1.1.1", "^aProgramming Perl ^cLarry Wall"), place]),
            ('replace 245c "Perl" "x"', [title, place]),
            ('if 245 contains "PERL" then add 650 "^aPerl"', [title, place, ("650Z.1.1.1.1", "^aPerl")]),
            ('if 245c = " Wall " then delete 260', [title]),
            ('if 245c = "Wal" then delete 260', [title, place]),
            ('if not 020 exists then set 500 "^aBez ISBN"', [title, place, ("500Z.1.1.1.1", "^aBez ISBN")]),
            ('if 260b exists then delete 260b', [title, ("260Z.1.1.1.1", "^aCambridge")]),
            ('if 260d exists then delete 260', [title, place]),
        )
        for statement, expected in cases:
            with self.subTest(statement=statement):
                base = [title, place] + (list(notes) if "500" in statement and "Bez" not in statement
                                         else [])
                r = record(*base)
                changed = parse(f"begin\r; {statement}\r{statement}\rend\r").apply(r)
                self.assertEqual(r.variables, [PERL, *expected])
                self.assertEqual(changed, [PERL, *expected] != [PERL, *base])

    def test_lines_end_any_way_and_keywords_take_any_case(self):
        for text in ("Begin\r\n  Delete 500\r\nEND\r\n", "begin\ndelete 500\nend", "BEGIN\rdelete 500\rend"):
            with self.subTest(text=text):
                r = record(("500Z.1.1.1.1", "^ax"))
                self.assertTrue(parse(text).apply(r))
                self.assertEqual(r.variables, [PERL])
        self.assertFalse(parse("begin\rend").apply(record(("500Z.1.1.1.1", "^ax"))))


class GlobalRequestsTest(CatalogueTestCase):
    NOTE = 'begin\radd 500 "^aSkontrolowano"\rend\r'

    def notes(self, c, key: str) -> list[str]:
        message, text = c.record_op("O", key)
        self.assertEqual(message, "")
        c.record_op("X", key)
        return [line.partition("=")[2] for line in text.split("\r") if line.startswith("500Z")]

    def collection(self, c, keys: str) -> int:
        return int(c.request(COLLECTION, f'REKORD "{keys}"').lines()[0])

    def run_over_collection(self, c, number: int, program: str) -> list[str]:
        return c.request(RECORDS, ("b", ord("G")), number, program).lines()

    def test_over_a_remote_collection_exactly_its_records_change(self):
        admin = self.client("admin")
        before = {k: self.notes(admin, k) for k in ("U8", "U2", "U3")}
        number = self.collection(admin, "U8|U2|")
        self.assertEqual(self.run_over_collection(admin, number, self.NOTE),
                         ["", "Zmienione rekordy: 2 z 2"])
        for key in ("U8", "U2"):
            self.assertEqual(self.notes(admin, key), before[key] + ["^aSkontrolowano"], key)
        self.assertEqual(self.notes(admin, "U3"), before["U3"])
        # a condition picks among them; the others are not saved again
        program = 'begin\rif 245 contains "dbi" then set 590 "^aDBI"\rend'
        self.assertEqual(self.run_over_collection(admin, number, program),
                         ["", "Zmienione rekordy: 1 z 2"])
        # the changes are in the indexes: titles changed by a program are found
        program = 'begin\rreplace 245a "Programming Perl" "Programowanie w Perlu"\rend'
        self.assertEqual(self.run_over_collection(admin, number, program),
                         ["", "Zmienione rekordy: 1 z 2"])
        found = admin.request(COLLECTION, "tytul=programowanie").lines()
        self.assertEqual(found[1], "1")

    def test_over_a_list_missing_keys_are_passed_over(self):
        admin = self.client("admin")
        before = self.notes(admin, "U5")
        self.assertEqual(admin.record_op("L", "U8|U999||U3|U8|", self.NOTE),
                         ["", "Zmienione rekordy: 2 z 2"])
        self.assertEqual(self.notes(admin, "U8")[-1], "^aSkontrolowano")
        self.assertEqual(self.notes(admin, "U3")[-1], "^aSkontrolowano")
        self.assertEqual(self.notes(admin, "U5"), before)

    def test_refusals_change_nothing(self):
        admin = self.client("admin")
        number = self.collection(admin, "U8|U2|")
        before = {k: admin.record_op("O", k)[1] for k in ("U8", "U2")}
        for k in before:
            admin.record_op("X", k)
        bad = 'begin\radd 500 "^aNajpierw"\rdelete 500 teraz\rend'
        untitled = 'begin\radd 500 "^aNajpierw"\rif 245 contains "dbi" then delete 245\rend'
        cataloguer, anonymous = self.client("katalog"), self.client()
        cases = (
            (admin, bad, "Błąd w wierszu 3: nadmiarowy tekst \"teraz\""),
            (admin, untitled,
             "U2: Brak tytułu (pole 245, podpole a); program nie został wykonany"),
            (cataloguer, self.NOTE, "Brak uprawnień administratora"),
            (anonymous, self.NOTE, "Najpierw należy się zalogować"),
        )
        for client, program, message in cases:
            with self.subTest(message=message):
                self.assertEqual(self.run_over_collection(client, number, program), [message])
                self.assertEqual(client.record_op("L", "U8|U2|", program), [message])
        self.assertEqual(self.run_over_collection(admin, 999, self.NOTE), ["Nie ma kolekcji 999"])
        for listed in ("", "U999|", "|"):
            with self.subTest(listed=listed):
                self.assertEqual(admin.record_op("L", listed, self.NOTE),
                                 ["Brak rekordów do zmiany"])
        for key, text in before.items():
            self.assertEqual(admin.record_op("O", key), ["", text])
            admin.record_op("X", key)

    def test_a_record_locked_by_another_connection_stops_the_run(self):
        admin, cataloguer = self.client("admin"), self.client("katalog")
        before = self.notes(admin, "U2")
        self.assertEqual(cataloguer.record_op("O", "U8")[0], "")
        self.assertEqual(admin.record_op("L", "U2|U8|", self.NOTE),
                         ["U8: Rekord jest zablokowany przez użytkownika katalog; "
                          "program nie został wykonany"])
        self.assertEqual(self.notes(admin, "U2"), before)
        cataloguer.record_op("X", "U8")
        self.assertEqual(admin.record_op("L", "U2|U8|", self.NOTE),
                         ["", "Zmienione rekordy: 2 z 2"])
        # a record the administrator holds himself is his to change
        self.assertEqual(admin.record_op("O", "U8")[0], "")
        self.assertEqual(admin.record_op("L", "U8|", self.NOTE), ["", "Zmienione rekordy: 1 z 1"])


if __name__ == "__main__":
    unittest.main()
