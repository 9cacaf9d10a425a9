"""Readers, Booking (38), the readers' lists (indexes 15, 16, 17), the closed orders
(index 70), a copy's inventory entry (index 6, mode 3), the account programs and the
reservation slip's description."""

from __future__ import annotations

import logging
import tempfile
import unittest
from pathlib import Path

from vesk.catalogue import display as d
from vesk.catalogue import readers
from vesk.catalogue import table_reports as t
from vesk.catalogue.structure import structure_text
from vesk.clientconfig import client_config, write_client_config

from .support import CatalogueTestCase
from .test_structure import load
from .test_table_reports import KEYWORDS, NUMBER, POSITIONS, items

ESC, SUB = "\x1b", "\x1a"
BOOKING = b"\x26"
GET, FIRST, NEXT, LAST, PREV = 50, 55, 56, 57, 58
ACCOUNT, INVENTORY = 11, 12
PROGRAM = b"\xc9"

JAN = "&karta=C0001&haslo=tajne"
ANNA = "&karta=C0002&haslo=anna"
# "Kamińska & Syn", password "50%&więcej": the client writes "%" and "&" as %25 and %26
SYN = "&karta=C0003&haslo=50%25%26więcej"
BAD_READER = "&wynik=Z&err=Błędne hasło lub nieznany czytelnik"


def reads(answer: str, name: str) -> str | None:
    return readers.value(answer, name)


class BookingTextTest(unittest.TestCase):
    def test_values_and_pairs(self):
        cases = (
            # (text, name) -> value
            (("&op=W&sn=1", "op"), "W"),
            (("&op=W&sn=1", "sn"), "1"),
            (("&op=W", "sn"), None),
            (("&nazwisko=Kami%C5ska %26 Syn", "nazwisko"), "KamiÅska & Syn"),
            (("&haslo=50%25%26x&karta=1", "haslo"), "50%&x"),
            (("&nazwisko=&op=A", "nazwisko"), ""),
        )
        for (text, name), expected in cases:
            with self.subTest(text=text, name=name):
                self.assertEqual(readers.value(text, name), expected)
        self.assertEqual(readers.pairs(("nazwisko", "Kamińska & Syn"), ("ok", "100%")),
                         "&nazwisko=Kamińska %26 Syn&ok=100%25")

    def test_passwords_are_masked(self):
        self.assertEqual(readers.masked("&op=H&nowe=abc&karta=C1&haslo=x%26y"),
                         "&op=H&nowe=***&karta=C1&haslo=***")
        self.assertEqual(readers.masked_values("data|x|KARTA|C0001|HASLO|tajne|"),
                         "data|x|KARTA|C0001|HASLO|***|")


class BookingTest(CatalogueTestCase):
    def booking(self, c, text: str) -> str:
        c.request(BOOKING, "&client=VESK_TCP" + text)
        return c.text()

    def test_identification(self):
        c = self.client("katalog")
        jan = "&wynik=T&karta=C0001&nazwisko=Kowalski Jan&bar=1000000001"
        syn = "&wynik=T&karta=C0003&nazwisko=Kamińska %26 Syn&bar=1000000003"
        cases = (
            ("&op=A&nazwisko=Kowalski Jan&haslo=tajne", jan),
            ("&op=A&nazwisko=  kowalski   JAN &haslo=tajne", jan),
            ("&op=A&bar=1000000001&haslo=tajne", jan),
            ("&op=A&bar=c0001&haslo=tajne", jan),
            ("&op=A&nazwisko=KAMINSKA %26 SYN&haslo=50%25%26więcej", syn),
            ("&op=A&bar=C0003&haslo=50%25%26więcej", syn),
            ("&op=A&nazwisko=Kowalski Jan&haslo=Tajne", BAD_READER),
            ("&op=A&nazwisko=Kowalski&haslo=tajne", BAD_READER),
            ("&op=A&bar=1000000009&haslo=tajne", BAD_READER),
            ("&op=A&nazwisko=&haslo=", BAD_READER),
        )
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(self.booking(c, text), expected)

    def test_every_operation_checks_the_reader(self):
        c = self.client("katalog")
        for op in ("R", "r", "W", "w", "S", "U", "P", "H", "T", "X"):
            for reader in ("&karta=C0001&haslo=anna", "&karta=C0009&haslo=tajne",
                           "&karta=C0001&haslo=", "&haslo=tajne"):
                with self.subTest(op=op, reader=reader):
                    self.assertEqual(
                        self.booking(c, f"&op={op}&sn=20000008&nowe=x" + reader), BAD_READER)
        # nothing changed
        self.assertEqual(reads(self.booking(c, "&op=T" + JAN), "ok"),
                         "Czytelnik Kowalski Jan: zarezerwowane 1, zamówione 1, wypożyczone 2")

    def test_reserve_order_and_delete(self):
        c = self.client("katalog")
        jan_done = "&bar=1000000001&nazwisko=Kowalski Jan"
        anna_done = "&bar=1000000002&nazwisko=Nowak Anna"
        steps = (
            # a copy on the shelf is reserved, once
            ("&op=R&sn=20000008" + JAN, "&wynik=T&sn=20000008" + jan_done),
            ("&op=r&sn=20000008" + JAN, "&wynik=Z&err=Egzemplarz 20000008 jest już zarezerwowany"),
            ("&op=W&sn=20000008" + JAN, "&wynik=Z&err=Egzemplarz 20000008 jest już zarezerwowany"),
            # another reader cannot reserve it, but may order it
            ("&op=R&sn=20000008" + ANNA, "&wynik=Z&err=Egzemplarz 20000008 jest już zarezerwowany"),
            ("&op=w&sn=20000008" + ANNA, "&wynik=T" + anna_done),
            ("&op=W&sn=20000008" + ANNA,
             "&wynik=Z&err=Egzemplarz 20000008 jest już zamówiony przez tego czytelnika"),
            # a borrowed copy: its reader cannot order it, another one orders it
            ("&op=R&sn=20000010" + JAN, "&wynik=Z&err=Egzemplarz 20000010 jest wypożyczony"),
            ("&op=W&sn=20000010" + ANNA,
             "&wynik=Z&err=Egzemplarz 20000010 jest wypożyczony przez tego czytelnika"),
            ("&op=W&sn=20000010" + JAN, "&wynik=T" + jan_done),
            # "w" of a copy on the shelf reserves it (the answer names the copy)
            ("&op=w&sn=0020000009" + ANNA, "&wynik=T&sn=20000009" + anna_done),
            # unknown copies
            ("&op=R&sn=123" + JAN, "&wynik=Z&err=Nie ma egzemplarza 123"),
            ("&op=W&sn=" + JAN, "&wynik=Z&err=Nie ma egzemplarza "),
            # deleting: a reservation (U) and an order (S), only the reader's own
            ("&op=U&sn=20000008" + ANNA,
             "&wynik=Z&err=Czytelnik nie zarezerwował egzemplarza 20000008"),
            ("&op=U&sn=20000008" + JAN, "&wynik=T&sn=20000008" + jan_done),
            ("&op=U&sn=20000008" + JAN,
             "&wynik=Z&err=Czytelnik nie zarezerwował egzemplarza 20000008"),
            ("&op=S&sn=20000008" + JAN, "&wynik=Z&err=Czytelnik nie zamówił egzemplarza 20000008"),
            ("&op=S&sn=20000008" + ANNA, "&wynik=T&sn=20000008" + anna_done),
            ("&op=S&sn=20000008" + ANNA, "&wynik=Z&err=Czytelnik nie zamówił egzemplarza 20000008"),
            ("&op=Q" + JAN, "&wynik=Z&err=Nieznana operacja: Q"),
            ("&op=RR&sn=20000008" + JAN, "&wynik=Z&err=Nieznana operacja: RR"),
        )
        for text, expected in steps:
            with self.subTest(text=text):
                self.assertEqual(self.booking(c, text), expected)

    def test_prolongation(self):
        c = self.client("katalog")
        steps = (
            ("&op=P&sn=20000010" + ANNA,
             "&wynik=T&sn=20000010&termin=2027-01-11&bar=1000000002&nazwisko=Nowak Anna"),
            ("&op=P&sn=20000010" + ANNA,
             "&wynik=T&sn=20000010&termin=2027-02-10&bar=1000000002&nazwisko=Nowak Anna"),
            ("&op=P&sn=20000010" + ANNA,
             "&wynik=Z&err=Wypożyczenie egzemplarza 20000010 przedłużono już 2 razy"),
            ("&op=P&sn=20000007" + JAN,
             "&wynik=Z&err=Egzemplarz 20000007 zamówił inny czytelnik: nie można przedłużyć"),
            ("&op=P&sn=20000007" + ANNA, "&wynik=Z&err=Czytelnik nie wypożyczył egzemplarza 20000007"),
            ("&op=P&sn=99" + ANNA, "&wynik=Z&err=Czytelnik nie wypożyczył egzemplarza 99"),
        )
        for text, expected in steps:
            with self.subTest(text=text):
                self.assertEqual(self.booking(c, text), expected)

    def test_password_and_summary(self):
        c = self.client("katalog")
        steps = (
            ("&op=H&nowe=" + SYN, "&wynik=Z&err=Nowe hasło nie może być puste"),
            ("&op=H&nowe=12345678901" + SYN, "&wynik=Z&err=Hasło może mieć najwyżej 10 znaków"),
            ("&op=T" + SYN, "&wynik=T&ok=Czytelnik Kamińska %26 Syn: zarezerwowane 1, "
                            "zamówione 1, wypożyczone 1"),
            ("&op=H&nowe=nowe%26%25ąę" + SYN,
             "&wynik=T&bar=1000000003&nazwisko=Kamińska %26 Syn"),
            ("&op=T" + SYN, BAD_READER),
            ("&op=A&nazwisko=Kamińska %26 Syn&haslo=nowe%26%25ąę",
             "&wynik=T&karta=C0003&nazwisko=Kamińska %26 Syn&bar=1000000003"),
            ("&op=H&nowe=1234567890&karta=C0003&haslo=nowe%26%25ąę",
             "&wynik=T&bar=1000000003&nazwisko=Kamińska %26 Syn"),
            ("&op=A&bar=1000000003&haslo=1234567890",
             "&wynik=T&karta=C0003&nazwisko=Kamińska %26 Syn&bar=1000000003"),
        )
        for text, expected in steps:
            with self.subTest(text=text):
                self.assertEqual(self.booking(c, text), expected)

    def test_a_text_without_a_password_only_looks_the_copy_up(self):
        c = self.client()
        self.assertEqual(self.booking(c, "&op=R&sn=20000008"),
                         "&ok=1&wynik=T&sn=20000008&rekord=U8")
        self.assertEqual(reads(self.booking(c, "&op=T" + JAN), "ok"),
                         "Czytelnik Kowalski Jan: zarezerwowane 1, zamówione 1, wypożyczone 2")

    def test_passwords_never_reach_the_log(self):
        c = self.client("katalog")
        with self.assertLogs("vesk", logging.INFO) as logged:
            self.booking(c, "&op=H&nowe=sekret1" + JAN)
            self.booking(c, "&op=A&nazwisko=Kowalski Jan&haslo=sekret1")
            c.request(PROGRAM, ("b", ord("X")), "5",
                      "EMAIL|a@b.pl|KARTA|C0001|HASLO|sekret1|", "").lines()
        text = "\n".join(logged.output)
        self.assertIn("booking", text)
        self.assertIn("***", text)
        self.assertNotIn("sekret1", text)
        self.assertNotIn("tajne", text)

    def test_the_readers_keep_to_their_database(self):
        with tempfile.TemporaryDirectory() as folder:
            from vesk.catalogue import Catalogue
            data = Path(__file__).resolve().parents[1] / "data"
            db = str(Path(folder) / "c.sqlite")
            cat = Catalogue(db, data)
            with cat.lock:
                answer = readers.of(cat).booking("&op=R&sn=20000008" + JAN)
            self.assertEqual(reads(answer, "wynik"), "T")
            cat.close()
            again = Catalogue(db, data)
            with again.lock:
                self.assertEqual(readers.of(again).state.reservations["20000008"][0], "C0001")
            again.close()
            fresh = Catalogue(db, data, reset=True)
            with fresh.lock:
                self.assertNotIn("20000008", readers.of(fresh).state.reservations)
            fresh.close()


class AccountIndexesTest(CatalogueTestCase):
    def walk(self, c, code: int, mode: int, restriction: str) -> list[list[str]]:
        out = []
        e = c.entry(FIRST, code, mode, restriction, "", selector=ACCOUNT)
        while e:
            out.append(e)
            e = c.entry(NEXT, code, mode, e[0], restriction, selector=ACCOUNT)
        return out

    def test_the_three_lists(self):
        c = self.client("katalog")
        reserved = self.walk(c, 16, 1, " C0001")
        self.assertEqual([e[:6] for e in reserved], [
            ["REZ:C0001|20000002", "C0001", "20000002", "U2", "QA76.73.P22 D47 2000",
             "2026-12-01"]])
        self.assertEqual(reserved[0][6], (
            f"{ESC}SB{SUB}QA76.73.P22 D47 2000{ESC}S{SUB} Programming the Perl DBI{ESC}/{SUB}"
            f"Egzemplarz 20000002, Wypożyczalnia: zarezerwowany 2026-12-01{ESC}/{SUB}"
            f"{ESC}Lusuwanie&op=U&sn=20000002||Usuń{SUB}"))
        ordered = self.walk(c, 15, 1, " C0002")
        self.assertEqual([e[:8] for e in ordered], [
            ["ZAM:C0002|20000007", "C0002", "U7", "20000007", "QA76.73.P22 B43 2000",
             "2026-12-05", "Perl for system administration", "zamówiony"]])
        self.assertTrue(ordered[0][8].endswith(f"{ESC}Lusuwanie&op=S&sn=20000007||Usuń{SUB}"))
        borrowed = self.walk(c, 17, 1, "WC0001")
        self.assertEqual([e[:6] for e in borrowed], [
            ["U7", "C0001", "20000007", "QA76.73.P22 B43 2000", "2026-11-20", "2026-12-20"],
            ["U902", "C0001", "30000902", "II-1201", "2026-11-25", "2026-12-25"]])
        self.assertTrue(borrowed[0][6].endswith(
            f"{ESC}Lprolongata&op=P&sn=20000007||Przedłuż{SUB} {ESC}Lzamowienia||zamówiony{SUB}"))
        self.assertIn("(przedłużony 2 ×)", borrowed[1][6])
        anna = self.walk(c, 17, 1, "WC0002")
        self.assertEqual([e[2] for e in anna], ["20000005", "20000010"])
        self.assertNotIn("zamowienia", anna[1][6])           # nobody ordered it
        # the other ends, moving back and locating (request 50 carries no restriction)
        self.assertEqual(c.entry(LAST, 17, 1, "WC0001", "", selector=ACCOUNT)[0], "U902")
        self.assertEqual(c.entry(PREV, 17, 1, "U902", "WC0001", selector=ACCOUNT)[0], "U7")
        self.assertEqual(c.entry(PREV, 17, 1, "U7", "WC0001", selector=ACCOUNT), [])
        self.assertEqual(c.entry(GET, 17, 1, "U902", selector=ACCOUNT), borrowed[1])
        self.assertEqual(c.entry(GET, 16, 1, "REZ:C0001|20000002", selector=ACCOUNT),
                         reserved[0])
        self.assertEqual(c.entry(GET, 15, 1, "ZAM:C0009|20000007", selector=ACCOUNT), [])
        # restrictions that name nobody, or the wrong list
        for code, restriction in ((16, " C0009"), (16, "C0001"), (16, "WC0001"), (15, ""),
                                  (17, " C0001"), (17, "W")):
            with self.subTest(code=code, restriction=restriction):
                self.assertEqual(self.walk(c, code, 1, restriction), [])

    def test_the_lists_follow_the_operations(self):
        c = self.client("katalog")
        c.request(BOOKING, "&client=VESK_TCP&op=W&sn=20000008" + JAN)
        c.text()
        c.request(BOOKING, "&client=VESK_TCP&op=W&sn=20000008" + ANNA)
        c.text()
        self.assertEqual([e[2] for e in self.walk(c, 16, 1, " C0001")], ["20000002", "20000008"])
        self.assertEqual([e[3] for e in self.walk(c, 15, 1, " C0002")], ["20000007", "20000008"])
        c.request(BOOKING, "&client=VESK_TCP&op=U&sn=20000002" + JAN)
        c.text()
        self.assertEqual([e[2] for e in self.walk(c, 16, 1, " C0001")], ["20000008"])
        c.request(BOOKING, "&client=VESK_TCP&op=P&sn=20000010" + ANNA)
        c.text()
        self.assertIn("zwrot do 2027-01-11 (przedłużony 1 ×)",
                      c.entry(GET, 17, 1, "U10", selector=ACCOUNT)[6])

    def test_the_account_format_is_declared_and_shows_records_too(self):
        formats = {f["typ"]: f["id"] for f in load(structure_text())["formats"]}
        self.assertEqual((formats["konta"], formats["inwentarz"]), (str(ACCOUNT), str(INVENTORY)))
        c = self.client()
        shown = c.entry(FIRST, 21, 1, "U8", selector=ACCOUNT)[6]
        self.assertEqual(shown, f"{ESC}SB{SUB}Programming Perl{ESC}S{SUB}{ESC}/{SUB}"
                                f"sygn. QA76.73.P22 W35 2000 (20000008): "
                                f"{ESC}L&op=R&sn=20000008||Zarezerwuj{SUB} "
                                f"{ESC}L&op=W&sn=20000008||Zamów{SUB}")

    def test_the_full_description_offers_every_copy(self):
        c = self.client()
        full = c.entry(FIRST, 21, 1, "U902", selector=d.FULL)[6]
        for copy in ("30000902", "30010902"):
            with self.subTest(copy=copy):
                self.assertIn(f"{ESC}L&op=R&sn={copy}||Zarezerwuj{SUB} "
                              f"{ESC}L&op=W&sn={copy}||Zamów{SUB}", full)
        # the actions carry no "|", which clients would take for a tab and a record
        for action in ("&op=R&sn=30000902", "&op=W&sn=30000902"):
            self.assertNotIn("|", action)


class ClosedOrdersTest(CatalogueTestCase):
    def test_closed_orders_in_order_of_their_text(self):
        c = self.client("katalog")
        texts = []
        e = c.entry(FIRST, 70, 2, "P", "", selector=0)
        first = e
        while e:
            self.assertEqual(len(e), 8)
            texts.append(e[6])
            e = c.entry(NEXT, 70, 2, e[0], "P", selector=0)
        self.assertEqual(texts, sorted(texts))
        self.assertEqual(first, ["ZZ:2026-11-03 C0001 II-1201|1", "U902", "C0001", "II-1201",
                                 "2026-11-03", "zamknięte", "2026-11-03 C0001 II-1201",
                                 f"{ESC}SB{SUB}2026-11-03{ESC}S{SUB} C0001, sygn. II-1201"])
        # several share their first 14 characters
        self.assertGreaterEqual(sum(t[:14] == "2026-11-03 C00" for t in texts), 4)
        self.assertEqual(c.entry(LAST, 70, 2, "P", "", selector=0)[6], "2026-11-05 C0002 MT95 .T36")
        self.assertEqual(c.entry(FIRST, 70, 2, "", "", selector=0), [])

    def test_stepping_over_a_group(self):
        """The closed-orders window steps from an entry to the first one whose text does
        not share its first 15 characters: a start text of 14 characters and the 15th
        one higher."""
        c = self.client("katalog")
        cases = (
            # start text -> line 7 of the first entry at or after it
            ("2026-11-03 C0001 II-1201", "2026-11-03 C0001 II-1201"),
            ("2026-11-03 C001", "2026-11-03 C0011 II-1203"),
            ("2026-11-03 C0002", "2026-11-03 C0002 II-1202"),
            ("2026-11-03 C002", "2026-11-04 C0001 II-1201/1"),
            ("2026-11-04 C001", "2026-11-05 C0002 MT95 .T36"),
            ("2026-11-0", "2026-11-03 C0001 II-1201"),
        )
        for start, expected in cases:
            with self.subTest(start=start):
                self.assertEqual(c.entry(FIRST, 70, 2, "P", start, selector=0)[6], expected)
        self.assertEqual(c.entry(FIRST, 70, 2, "P", "2026-11-06", selector=0), [])
        # previous of a group's first entry is the last entry of the group before it
        first_of_4th = c.entry(FIRST, 70, 2, "P", "2026-11-04", selector=0)
        self.assertEqual(c.entry(PREV, 70, 2, first_of_4th[0], "P", selector=0)[6],
                         "2026-11-03 C0011 II-1203")
        self.assertEqual(c.entry(GET, 70, 2, first_of_4th[0], selector=0), first_of_4th)


class InventoryTest(CatalogueTestCase):
    def test_a_copys_inventory_entry(self):
        c = self.client("katalog")
        cases = (
            ("20000008", "QA76.73.P22 W35 2000",
             f"{ESC}SB{SUB}Programming Perl{ESC}S{SUB} / Larry Wall, Tom Christiansen & Jon "
             f"Orwant{ESC}/{SUB}{ESC}SI{SUB}Cambridge, Mass O'Reilly 2000"
             f"{ESC}S{SUB}{ESC}/{SUB}Nr inw. 20000008"),
            ("30010902", "II-1201a", None),
        )
        for copy, call, shown in cases:
            with self.subTest(copy=copy):
                # the copy's identifier as key, no restriction (as the slip asks)
                e = c.entry(FIRST, 6, 3, "", copy, selector=INVENTORY)
                self.assertEqual((e[0], e[2], e[3]), (f"EGZ:{copy}|U{int(copy[-3:])}", copy, call))
                if shown is not None:
                    self.assertEqual(e[13], shown)
                self.assertTrue(e[13].endswith(f"Nr inw. {copy}"))
                self.assertNotIn("op=", e[13])
        # a title with "&": the line carries it as it is (the slip's row escapes it)
        e = c.entry(FIRST, 6, 3, "", "20000080", selector=INVENTORY)
        self.assertTrue(e[13].startswith(f"{ESC}SB{SUB}Computer science & technology"))
        # other selectors keep the copy's heading and its order link
        self.assertIn("Zamów lub zarezerwuj", c.entry(FIRST, 6, 3, "", "20000008", selector=1)[13])
        # the key finds the entry at or after it; a restriction still narrows the copies
        self.assertEqual(c.entry(FIRST, 6, 3, "", "2000000", selector=INVENTORY)[2], "20000001")
        self.assertEqual(c.entry(FIRST, 6, 3, "", "200000075", selector=INVENTORY)[2], "20000008")
        self.assertEqual(c.entry(FIRST, 6, 3, "20000008", "", selector=INVENTORY)[2], "20000008")


class AccountProgramsTest(CatalogueTestCase):
    def run_program(self, c, ident: str, text: str) -> list[str]:
        return c.request(PROGRAM, ("b", ord("X")), ident, text, "").lines()

    def test_the_programs_are_declared(self):
        programs = [p for p in load(structure_text())["programs"]
                    if p["cal"].startswith("ZAM") and not p["opt"]]
        self.assertEqual([(p["nam"], p["id"], p["cal"], bool(p["par"])) for p in programs], [
            ("Przedłuż wszystkie", "4", "ZAMPROL|KARTA|%KARTA%|HASLO|%HASLO%|", False),
            ("Zmień adres e-mail", "5", "ZAMMAIL|KARTA|%KARTA%|HASLO|%HASLO%|", True)])
        self.assertIn("FIELD 'EMAIL'", programs[1]["par"])

    def test_prolong_all(self):
        c = self.client("katalog")
        today_defaults = c.request(PROGRAM, ("b", ord("D")), "4").lines()[1]
        # the defaults, the form's text (none) and the template filled in
        self.assertEqual(self.run_program(c, "4", today_defaults + "KARTA|C0002|HASLO|anna|"),
                         [""])
        loans = c.entry(FIRST, 17, 1, "WC0002", "", selector=ACCOUNT)
        self.assertIn("zwrot do 2026-12-10", loans[6])          # ordered by another reader
        self.assertIn("zwrot do 2027-01-11 (przedłużony 1 ×)",
                      c.entry(GET, 17, 1, "U10", selector=ACCOUNT)[6])
        self.assertEqual(self.run_program(c, "4", "KARTA|C0002|HASLO|tajne|"),
                         ["Błędne hasło lub nieznany czytelnik"])
        self.assertEqual(self.run_program(c, "4", ""), [""])     # nobody: nothing done

    def test_change_the_email_address(self):
        c = self.client("katalog")
        cases = (
            ("EMAIL|anna.nowak@example.org|KARTA|C0002|HASLO|anna|", ""),
            ("EMAIL|anna(at)example|KARTA|C0002|HASLO|anna|",
             "Niepoprawny adres e-mail: anna(at)example"),
            ("EMAIL||KARTA|C0002|HASLO|anna|", "Podaj adres e-mail"),
            ("KARTA|C0002|HASLO|anna|", "Podaj adres e-mail"),
            ("EMAIL|a@b.pl|KARTA|C0002|HASLO|zle|", "Błędne hasło lub nieznany czytelnik"),
            ("EMAIL|a@b.pl|KARTA|C0099|HASLO|anna|", "Błędne hasło lub nieznany czytelnik"),
        )
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(self.run_program(c, "5", text), [expected])
        with self.server.config.catalogue.lock:
            anna = readers.of(self.server.config.catalogue).reader("C0002")
        self.assertEqual(anna.email, "anna.nowak@example.org")

    def test_readers_may_run_them(self):
        reader = self.client("czytelnik")
        self.assertEqual(self.run_program(reader, "4", "KARTA|C0001|HASLO|tajne|"), [""])
        self.assertEqual(self.run_program(self.client(), "4", ""),
                         ["Najpierw należy się zalogować"])


class SlipTest(unittest.TestCase):
    def test_the_description_is_well_formed(self):
        layout = t.SLIP_LAYOUT
        self.assertEqual(layout[0].split()[1:4], ["400", "ALIGN=WIDTH", "80"])
        self.assertEqual((layout[1], layout[-1]), ("[LINE 330]", "[END]"))
        used = set()
        for line in layout[2:-1]:
            words = line.split()
            self.assertIn(words[0], KEYWORDS, line)
            start = 2 if words[0] in ("TEXT", "IMG", "BAR") else 1
            if start == 2:
                self.assertEqual("".join(items(words[1])), words[1], line)
                used |= {i[1:] for i in items(words[1]) if i[0] == "&"}
            for word in words[start:start + POSITIONS[words[0]]]:
                self.assertRegex(word, NUMBER, line)
        self.assertEqual(used, set(t.SLIP_FIELDS))
        self.assertEqual(t.SLIP_TITLE, "rewers")

    def test_the_demo_configuration_names_it(self):
        text = client_config(7101)
        self.assertIn("[REZERWACJA]\nkwit=%INI%praca/REWERS.TXT\ndrukuj=0\n"
                      "nalepka1=Biblioteka demonstracyjna\nnalepka2=ul. Przykładowa 1, 00-001 Warszawa\n", text)
        with tempfile.TemporaryDirectory() as folder:
            ini = Path(folder) / "katalog.ini"
            self.assertTrue(write_client_config(ini, text))
            slip = (Path(folder) / "praca" / "REWERS.TXT").read_bytes()
            self.assertEqual(slip, ("\r\n".join(t.SLIP_LAYOUT) + "\r\n").encode("cp1250"))
            self.assertIn("TEXT #Podpis_czytelnika 390 300 RIGHT SIZE=10\r\n".encode("cp1250"),
                          slip)
            # a slip description the user changed is kept
            (Path(folder) / "praca" / "REWERS.TXT").write_bytes(b"[END]\r\n")
            self.assertFalse(write_client_config(ini, text))
            self.assertEqual((Path(folder) / "praca" / "REWERS.TXT").read_bytes(), b"[END]\r\n")


if __name__ == "__main__":
    unittest.main()
