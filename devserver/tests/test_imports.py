"""Records imported from MARC 21 files: each comes as a new record of a kind (200 N),
filled with the file's fields and saved (200 U with the kind).  Duplicates of records
of the catalogue (by 001 or ISBN) are refused with a field-tied error naming the other
record after ESC "D"; the control number "* nowy rekord *" asks for a new one; invalid
and nearly empty records get their errors; holdings (949) come back as they went in and
feed the copies index."""

import unittest

from vesk.catalogue.duplicates import control_number, normal_isbn
from vesk.catalogue.records import Record

from .support import CatalogueTestCase, catalogue_config

ESC = "\x1b"
HAS_ERRORS = "Rekord zawiera błędy"
TITLE_ERROR = "Brak tytułu (pole 245, podpole a)\r245Z.1.1.1.1"
BOOK_LEADER = "01142cam  2200301 a 4500"
PERSON_LEADER = "00000nz  a2200000n  4500"
# U8 of the demo catalogue: 001 "fol05865967 ", ISBN 0596000278
U8_NUMBER = "fol05865967"
U8_ISBN = "0596000278"
GET, FIRST = 50, 55


def imported(*fields: tuple[str, str], leader: str = BOOK_LEADER) -> str:
    """The changes text of an imported record: the leader, then the fields."""
    return "\r".join(["L.1=" + leader] + [f"{name}={value}" for name, value in fields]) + "\r"


def duplicate_of(shown: str, key: str, name: str) -> str:
    return f"Rekord jest duplikatem rekordu {shown}{ESC}D{key}\r{name}"


def title(text: str) -> tuple[str, str]:
    return ("245Z.1.1.1.1", "^a" + text)


class NormalisingTest(unittest.TestCase):
    def test_isbns_and_control_numbers(self):
        for text, expected in (("0596000278", "0596000278"),
                               ("0-596-00027-8 (pbk.)", "0596000278"),
                               ("83-01-12345-x (oprawa)", "830112345X"),
                               ("978-83-01-12345-6", "9788301123456"),
                               ("  013020868X  ", "013020868X"),
                               ("(oprawa)", ""), ("", ""), ("   ", "")):
            with self.subTest(text=text):
                self.assertEqual(normal_isbn(text), expected)
        r = Record(0, "U", [("001Z.1.1.1.1", "  abc 1 ")])
        self.assertEqual(control_number(r), "abc 1")
        r.set("001Z.1.1.1.1", " * nowy rekord * ")
        self.assertEqual(control_number(r), "")


class DuplicatesTest(CatalogueTestCase):
    def save(self, kind_or_key: str, *fields, leader: str = BOOK_LEADER,
             letter: str = "U") -> list[str]:
        return self.c.record_op(letter, kind_or_key, imported(*fields, leader=leader))

    def setUp(self):
        super().setUp()
        self.c = self.client("katalog")

    def test_duplicate_by_control_number(self):
        for letter in "TU":            # verify and save alike
            with self.subTest(letter=letter):
                self.assertEqual(
                    self.save("U", ("001Z.1.1.1.1", " " + U8_NUMBER), title("Perl"),
                              letter=letter),
                    [HAS_ERRORS, duplicate_of("U8", "U8", "001Z.1.1.1.1")])
        # nothing was stored: the next new record is still 118
        self.assertEqual(self.save("U", title("Inna")), ["", "U118"])

    def test_duplicate_by_isbn(self):
        cases = (
            # hyphens and a qualifier, the subfield a of the first 020
            ((("020Z.1.1.1.1", "^a0-596-00027-8 (pbk.) ^c$39.95"),), "U8", "020Z.1.1.1.1"),
            # the second 020 matches; "x" is the check digit X
            ((("020Z.1.1.1.1", "^a9999999999"), ("020Z.1.1.2.1", "^a0-13-020868-x")),
             "U9", "020Z.1.1.2.1"),
        )
        for fields, other, name in cases:
            with self.subTest(other=other):
                self.assertEqual(self.save("U", *fields, title("Kopia")),
                                 [HAS_ERRORS, duplicate_of(other, other, name)])
        # the control number is looked at before the ISBN, whichever record has it
        self.assertEqual(self.save("U", ("001Z.1.1.1.1", "fol05872355"),
                                   ("020Z.1.1.1.1", "^a" + U8_ISBN), title("Oba")),
                         [HAS_ERRORS, duplicate_of("U9", "U9", "001Z.1.1.1.1")])
        # a 020 without ISBN in subfield a, or only a cancelled one in z, matches nothing
        self.assertEqual(self.save("U", ("020Z.1.1.1.1", "^a(oprawa)"),
                                   ("020Z.1.1.2.1", "^z" + U8_ISBN), title("Bez ISBN")),
                         ["", "U118"])

    def test_families(self):
        # a kind of the same family: a score or recording with a book's ISBN
        self.assertEqual(self.save("N", ("020Z.1.1.1.1", "^a" + U8_ISBN), title("Nuty"),
                                   leader="00000ncm a2200000 a 4500"),
                         [HAS_ERRORS, duplicate_of("U8", "U8", "020Z.1.1.1.1")])
        # authorities with authorities: a subject heading with a name heading's number
        name_number = self.c.record_op("O", "A13")[1].split("*001Z.1.1.1.1=")[1].split("\r")[0]
        self.assertEqual(self.c.record_op("X", "A13"), [""])
        self.assertEqual(self.save("C", ("001Z.1.1.1.1", name_number),
                                   ("150Z.1.1.1.1", "^aKoty"), leader=PERSON_LEADER),
                         [HAS_ERRORS, duplicate_of("A13", "A13", "001Z.1.1.1.1")])
        # but not across the families
        self.assertEqual(self.save("A", ("001Z.1.1.1.1", U8_NUMBER),
                                   ("100Z.1.1.1.1", "^aKowalski, Jan"), leader=PERSON_LEADER),
                         ["", "A118"])
        self.assertEqual(self.save("U", ("001Z.1.1.1.1", name_number), title("Książka")),
                         ["", "U119"])

    def test_imported_control_number_is_kept_and_found_again(self):
        first = self.save("U", ("001Z.1.1.1.1", "imp-0001"), ("020Z.1.1.1.1", "^a8301123456"),
                          title("Z importu"))
        self.assertEqual(first, ["", "U118"])
        text = self.c.record_op("O", "U118")[1]
        self.assertIn("\r*001Z.1.1.1.1=imp-0001\r", text)
        self.assertEqual(self.c.record_op("X", "U118"), [""])
        # the same file imported again
        self.assertEqual(self.save("U", ("001Z.1.1.1.1", "imp-0001"), title("Z importu")),
                         [HAS_ERRORS, duplicate_of("U118", "U118", "001Z.1.1.1.1")])
        self.assertEqual(self.save("U", ("020Z.1.1.1.1", "^a83-01-12345-6"), title("Z importu")),
                         [HAS_ERRORS, duplicate_of("U118", "U118", "020Z.1.1.1.1")])

    def test_new_control_number_asked_for(self):
        for expected in ("U118", "U119"):
            with self.subTest(expected=expected):
                self.assertEqual(self.save("U", ("001Z.1.1.1.1", "* nowy rekord *"),
                                           title("Nowy " + expected)), ["", expected])
                text = self.c.record_op("O", expected)[1]
                self.assertIn(f"\r*001Z.1.1.1.1={expected}\r", text)
                self.assertNotIn("nowy rekord", text)
        # so does a blank one
        self.assertEqual(self.save("U", ("001Z.1.1.1.1", "   "), title("Pusty 001")),
                         ["", "U120"])
        self.assertIn("\r*001Z.1.1.1.1=U120\r", self.c.record_op("O", "U120")[1])
        # ... yet an ISBN still finds its duplicate
        self.assertEqual(self.save("U", ("001Z.1.1.1.1", "* nowy rekord *"),
                                   ("020Z.1.1.1.1", "^a" + U8_ISBN), title("Perl")),
                         [HAS_ERRORS, duplicate_of("U8", "U8", "020Z.1.1.1.1")])
        # an existing record keeps its own control number, whatever it is sent
        self.assertEqual(self.c.record_op("U", "U8", "*001Z.1.1.1.1=* nowy rekord *\r"),
                         ["", "U8"])
        self.assertIn(f"\r*001Z.1.1.1.1={U8_NUMBER} \r", self.c.record_op("O", "U8")[1])

    def test_existing_records_are_not_their_own_duplicates(self):
        text = self.c.record_op("O", "U8")[1]
        # saved over with its own fields, as an import that replaces it sends them
        self.assertEqual(self.c.record_op("U", "U8", text), ["", "U8"])
        self.assertEqual(self.c.record_op("T", "U8", text), [""])
        self.assertEqual(self.c.record_op("U", "U8", imported(
            ("001Z.1.1.1.1", U8_NUMBER), ("020Z.1.1.1.1", "^a" + U8_ISBN),
            title("Programming Perl")))[:2], ["", "U8"])
        # records saved again are not compared with the others
        self.assertEqual(self.c.record_op("U", "U7", "020Z.1.1.1.1=^a" + U8_ISBN + "\r"),
                         ["", "U7"])

    def test_deleted_records_make_no_duplicates(self):
        self.assertEqual(self.c.record_op("D", "U8"), [""])
        self.assertEqual(self.save("U", ("001Z.1.1.1.1", U8_NUMBER),
                                   ("020Z.1.1.1.1", "^a" + U8_ISBN), title("Perl")),
                         ["", "U118"])

    def test_duplicate_and_other_errors(self):
        self.assertEqual(self.save("U", ("001Z.1.1.1.1", U8_NUMBER), ("245Z.1.1.1.1", "^bbez")),
                         [HAS_ERRORS, duplicate_of("U8", "U8", "001Z.1.1.1.1") + "\r"
                          + TITLE_ERROR])

    def test_nearly_empty_records(self):
        cases = (
            ("U", "L.1=" + BOOK_LEADER + "\r", [HAS_ERRORS, TITLE_ERROR]),
            ("U", "L.1=" + BOOK_LEADER, [HAS_ERRORS, TITLE_ERROR]),
            ("U", "L.1=" + BOOK_LEADER + "\r008Z.1.1.1.1=\r040Z.1.1.1.1=\r",
             [HAS_ERRORS, "Rekord jest pusty\r*"]),
            ("U", "L.1=\r", [HAS_ERRORS, "Niepoprawny lider: wymagane 24 znaki\rL.1\r"
                             + TITLE_ERROR]),
            ("U", "L.1=abc\r001Z.1.1.1.1=* nowy rekord *\r020Z.1.1.1.1=^a\r"
                  "020Z.1.1.2.1=bez podpól\r020Z.1.1.3.1=^\r",
             [HAS_ERRORS, "Niepoprawny lider: wymagane 24 znaki\rL.1\r" + TITLE_ERROR]),
            ("U", "L.1=" + BOOK_LEADER + "\r001Z.1.1.1.1=\r001Z.1.1.1.1=   \r",
             [HAS_ERRORS, TITLE_ERROR]),
            ("U", "L.1=" + BOOK_LEADER + "\rxyz=1\r=2\rbez znaku równości\r",
             [HAS_ERRORS, "Niepoprawna nazwa pola: xyz\rxyz\r" + TITLE_ERROR]),
            ("A", "L.1=" + PERSON_LEADER + "\r", [HAS_ERRORS, "Brak hasła (pole 1XX)\r1*"]),
            ("S", "L.1=" + BOOK_LEADER + "\r001Z.1.1.1.1=" + U8_NUMBER + "\r",
             [HAS_ERRORS, duplicate_of("U8", "U8", "001Z.1.1.1.1") + "\r" + TITLE_ERROR]),
        )
        for letter in "TU":
            for kind, changes, expected in cases:
                with self.subTest(letter=letter, kind=kind, changes=changes):
                    self.assertEqual(self.c.record_op(letter, kind, changes), expected)
        # the server goes on: nothing was stored
        self.assertEqual(self.save("U", title("Po wszystkim")), ["", "U118"])


class HoldingsTest(CatalogueTestCase):
    COPIES = (
        ("949Z.1.1.1.1", "^aWypożyczalnia ^hII 12345 ^p30000001"),
        ("949Z.1.1.2.1", "^aCzytelnia ^hII 12345 a ^p30000002 ^sdostępny"),
        ("949Z.1.1.3.1", "^aMagazyn ^hM 77 ^p30000003 ^swypożyczony"),
        ("949A.1.1.3.1", "1"),
    )

    def test_copies_kept_and_indexed(self):
        c = self.client("katalog")
        changes = imported(("001Z.1.1.1.1", "imp-949"), title("Egzemplarze"), *self.COPIES)
        self.assertEqual(c.record_op("U", "U", changes), ["", "U118"])
        text = c.record_op("O", "U118")[1]
        lines = text.split("\r")
        for name, value in self.COPIES:
            with self.subTest(name=name):
                self.assertIn(f"{name}={value}", lines)
        copies = [line for line in lines if line.startswith("949")]
        self.assertEqual(copies, ["949Z.1.1.1.1=^aWypożyczalnia ^hII 12345 ^p30000001",
                                  "949Z.1.1.2.1=^aCzytelnia ^hII 12345 a ^p30000002 ^sdostępny",
                                  "949A.1.1.3.1=1",
                                  "949Z.1.1.3.1=^aMagazyn ^hM 77 ^p30000003 ^swypożyczony"])
        # the copies index (code 6, mode 3) and the call numbers (mode 4)
        for copy_id, call, location, status in (
                ("30000001", "II 12345", "Wypożyczalnia", "dostępny"),
                ("30000002", "II 12345 a", "Czytelnia", "dostępny"),
                ("30000003", "M 77", "Magazyn", "wypożyczony")):
            with self.subTest(copy_id=copy_id):
                entry = c.entry(FIRST, 6, 3, copy_id)
                self.assertEqual(entry[:8], [f"EGZ:{copy_id}|U118", "U118", copy_id, call,
                                             location, status, "U", "Egzemplarze"])
                self.assertIn(f"{ESC}L&op=W&sn={copy_id}||Zamów lub zarezerwuj", entry[13])
                self.assertEqual(c.entry(GET, 6, 3, f"EGZ:{copy_id}|U118")[0],
                                 f"EGZ:{copy_id}|U118")
                # a barcode of the copy finds it too
                self.assertEqual(c.request(b"\x8c", ("b", 8), "00" + copy_id).lines(),
                                 ["", "U118", "Egzemplarze", copy_id])
        self.assertEqual(c.entry(FIRST, 6, 4, "", "M 77")[:3], ["SYG:m 77|U118", "U118",
                                                                "30000003"])
        # an existing record's holdings replaced, the demo copy of U8 among them
        self.assertEqual(c.record_op("U", "U8", "949Z.1.1.2.1=^aCzytelnia ^hX 1 ^p30000008\r"),
                         ["", "U8"])
        text = c.record_op("O", "U8")[1]
        self.assertIn("\r949Z.1.1.1.1=^aWypożyczalnia ^hQA76.73.P22 W35 2000 ^p20000008\r"
                      "949Z.1.1.2.1=^aCzytelnia ^hX 1 ^p30000008", text)
        self.assertEqual(c.entry(FIRST, 6, 3, "20000008")[:2], ["EGZ:20000008|U8", "U8"])
        self.assertEqual(c.entry(FIRST, 6, 3, "30000008")[:2], ["EGZ:30000008|U8", "U8"])


class SecondGenerationDuplicatesTest(CatalogueTestCase):
    """The other record is named by its key in the database type's form after ESC "D",
    and as users see its number in the text."""

    def make_config(self):
        return catalogue_config(db_type="VESK2")

    def test_key_forms(self):
        c = self.client("katalog")
        self.assertEqual(c.record_op("U", "U", imported(("001Z.1.1.1.1", U8_NUMBER),
                                                        title("Perl"))),
                         [HAS_ERRORS, duplicate_of("U8", "U    8", "001Z.1.1.1.1")])


class FirstGenerationDuplicatesTest(CatalogueTestCase):
    def make_config(self):
        return catalogue_config(db_type="VESK1")

    def test_key_forms(self):
        c = self.client("katalog")
        changes = imported(("020Z.1.1.1.1", "^a" + U8_ISBN), title("Perl"))
        self.assertEqual(c.record_op("U", "", changes),
                         [HAS_ERRORS, duplicate_of("8", "8", "020Z.1.1.1.1")])
        self.assertEqual(c.record_op("U", "", imported(title("Nowa"))), ["", "118"])


if __name__ == "__main__":
    unittest.main()
