"""Record operations (200) over the wire: new, open with its lock, leave, verify, save,
delete, help, persistence across a restart and the drop-mid-save fault."""

import tempfile
import unittest
from pathlib import Path

from vesk.catalogue import Catalogue
from vesk.config import ServerConfig
from vesk.faults import Faults
from vesk.server import start_in_background

from .support import TIMEOUT, CatalogueTestCase, Client, catalogue_config

TITLE_ERROR = "Brak tytułu (pole 245, podpole a)\r245Z.1.1.1.1"


class RecordOperationsTest(CatalogueTestCase):
    def test_new_record_of_each_kind(self):
        c = self.client("katalog")
        for kind, leader in (("U", "00000nam a2200000 i 4500"), ("N", "00000njm a2200000 i 4500"),
                             ("A", "00000nz  a2200000n  4500")):
            with self.subTest(kind=kind):
                message, text = c.record_op("N", kind)
                self.assertEqual(message, "")
                lines = text.split("\r")
                self.assertEqual(lines[0], "L.1=" + leader)
                self.assertTrue(lines[1].startswith("008Z.1.1.1.1="))
                self.assertEqual(len(lines[1]), len("008Z.1.1.1.1=") + 40)
        self.assertEqual(c.record_op("N", "Q"), ["Nieznany rodzaj rekordu: Q"])

    def test_open_lock_leave_and_save(self):
        first, second = self.client("katalog"), self.client("admin")
        message, text = first.record_op("O", "U8")
        self.assertEqual(message, "")
        self.assertIn("\r245Z.1.1.1.1=^aProgramming Perl / ", text)
        self.assertIn("\r*001Z.1.1.1.1=", text)
        refused = ["Rekord jest zablokowany przez użytkownika katalog"]
        self.assertEqual(second.record_op("O", "U8"), refused)
        self.assertEqual(second.record_op("U", "U8", "500Z.1.1.1.1=^ax\r"), refused)
        self.assertEqual(second.record_op("D", "U8"), refused)
        # verify and save: errors as message / field spec pairs
        cases = (
            ("T", "245Z.1.1.1.1=\r", ["Rekord zawiera błędy", TITLE_ERROR]),
            ("U", "245Z.1.1.1.1=^bbez tytułu\r245A.1.1.1.1=xx\r",
             ["Rekord zawiera błędy",
              "Wskaźnik musi być jednym znakiem\r245A.1.1.1.1\r" + TITLE_ERROR]),
            ("T", "500Z.1.1.9.1=^aUwaga\r", [""]),
            ("U", "500Z.1.1.9.1=^aUwaga\r020Z.1.1.1.1=\r*001Z.1.1.1.1=zmiana\r", ["", "U8"]),
        )
        for letter, changes, expected in cases:
            with self.subTest(letter=letter, changes=changes):
                self.assertEqual(first.record_op(letter, "U8", changes), expected)
        text = first.record_op("O", "U8")[1]
        self.assertIn("\r500Z.1.1.9.1=^aUwaga", text)
        self.assertNotIn("020Z.1.1.1.1", text)
        self.assertNotIn("zmiana", text)                 # read-only: the server's value
        self.assertEqual(first.record_op("X", "U8"), [""])
        self.assertEqual(second.record_op("O", "U8")[0], "")
        # closing a connection releases its locks
        second.send(b"\x00")
        second.read_all_until_eof()
        self.assertEqual(first.record_op("O", "U8")[0], "")

    def test_a_successful_save_ends_the_lock_a_refused_one_keeps_it(self):
        saver, other = self.client("katalog"), self.client("admin")
        locked = ["Rekord jest zablokowany przez użytkownika katalog"]
        self.assertEqual(saver.record_op("O", "U9")[0], "")
        # errors: the cataloguer goes on with the record, which stays locked
        self.assertEqual(saver.record_op("U", "U9", "245Z.1.1.1.1=\r")[0], "Rekord zawiera błędy")
        self.assertEqual(other.record_op("O", "U9"), locked)
        # saved: the record is free at once, the saver still connected
        self.assertEqual(saver.record_op("U", "U9", "500Z.1.1.9.1=^aZapisano\r"), ["", "U9"])
        message, text = other.record_op("O", "U9")
        self.assertEqual(message, "")
        self.assertIn("^aZapisano", text)
        # now the other holds it; the first one's late release takes nothing from it
        self.assertEqual(saver.record_op("X", "U9"), [""])
        self.assertEqual(saver.record_op("O", "U9"), ["Rekord jest zablokowany przez użytkownika admin"])

    def test_technical_variables_are_not_stored(self):
        c = self.client("katalog")
        self.assertEqual(c.record_op("O", "U9")[0], "")
        self.assertEqual(c.record_op("U", "U9", "POLA#6XX=600|1|U|\r500Z.1.1.8.1=^aUwaga\r"), ["", "U9"])
        text = c.record_op("O", "U9")[1]
        self.assertIn("500Z.1.1.8.1=^aUwaga", text)
        self.assertNotIn("POLA#6XX", text)

    def test_rights_and_login(self):
        anonymous, reader, cataloguer = self.client(), self.client("czytelnik"), self.client("katalog")
        cases = (
            (anonymous, ("O", "U1"), ["Najpierw należy się zalogować"]),
            (anonymous, ("T", "U1", ""), ["Najpierw należy się zalogować"]),
            (reader, ("U", "U1", "500Z.1.1.1.1=^ax\r"), ["Brak uprawnień do modyfikowania rekordów"]),
            (reader, ("D", "U1"), ["Brak uprawnień do modyfikowania rekordów"]),
            (reader, ("T", "U1", "500Z.1.1.1.1=^ax\r"), [""]),
            (cataloguer, ("I", "U", "245Z.1.1.1.1", "Tytuł"), ["Brak uprawnień administratora"]),
            (cataloguer, ("O", "U999"), ["Rekord U999 nie istnieje"]),
            (cataloguer, ("D", "A1"), ["Rekord A1 nie istnieje"]),
        )
        for who, args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(who.record_op(*args), expected)

    def test_new_record_save_and_delete(self):
        c = self.client("katalog")
        self.assertEqual(c.record_op("U", "U", "245Z.1.1.1.1=^aNowy\r"), ["", "U118"])
        text = c.record_op("O", "U118")[1]
        self.assertTrue(text.startswith("L.1=00000nam a2200000 i 4500\r*001Z.1.1.1.1=U118\r"))
        self.assertEqual(c.record_op("T", "C", "670Z.1.1.1.1=^aźródło\r"),
                         ["Rekord zawiera błędy", "Brak hasła (pole 1XX)\r1*"])
        self.assertEqual(c.entry(50, 3, 2, "TYT:nowy|U118")[:2], ["TYT:nowy|U118", "U118"])
        self.assertEqual(c.record_op("D", "U118"), [""])
        self.assertEqual(c.record_op("O", "U118"), ["Rekord U118 nie istnieje"])
        self.assertEqual(c.entry(50, 3, 2, "TYT:nowy|U118"), [])        # gone from titles
        # numbers are not used twice
        self.assertEqual(c.record_op("U", "U", "245Z.1.1.1.1=^aNowszy\r"), ["", "U119"])

    def test_help_and_helpers(self):
        admin = self.client("admin")
        self.assertEqual(admin.record_op("H", "U", "245Z.1.1.1.1"),
                         ["", "Tytuł i oznaczenie odpowiedzialności; podpole a jest wymagane"])
        self.assertEqual(admin.record_op("H", "U", "999Z.1.1.1.1"),
                         ["", "Brak pomocy dla pola 999Z.1.1.1.1"])
        self.assertEqual(admin.record_op("I", "U", "245Z.1.1.1.1", "Własna pomoc"), [""])
        self.assertEqual(admin.record_op("H", "U", "245Z.1.1.1.1"), ["", "Własna pomoc"])
        for letter in "FA":       # the forms themselves: test_forms.py
            message, text = admin.record_op(letter, "U")
            self.assertEqual(message, "")
            self.assertTrue(text.startswith(";" if letter == "F" else "{"), text[:20])
        self.assertEqual(admin.record_op("S", "U1", "Tytuł"), [""])


class RestartTest(unittest.TestCase):
    def test_saved_records_survive_a_restart(self):
        with tempfile.TemporaryDirectory() as tmp:
            db = str(Path(tmp) / "c.sqlite")
            config = catalogue_config(db)
            server, thread = start_in_background(config)
            try:
                c = Client(server.port)
                c.hello()
                c.login("katalog", "katalog")
                self.assertEqual(c.record_op("U", "N34", "500Z.1.1.7.1=^aPo restarcie\r"),
                                 ["", "N34"])
                self.assertEqual(c.record_op("U", "S", "245Z.1.1.1.1=^aGazeta\r"), ["", "S118"])
                c.close()
            finally:
                server.stop()
                thread.join(TIMEOUT)
                config.catalogue.close()
            config = ServerConfig(catalogue=Catalogue(db))
            server, thread = start_in_background(config)
            try:
                c = Client(server.port)
                c.hello()
                c.login("czytelnik", "czytelnik")
                self.assertIn("500Z.1.1.7.1=^aPo restarcie", c.record_op("O", "N34")[1])
                self.assertEqual(c.entry(55, 3, 2, "", "gazeta")[:2], ["TYT:gazeta|S118", "S118"])
                c.close()
            finally:
                server.stop()
                thread.join(TIMEOUT)
                config.catalogue.close()


class DropMidSaveTest(CatalogueTestCase):
    def make_config(self):
        config = catalogue_config()
        config.faults = Faults.of("drop-mid-save", commands=(200,))
        return config

    def test_connection_dropped_and_nothing_stored(self):
        c = self.client("katalog")
        self.assertEqual(c.record_op("O", "U8")[0], "")      # other operations answer
        c.request(b"\xc8", ("b", ord("U")), "U8", "500Z.1.1.9.1=^aNie zapisano\r")
        # the whole answer would be count 2, "", "U8": eight bytes; four of them come
        self.assertEqual(c.read_all_until_eof(), b"\x02\x00\x00\x00")
        other = self.client("katalog")
        message, text = other.record_op("O", "U8")
        self.assertEqual(message, "")                           # the lock went with it
        self.assertNotIn("Nie zapisano", text)


class DropAfterSaveTest(CatalogueTestCase):
    def make_config(self):
        config = catalogue_config()
        config.faults = Faults.of("drop-after-save", commands=(200,), times=1)
        return config

    def test_stored_then_dropped_without_an_answer(self):
        c = self.client("katalog")
        before = self.server.config.catalogue.count()
        c.request(b"\xc8", ("b", ord("U")), "U", "245Z.1.1.1.1=^aZapisany po cichu\r")
        self.assertEqual(c.read_all_until_eof(), b"")
        self.assertEqual(self.server.config.catalogue.count(), before + 1)
        again = self.client("katalog")                       # only the first save is dropped
        again.request(b"\xc8", ("b", ord("U")), "U8", "500Z.1.1.9.1=^aRaz\r")
        self.assertEqual(again.lines(), ["", "U8"])


class DropMidSaveOnceTest(CatalogueTestCase):
    def make_config(self):
        config = catalogue_config()
        config.faults = Faults.of("drop-mid-save", commands=(200,), times=1)
        return config

    def test_first_save_dropped_the_next_stored(self):
        c = self.client("katalog")
        c.request(b"\xc8", ("b", ord("U")), "U8", "500Z.1.1.9.1=^aRaz\r")
        self.assertEqual(c.read_all_until_eof(), b"\x02\x00\x00\x00")
        again = self.client("katalog")
        again.request(b"\xc8", ("b", ord("U")), "U8", "500Z.1.1.9.1=^aRaz\r")
        self.assertEqual(again.lines(), ["", "U8"])
        message, text = again.record_op("O", "U8")
        self.assertEqual(text.count("^aRaz"), 1)


if __name__ == "__main__":
    unittest.main()
