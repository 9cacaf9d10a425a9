"""The catalogue without the wire: loading the demo MARC XML files, the record model,
validation and persistence."""

import collections
import tempfile
import unittest
from pathlib import Path

from vesk import params
from vesk.catalogue import Catalogue
from vesk.catalogue.records import Record, parse_changes, validate
from vesk.config import ServerConfig

from .support import catalogue_config

DEMO = Path(__file__).resolve().parents[1] / "data"

FIRST_RECORD = "\r".join([
    "L.1=00755cam a22002414a 4500",
    "*001Z.1.1.1.1=fol05731351 ",
    "003Z.1.1.1.1=IMchF",
    "*005Z.1.1.1.1=20000613133448.0",
    "008Z.1.1.1.1=000107s2000    nyua          001 0 eng  ",
    "010Z.1.1.1.1=^a   00020737 ",
    "020Z.1.1.1.1=^a0471383147 (paper/cd-rom : alk. paper)",
    "040Z.1.1.1.1=^aDLC ^cDLC ^dDLC",
    "042Z.1.1.1.1=^apcc",
    "050A.1.1.1.1=0",
    "050B.1.1.1.1=0",
    "050Z.1.1.1.1=^aQA76.73.P22 ^bM33 2000",
    "082A.1.1.1.1=0",
    "082B.1.1.1.1=0",
    "082Z.1.1.1.1=^a005.13/3 ^221",
    "100A.1.1.1.1=1",
    "100Z.1.1.1.1=^aMartinsson, Tobias, ^d1976-",
    "245A.1.1.1.1=1",
    "245B.1.1.1.1=0",
    "245Z.1.1.1.1=^aActivePerl with ASP and ADO / ^cTobias Martinsson.",
    "260Z.1.1.1.1=^aNew York : ^bJohn Wiley & Sons, ^c2000.",
    "300Z.1.1.1.1=^axxi, 289 p. : ^bill. ; ^c23 cm. + ^e1 computer  laser disc (4 3/4 in.)",
    '500Z.1.1.1.1=^a"Wiley Computer Publishing."',
    "630A.1.1.1.1=0",
    "630B.1.1.1.1=0",
    "630Z.1.1.1.1=^aActive server pages.",
    "630A.1.1.2.1=0",
    "630B.1.1.2.1=0",
    "630Z.1.1.2.1=^aActiveX.",
    "650B.1.1.1.1=0",
    "650Z.1.1.1.1=^aPerl (Computer program language)",
    "949Z.1.1.1.1=^aWypożyczalnia ^hQA76.73.P22 M33 2000 ^p20000001",
])


class LoadingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cat = catalogue_config().catalogue

    def test_counts_by_kind(self):
        kinds = collections.Counter(r.kind for r in self.cat.live())
        # camel 10 + sample-marc 21 books (U), sample-marc 3 serials (S),
        # opera 26 books + 17 recordings (N), 20 name and 20 subject authorities
        self.assertEqual(kinds, {"U": 65, "N": 17, "S": 3, "A": 20, "C": 20})
        # the MARC files' records, then the demo structure's (``links``)
        self.assertEqual(sorted(self.cat.records), list(range(1, 118)) + list(range(901, 909)))

    def test_numbering_follows_the_files(self):
        firsts = {k: min(r.number for r in self.cat.live() if r.kind == k) for k in "UNSAC"}
        # camel.xml 1-10, name-authorities 11-30, opera 31-73, sample-marc 74-97,
        # subject-authorities 98-117
        self.assertEqual(firsts, {"U": 1, "A": 11, "N": 34, "S": 87, "C": 98})

    def test_transfer_text_of_the_first_record(self):
        self.assertEqual(self.cat.record("U1").transfer_text(), FIRST_RECORD)

    def test_repeated_fields_and_diacritics(self):
        r = self.cat.record("A13")   # a name authority with characters outside cp1250
        self.assertEqual(r.get("100Z.1.1.1.1"), "^aĀrmīn, Muħsin")
        self.assertEqual(r.get("400A.1.1.1.1"), "1")
        self.assertEqual(r.get("400B.1.1.1.1"), "")   # a blank indicator has no variable
        u1 = self.cat.record("U1")
        self.assertEqual([u1.get(f"630Z.1.1.{n}.1") for n in (1, 2, 3)],
                         ["^aActive server pages.", "^aActiveX.", ""])

    def test_key_forms(self):
        for key, number in (("U1", 1), ("u1", 1), ("1", 1), ("        12", 12), ("A12", 12)):
            with self.subTest(key=key):
                self.assertEqual(self.cat.record(key).number, number)
        for key in ("A1", "U12", "X", "", "U999"):
            with self.subTest(key=key):
                self.assertIsNone(self.cat.record(key))


class ValidationTest(unittest.TestCase):
    CASES = (
        # (kind, transfer text, expected (message, field spec) pairs)
        ("U", "L.1=00000nam a2200000 i 4500\r245Z.1.1.1.1=^aTytuł", []),
        ("U", "L.1=00000nam a2200000 i 4500\r245Z.1.1.1.1=^bbez a",
         [("Brak tytułu (pole 245, podpole a)", "245Z.1.1.1.1")]),
        ("U", "L.1=krótki\r245Z.1.1.1.1=^aT\r245A.1.1.1.1=12\rXYZ=1",
         [("Niepoprawny lider: wymagane 24 znaki", "L.1"),
          ("Wskaźnik musi być jednym znakiem", "245A.1.1.1.1"),
          ("Niepoprawna nazwa pola: XYZ", "XYZ")]),
        ("A", "L.1=00000nz  a2200000n  4500\r670Z.1.1.1.1=^aźródło",
         [("Brak hasła (pole 1XX)", "1*")]),
        ("C", "L.1=00000nz  a2200000n  4500\r150Z.1.1.1.1=^aKoty", []),
        ("U", "L.1=00000nam a2200000 i 4500", [("Rekord jest pusty", "*")]),
    )

    def test_cases(self):
        for kind, text, expected in self.CASES:
            with self.subTest(text=text):
                r = Record(1, kind, parse_changes(text))
                self.assertEqual(sorted(validate(r)), sorted(expected))


def elements(text: str) -> list[tuple[str, str]]:
    """The top-level elements "{" name "=" value "}" of a structure text."""
    out, i = [], 0
    while i < len(text):
        assert text[i] == "{", text[i:i + 20]
        depth, j = 0, i
        while True:
            depth += {"{": 1, "}": -1}.get(text[j], 0)
            j += 1
            if depth == 0:
                break
        name, _, value = text[i + 1:j - 1].partition("=")
        out.append((name, value))
        i = j
    return out


class DescriptionTest(unittest.TestCase):
    def test_parameter_string(self):
        text = ServerConfig(catalogue_params=True, extra_params=[("raporty", "h:1")]
                            ).parameter_string()
        self.assertTrue(text.startswith("VESK3&wersja=2024.01.15&edycja=1&message="
                                        "&rekordy=UNSAC&formularze=U|Książka|N|"))
        self.assertEqual(params.get(text, "raporty"), "h:1")
        self.assertEqual(params.get(text, "CFG_EGZ_ID"), "99999999")
        structure = text[text.index("&struktura=") + len("&struktura="):]
        top = elements(structure)
        tabs = [dict(elements(v)) for n, v in top if n == "x"]
        self.assertEqual([(t["nam"], t["tab"], t["ind"], t["pre"]) for t in tabs[:3]],
                         [("Numer rekordu", "1", "1", ""), ("Autor", "2", "2", ""),
                          ("Tytuł", "3", "2", "")])
        self.assertEqual(len(tabs), 10)
        names = [n for n, _ in top]
        self.assertEqual(names[-2:], ["w", "w"])
        self.assertEqual(names.count("q"), 12)
        authority = elements(top[-1][1])
        self.assertEqual(authority[:2], [("id", "C"), ("nam", "Kartoteka haseł przedmiotowych")])
        self.assertEqual(dict(elements(authority[2][1])),
                         {"nam": "Hasło przedmiotowe", "tab": "22", "ind": "2", "pre": "C"})


class PersistenceTest(unittest.TestCase):
    def test_saved_changes_survive_reopening(self):
        with tempfile.TemporaryDirectory() as tmp:
            db = str(Path(tmp) / "c.sqlite")
            first = Catalogue(db, DEMO)
            self.assertTrue(first.built)
            result = first.save("U2", [("500Z.1.1.1.1", "^aUwaga"), ("020Z.1.1.1.1", "")], 1)
            self.assertEqual((result.key, result.errors, result.message), ("U2", [], ""))
            new = first.save("C", [("150Z.1.1.1.1", "^aKoty")], 1)
            self.assertEqual(new.key, "C118")
            self.assertEqual(first.delete("U3", 1), "")
            first.close()

            again = Catalogue(db)      # no data folder needed: the database exists
            self.assertFalse(again.built)
            r = again.record("U2")
            self.assertEqual(r.get("500Z.1.1.1.1"), "^aUwaga")
            self.assertEqual(r.get("020Z.1.1.1.1"), "")
            self.assertEqual(again.record("C118").get("001Z.1.1.1.1"), "C118")
            self.assertIsNone(again.record("U3"))
            self.assertEqual(again.save("U", [("245Z.1.1.1.1", "^aNowa")], 1).key, "U119")
            again.close()

            rebuilt = Catalogue(db, DEMO, reset=True)
            self.assertTrue(rebuilt.built)
            self.assertEqual(rebuilt.count(), 125)     # and the demo structure's 8
            rebuilt.close()


if __name__ == "__main__":
    unittest.main()


class RealHeadingTagTest(unittest.TestCase):
    """A record read from ISO 2709 keeps its heading under 100 and the heading's own tag in
    "100R.1.1.1.1"; the saved record has the heading under that tag."""

    def test_the_heading_moves_to_its_own_tag(self):
        with tempfile.TemporaryDirectory() as tmp:
            cat = Catalogue(str(Path(tmp) / "c.sqlite"), DEMO)
            saved = cat.save("U", [("100R.1.1.1.1", "110"), ("100A.1.1.1.1", "2"),
                                   ("100Z.1.1.1.1", "^aKomitet Redakcyjny"), ("245Z.1.1.1.1", "^aSprawozdanie")], 1)
            self.assertEqual((saved.errors, saved.message), ([], ""))
            r = cat.record(saved.key)
            self.assertEqual(r.get("110Z.1.1.1.1"), "^aKomitet Redakcyjny")
            self.assertEqual(r.get("110A.1.1.1.1"), "2")
            self.assertEqual(r.get("100Z.1.1.1.1"), "")
            self.assertEqual(r.get("100R.1.1.1.1"), "")
            # A heading of 100 itself just loses the marker.
            same = cat.save("U", [("100R.1.1.1.1", "100"), ("100Z.1.1.1.1", "^aNowak, Jan"),
                                  ("245Z.1.1.1.1", "^aPamiętnik")], 1)
            self.assertEqual(cat.record(same.key).get("100Z.1.1.1.1"), "^aNowak, Jan")
            # A marker that is no heading tag is named as a wrong variable.
            wrong = cat.check("U", [("100R.1.1.1.1", "245"), ("245Z.1.1.1.1", "^aX")], 1)
            self.assertIn(("Niepoprawna nazwa pola: 100R.1.1.1.1", "100R.1.1.1.1"), wrong.errors)
            cat.close()
