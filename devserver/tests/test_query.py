"""The query language over the demo catalogue."""

import unittest

from vesk import query

from .support import catalogue_config


class QueryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cat = catalogue_config().catalogue
        # two collections to refer to by number
        cls.perl = cls.cat.add_collection(query.run("perl", cls.cat), 0, "perl")
        cls.wall = cls.cat.add_collection(query.run("autor=wall", cls.cat), 0, "wall")

    def keys(self, text: str) -> list[str]:
        return [self.cat.records[n].key for n in query.run(text, self.cat)]

    PERL = ["U2", "U3", "U4", "U5", "U6", "U7", "U8", "U9", "U10"]

    def test_queries(self):
        cases = (
            # bare words: words of titles ("ActivePerl" is not the word perl)
            ("perl", self.PERL),
            ("Perl PROGRAMMING", ["U2", "U5", "U8"]),   # all words, in any order
            ("autor=wall", ["U8"]),
            ("Autor=Wall", ["U8"]),
            ('tytuł="perl for"', ["U7"]),
            ("tytul=perl AND NOT autor=wall", ["U2", "U3", "U4", "U5", "U6", "U7", "U9", "U10"]),
            ("tytul=perl / autor=wall", ["U2", "U3", "U4", "U5", "U6", "U7", "U9", "U10"]),
            ("autor=wall OR tytul=dbi", ["U2", "U8"]),
            ("autor=wall + tytul=dbi * rodzaj=U", ["U2", "U8"]),
            ("(autor=wall + tytul=dbi) * numer=U2", ["U2"]),
            # the client's criteria: name, match code, text
            ('"Autor" POCZĄTEK "wall"', ["U8"]),
            ('"Autor" "wall"', ["U8"]),
            ('"autor" POCZATEK "WALL"', ["U8"]),
            ('"Autor" RÓWNY "Wall, Larry"', ["U8"]),
            ('"Autor" RÓWNY "Wall"', []),
            ('"Autor" POCZĄTEK "wall"  LUB  "Tytuł" SŁOWO "dbi"', ["U2", "U8"]),
            ('"Autor" (POCZĄTEK "wall" LUB SŁOWO "descartes") I RÓWNY "Wall, Larry"', ["U8"]),
            ('"Autor" POCZĄTEK "wall" * "Tytuł" SŁOWO "programming"', ["U8"]),
            ('"Tytuł" DOWOLNY  OPRÓCZ  POCZĄTEK "p" * rodzaj=U * tytul=perl', ["U5", "U10"]),
            ('"Tytuł" WZORZEC "*perl*" * "Numer" LICZBA "1-3"', ["U1", "U2", "U3"]),
            ('"Tytuł" "C.1|perl for|C.2|POCZĄTEK|"', ["U7"]),
            ('"Rok wydania" LICZBA "1743"', ["U48"]),
            ('"Numer" RÓWNY "fol05731351"', ["U1"]),
            ('"Egzemplarz" "20000003"', ["U3"]),
            ('"Hasło wzorcowe" SŁOWO "kite"', ["C99"]),
            ('"Hasło wzorcowe" * rodzaj=A * "Hasło wzorcowe" POCZĄTEK "armin"', ["A13"]),
            ('REKORD "U8|A13|X5|U999|"', ["U8", "A13"]),
            ('SORTUJ "Tytuł" REKORD "U8|U2|U4|"', ["U4", "U8", "U2"]),
            ('SORTUJ "" REKORD "U8|U2|"', ["U2", "U8"]),
            ("SORTUJ \"Rok wydania\" rodzaj=S", ["S88", "S87", "S93"]),
            (f"({self.perl.number}) / {self.wall.number}",
             ["U2", "U3", "U4", "U5", "U6", "U7", "U9", "U10"]),
            ("DOWOLNY OPRÓCZ rodzaj=U OPRÓCZ rodzaj=N OPRÓCZ rodzaj=A OPRÓCZ rodzaj=C",
             ["S87", "S88", "S93"]),
            ("NOT rodzaj=U / rodzaj=N / rodzaj=A / rodzaj=C", ["S87", "S88", "S93"]),
            ("kot", []),
        )
        for text, expected in cases:
            with self.subTest(query=text):
                self.assertEqual(self.keys(text), expected)

    def test_errors(self):
        cases = (
            ("", "Puste zapytanie"),
            ('"perl', "Błąd w zapytaniu: brak zamykającego cudzysłowu"),
            ("(autor=wall", "Błąd w zapytaniu: brak nawiasu zamykającego"),
            ("autor=wall AND", "Błąd w zapytaniu: nieoczekiwany koniec zapytania"),
            ("autor=wall )", 'Błąd w zapytaniu: nieoczekiwane ")"'),
            ('"Nieznane" "x"', 'Nieznane kryterium "Nieznane"'),
            ("nazwisko=x", "Nieznany indeks: nazwisko"),
            ("999", "Nie ma kolekcji 999"),
            ('SORTUJ "Wzrost" perl', 'Nieznany porządek sortowania "Wzrost"'),
            ('"Rok wydania" LICZBA "dawno"',
             'Błąd w zapytaniu: "dawno" nie jest liczbą ani zakresem od-do'),
        )
        for text, message in cases:
            with self.subTest(query=text):
                with self.assertRaises(query.QueryError) as caught:
                    query.run(text, self.cat)
                self.assertEqual(str(caught.exception), message)


if __name__ == "__main__":
    unittest.main()
