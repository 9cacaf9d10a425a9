"""Record structures and what the links window, the record picker and the services of
other catalogues ask for: the structure text (index 21 mode 1), the first generation's
climb and components (index 1), sorting components (200 "S"), the copy rows, the reader
indexes (18) and the transfer text of the format "export"."""

import re
import tempfile
from pathlib import Path

from vesk.catalogue import Catalogue
from vesk.catalogue.links import sort_components, structure_text
from vesk.numbering import VESK3

from .support import Client
from .test_legacy import LegacyTestCase, walk

FIRST, NEXT, GET = 55, 56, 50
STRUCTURE, TREE, EXPORT, COPY_ROWS = 7, 8, 9, 10
CR = "\r"

# The demo structure, written out: the work U901, its volumes U902-U904, the chapters
# U905 and U906 of volume 1 and U907 of volume 2.  U908 names the missing U9999.
DEMO_STRUCTURE = CR.join([
    "|U901|Dzieła zebrane",
    " |U902|Dzieła zebrane. Tom 1, Nowele",
    "  |U905|Szkice węglem",
    "  |U906|Janko Muzykant",
    " |U903|Dzieła zebrane. Tom 2, Nowele i opowiadania",
    "  |U907|Latarnik",
    " |U904|Dzieła zebrane. Tom 3, Listy z podróży do Ameryki",
])
BY_TITLE = CR.join([
    "|U901|Dzieła zebrane",
    " |U902|Dzieła zebrane. Tom 1, Nowele",
    "  |U906|Janko Muzykant",
    "  |U905|Szkice węglem",
    " |U903|Dzieła zebrane. Tom 2, Nowele i opowiadania",
    "  |U907|Latarnik",
    " |U904|Dzieła zebrane. Tom 3, Listy z podróży do Ameryki",
])
NO_PARENT = "         0"
DATA = Path(__file__).resolve().parents[1] / "data"


def display_line(c: Client, key: str, selector: int) -> str | None:
    """Line 7 of the record's own entry (index 21, mode 1); None for no entry."""
    entry = c.entry(FIRST, 21, 1, key, selector=selector)
    return entry[6] if entry else None


class StructureTest(LegacyTestCase):
    def test_every_record_of_the_structure_shows_the_whole_of_it(self):
        c = self.client()
        for key in ("U901", "U902", "U904", "U905", "U907"):
            for selector in (STRUCTURE, TREE):
                with self.subTest(key=key, selector=selector):
                    self.assertEqual(display_line(c, key, selector), DEMO_STRUCTURE)

    def test_a_record_without_links_is_its_own_structure(self):
        c = self.client()
        self.assertEqual(display_line(c, "U8", STRUCTURE), "|U8|Programming Perl")
        self.assertEqual(display_line(c, "A11", TREE), "|A11|Watson, George")

    def test_a_missing_parent_leaves_no_entry(self):
        c = self.client()
        for selector in (STRUCTURE, TREE):
            with self.subTest(selector=selector):
                self.assertEqual(c.entry(FIRST, 21, 1, "U908", selector=selector), [])
                self.assertEqual(c.entry(FIRST, 1, 1, "U908", selector=selector), [])
        # the record itself is there: other formats show it
        self.assertEqual(display_line(c, "U908", 5), "Wspomnienie z Maripozy / "
                                                      "Sienkiewicz, Henryk (1846-1916), 1950")

    def test_the_link_program_moves_a_record_into_a_structure(self):
        c = self.client("katalog")
        run = (b"\xc9", ("b", ord("X")), "3")
        self.assertEqual(c.request(*run, "LINK|U904|", "U908|").lines(), [""])
        self.assertEqual(display_line(c, "U908", STRUCTURE),
                         DEMO_STRUCTURE + CR + "  |U908|Wspomnienie z Maripozy")
        self.assertEqual(c.request(*run, "LINK||", "U908|").lines(), [""])
        self.assertEqual(display_line(c, "U908", STRUCTURE), "|U908|Wspomnienie z Maripozy")
        self.assertEqual(display_line(c, "U901", STRUCTURE), DEMO_STRUCTURE)

    def test_a_blank_record_is_made_to_be_linked_below_a_document(self):
        c = self.client("katalog")
        # a new record saved with nothing in it gets a title to show
        self.assertEqual(c.record_op("U", "U", ""), ["", "U118"])
        run = (b"\xc9", ("b", ord("X")), "3")
        self.assertEqual(c.request(*run, "LINK|U904|", "U118|").lines(), [""])
        self.assertEqual(display_line(c, "U904", STRUCTURE),
                         DEMO_STRUCTURE + CR + "  |U118|Nowy rekord")
        # a record with anything else in it is judged as it stands
        self.assertEqual(c.record_op("U", "U", "500Z.1.1.1.1=^auwaga\r")[0], "Rekord zawiera błędy")

    def test_the_demonstration_format_links_to_the_structure(self):
        c = self.client()
        text = display_line(c, "U902", 6)
        self.assertIn("\x1bLpowiazania\x1a", text)
        self.assertIn("\x1bLSTRUKTURAU902|struktura||struktura rekordu\x1a", text)


class FirstGenerationStructureTest(LegacyTestCase):
    def test_the_climb_through_line_3(self):
        c = self.old()
        for number, parent in (("       905", "       902"), ("       902", "       901"),
                               ("       901", NO_PARENT), ("         8", NO_PARENT),
                               ("       908", "      9999")):
            with self.subTest(number=number):
                entry = c.entry(FIRST, 1, 1, number)
                self.assertEqual((entry[1], entry[2]), (number, parent))
        self.assertEqual(c.entry(FIRST, 1, 1, "      9999"), [])

    def test_the_tree_format_is_the_caption_here(self):
        c = self.old()
        self.assertEqual(c.entry(FIRST, 1, 1, "       901", selector=TREE)[6], "Dzieła zebrane")
        self.assertEqual(c.entry(FIRST, 1, 1, "       904", selector=TREE)[6],
                         "Dzieła zebrane. Tom 3, Listy z podróży do Ameryki")
        # the structure format is the structure text, with this generation's numbers
        self.assertEqual(c.entry(FIRST, 1, 1, "       906", selector=STRUCTURE)[6],
                         DEMO_STRUCTURE.replace("|U", "|"))

    def test_the_components_of_a_node(self):
        c = self.old()
        self.assertEqual([(e[1], e[6]) for e in walk(c, 1, 2, "       901", TREE)], [
            ("       902", "Dzieła zebrane. Tom 1, Nowele"),
            ("       903", "Dzieła zebrane. Tom 2, Nowele i opowiadania"),
            ("       904", "Dzieła zebrane. Tom 3, Listy z podróży do Ameryki")])
        self.assertEqual([(e[1], e[6]) for e in walk(c, 1, 2, "       902", TREE)],
                         [("       905", "Szkice węglem"), ("       906", "Janko Muzykant")])
        self.assertEqual(walk(c, 1, 2, "       905", TREE), [])
        # the same index without a restriction still walks every record
        self.assertEqual(len(walk(c, 1, 2)), 125)

    def test_a_blank_record_linked_by_dok_ido(self):
        c = self.old("katalog")
        number = c.record_op("U", "", "DOK_IDO=       902\r")
        self.assertEqual(number[0], "")
        self.assertEqual(c.entry(FIRST, 1, 1, number[1].rjust(10))[2], "       902")

    def test_dok_ido_sets_and_removes_the_parent(self):
        c = self.old("katalog")
        self.assertEqual(c.record_op("O", "908")[0], "")
        self.assertEqual(c.record_op("U", "908", "DOK_IDO=       903\r"), ["", "908"])
        self.assertEqual(c.entry(FIRST, 1, 1, "       908")[2], "       903")
        self.assertEqual([e[1] for e in walk(c, 1, 2, "       903")], ["       907", "       908"])
        # the link is one: the later generations see it too
        self.assertIn("  |U908|Wspomnienie z Maripozy", display_line(self.client(), "U903", 7))
        self.assertEqual(c.record_op("U", "908", f"DOK_IDO={NO_PARENT}\r"), ["", "908"])
        self.assertEqual(c.entry(FIRST, 1, 1, "       908")[2], NO_PARENT)
        # the host's title stays in field 773
        variables = self.server.config.catalogue.record("U908").variables
        self.assertIn(("773Z.1.1.1.1", "^tTom zaginiony"), variables)


class SortComponentsTest(LegacyTestCase):
    def sort(self, c: Client, key: str, order: str) -> list[str]:
        return c.request(b"\xc8", ("b", ord("S")), key, order).lines()

    def test_sorting_changes_the_order_and_keeps_it(self):
        c = self.client("katalog")
        self.assertEqual(self.sort(c, "U902", "Tytuł"), [""])
        self.assertEqual(display_line(c, "U905", STRUCTURE), BY_TITLE)
        # the first generation's components follow the same order
        self.assertEqual([e[1] for e in walk(self.old(), 1, 2, "       902")],
                         ["       906", "       905"])
        self.assertEqual(self.sort(c, "U902", "Numer"), [""])
        self.assertEqual(display_line(c, "U905", STRUCTURE), DEMO_STRUCTURE)
        # by title, volumes sort by their number
        self.assertEqual(self.sort(c, "U901", "tytuł"), [""])
        self.assertEqual(display_line(c, "U901", STRUCTURE), DEMO_STRUCTURE)

    def test_the_order_survives_a_restart(self):
        with tempfile.TemporaryDirectory() as tmp:
            db = str(Path(tmp) / "c.sqlite")
            cat = Catalogue(db, DATA)
            self.assertEqual(sort_components(cat, "U902", "TYTUŁ", VESK3), "")
            cat.close()
            cat = Catalogue(db)
            self.addCleanup(cat.close)
            self.assertEqual(cat.component_orders, {902: "Tytuł"})
            self.assertEqual(structure_text(cat, cat.record("U906"), VESK3), BY_TITLE)

    def test_refusals(self):
        c = self.client("katalog")
        for key, order, message in (
                ("U902", "Kolor", "Nieznany porządek sortowania: Kolor"),
                ("U9999", "Tytuł", "Rekord U9999 nie istnieje")):
            with self.subTest(order=order):
                self.assertEqual(self.sort(c, key, order), [message])
        self.assertEqual(self.sort(self.client("czytelnik"), "U902", "Tytuł"),
                         ["Brak uprawnień do modyfikowania rekordów"])
        self.assertEqual(self.sort(self.client(), "U902", "Tytuł"),
                         ["Najpierw należy się zalogować"])
        self.assertEqual(display_line(c, "U902", STRUCTURE), DEMO_STRUCTURE)


class RowsAndExportTest(LegacyTestCase):
    def test_copy_rows_in_every_index(self):
        c = self.client()
        rows = CR.join(["+Egzemplarze|", "-II-1201|30000902", "-II-1201a|30010902", "/"])
        self.assertEqual(display_line(c, "U902", COPY_ROWS), rows)
        # the title index (line 6), the copies index (line 14), the publishers (line 5)
        title = c.entry(FIRST, 3, 2, "", "Dzieła zebrane. Tom 1", selector=COPY_ROWS)
        self.assertEqual((title[1], title[5]), ("U902", rows))
        copy = c.entry(FIRST, 6, 3, "", "30010902", selector=COPY_ROWS)
        self.assertEqual((copy[1], copy[13]), ("U902", rows))
        self.assertEqual(c.entry(FIRST, 7, 1, "U902", selector=COPY_ROWS)[4], rows)
        self.assertEqual(display_line(c, "U8", COPY_ROWS),
                         CR.join(["+Egzemplarze|", "-QA76.73.P22 W35 2000|20000008", "/"]))
        self.assertEqual(display_line(c, "A11", COPY_ROWS), "-Brak egzemplarzy|")
        reader = c.entry(FIRST, 18, 4, "", "K000011", selector=COPY_ROWS)
        self.assertEqual(reader[5], "-Brak egzemplarzy|")
        self.assertEqual(self.old().entry(FIRST, 1, 1, "       902", selector=COPY_ROWS)[6],
                         rows)

    def test_export_is_the_transfer_text(self):
        c = self.client()
        text = display_line(c, "U905", EXPORT)
        stamp = re.search(r"\r\*005Z\.1\.1\.1\.1=(\d{14}\.0)\r", text)
        self.assertIsNotNone(stamp)
        self.assertEqual(text, CR.join([
            "L.1=00000naa a2200000 i 4500",
            "*001Z.1.1.1.1=DEMO-STR-5",
            "*005Z.1.1.1.1=" + stamp.group(1),
            "008Z.1.1.1.1=480101s1948    pl            000 0 pol d",
            "040Z.1.1.1.1=^aDEV ^bpol ^cDEV",
            "100A.1.1.1.1=1",
            "100Z.1.1.1.1=^aSienkiewicz, Henryk ^d(1846-1916)",
            "245Z.1.1.1.1=^aSzkice węglem",
            "773Z.1.1.1.1=^tDzieła zebrane ^wU902",
            "949Z.1.1.1.1=^aCzytelnia ^hII-1201/1 ^p30000905",
        ]))
        # what the open request answers
        opener = self.client("katalog")
        self.assertEqual(opener.record_op("O", "U905"), ["", text])


class ReaderIndexTest(LegacyTestCase):
    def test_both_modes(self):
        c = self.client()
        by_name = walk(c, 18, 3, "", 1)
        self.assertEqual([e[1] for e in by_name],
                         ["A13", "A24", "A27", "A29", "A14", "A26", "A30", "A11"])
        by_card = walk(c, 18, 4, "", 1)
        self.assertEqual([e[1] for e in by_card],
                         ["A11", "A13", "A14", "A24", "A26", "A27", "A29", "A30"])
        watson = by_card[0]
        self.assertEqual(watson[:5], ["CZK:k000011|A11", "A11", "A", "K000011", "CZK"])
        self.assertEqual(watson[5], "\x1bSB\x1aWatson, George\x1bS\x1a\x1b/\x1a"
                                    "Karta czytelnika: K000011")
        self.assertEqual(c.entry(FIRST, 18, 3, "", "wat", selector=1)[1], "A11")

    def test_record_number_search(self):
        """As for the other indexes: the record's entry under mode 1, then that key in
        the tab's own mode."""
        c = self.client()
        found = c.entry(FIRST, 18, 1, "A26")
        self.assertEqual(found[:2], ["CZN:shange ntozake|A26", "A26"])
        self.assertEqual(c.entry(GET, 18, 3, found[0])[:2], ["CZN:shange ntozake|A26", "A26"])
        self.assertEqual(c.entry(GET, 18, 4, found[0])[:2], ["CZK:k000026|A26", "A26"])
        # the first generation's numbers
        self.assertEqual(self.old().entry(FIRST, 18, 1, "        26")[:2],
                         ["CZN:shange ntozake|A26", "        26"])
