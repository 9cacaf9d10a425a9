"""The form program services' side of the catalogue: the services kind P (--services),
its form and programs, the demo attached files, and the index entries the services'
recipes read (ED, EL, I, L, S, V, cV)."""

import re
import shutil
import struct
import subprocess
import tempfile
import unittest
import zipfile
from io import BytesIO
from pathlib import Path

from vesk import params
from vesk.catalogue import Catalogue, attachments, formfiles
from vesk.config import ServerConfig

from .support import CatalogueTestCase
from .test_legacy import FIRST, GET, LAST, NEXT, PREV, LegacyTestCase, walk

FORMS = Path(__file__).resolve().parents[1] / "forms"
DATA = Path(__file__).resolve().parents[1] / "data"
FILES = b"\xdc"

# Every request selector of the client's form program services, and the unknown "ZZ".
SELECTORS = ("! - < =O =S =V =W ? A B CV DE DW DM DQ DL DT DF DO DS DP ED EL FW FO FT FH FS FA "
             "G HO HZ I JA JD JL KG KS L MO MC MS N O PO PS QL QR QV R S UN UP UR V W X Y Z "
             "cR cV ZZ").split()
DEMO_NAMES = ["ilustracja.png", "okładka.jpg", "recenzja.docx", "skan strony.jpg",
              "spis treści.pdf", "strona tytułowa.jpeg"]


def file_text(name: str) -> str:
    return (FORMS / name).read_text(encoding="utf-8")


def as_sent(name: str) -> str:
    return "\r".join(line.rstrip() for line in file_text(name).rstrip("\n").split("\n"))


class ServicesCatalogueTestCase(CatalogueTestCase):
    def make_config(self) -> ServerConfig:
        return ServerConfig(catalogue=Catalogue(":memory:", DATA, services=True),
                            catalogue_params=True)


class ServicesKindTest(ServicesCatalogueTestCase):
    def test_parameters_declare_the_kind(self):
        c = self.client()
        text = c.request(b"\x1e").text()
        self.assertEqual(params.get(text, "rekordy"), "UNSACP")
        self.assertTrue(params.get(text, "formularze").endswith(
            "|C|Hasło przedmiotowe|P|Usługi programów formularza|K|Karta kontrolna "
            "(bez formularza)"))
        self.assertIn("{blob={id=P}{nam=skan}{nam=dokument}}", params.get(text, "struktura"))

    def test_demo_records(self):
        c = self.client("katalog")
        message, text = c.record_op("O", "P118")
        self.assertEqual(message, "")
        lines = text.split("\r")
        self.assertIn("*001Z.1.1.1.1=P118", lines)
        self.assertIn("597Z.1.1.1.1=P119", lines)
        self.assertIn("596Z.1.1.1.1=127.0.0.1:7101", lines)
        self.assertEqual(c.record_op("O", "P119")[0], "")
        self.assertEqual(c.record_op("O", "P120"), ["Rekord P120 nie istnieje"])

    def test_form_and_programs_are_served(self):
        c = self.client("katalog")
        self.assertEqual(c.record_op("F", "P"), ["", as_sent("EPR-P.txt")])
        self.assertEqual(c.record_op("A", "p"), ["", as_sent("ACT-P.txt")])

    def test_new_and_saved_records_of_the_kind(self):
        c = self.client("katalog")
        message, text = c.record_op("N", "P")
        self.assertEqual(message, "")
        self.assertTrue(text.startswith("L.1=00000nam a2200000 i 4500\r"))
        self.assertEqual(c.record_op("U", "P", "245Z.1.1.1.1=^aRekord dodany usługą N"),
                         ["", "P120"])

    def test_the_statistics_count_the_kind(self):
        from vesk.catalogue.reports import statistics
        text = statistics(self.server.config.catalogue.live(), False)
        self.assertIn("Stan na ", text)
        self.assertIn(": 127 rekordów.", text)
        self.assertIn("\r\n[PARAGRAF 20 0 0\r\nUsługi programów formularza: 2\r\n", text)


class ServicesOptionTest(unittest.TestCase):
    def test_without_the_option_nothing_changes(self):
        cat = Catalogue(":memory:", DATA)
        self.addCleanup(cat.close)
        self.assertEqual(cat.count(), 125)     # the demo structure's 8 records too
        self.assertIsNone(cat.kind("P"))
        cfg = ServerConfig(catalogue=cat, catalogue_params=True)
        self.assertEqual(params.get(cfg.parameter_string(), "rekordy"), "UNSAC")
        self.assertNotIn("{id=P}", cfg.parameter_string())
        self.assertEqual(cat.new_record_text("P"), ("", "Nieznany rodzaj rekordu: P"))

    def test_records_are_added_once_and_a_deleted_one_stays_deleted(self):
        with tempfile.TemporaryDirectory() as tmp:
            db = str(Path(tmp) / "c.sqlite")
            cat = Catalogue(db, DATA)            # built without the kind
            cat.close()
            cat = Catalogue(db, DATA, services=True)
            self.assertEqual(sorted(n for n, r in cat.records.items() if r.kind == "P"),
                             [118, 119])
            self.assertEqual(cat.store.blob_names("P118"), DEMO_NAMES)
            self.assertEqual(cat.delete("P119", 1), "")
            cat.close()
            cat = Catalogue(db, DATA, services=True)
            self.addCleanup(cat.close)
            self.assertEqual(cat.count(), 126)
            self.assertEqual(max(n for n in cat.records if n < 900), 119)


class ServicesFormTest(unittest.TestCase):
    def test_form_parses(self):
        result = formfiles.check(file_text("EPR-P.txt"))
        self.assertEqual(result.errors, [])
        self.assertEqual(result.elements["button"], len(SELECTORS) + 2)   # EL and CV twice
        for value in result.strings:
            self.assertNotRegex(value, r"[;{}]")

    def test_bound_variables_are_record_variables(self):
        bound = re.findall(r"\b(?:FIELD|MEMO)\s+'([^']*)'", file_text("EPR-P.txt"))
        self.assertEqual(bound, ["245Z.1.1.1.1", "597Z.1.1.1.1", "595Z.1.1.1.1",
                                 "596Z.1.1.1.1", "598Z.1.1.1.1", "599Z.1.1.1.1"])

    def test_every_service_has_a_button_and_a_request(self):
        """Each button is named "USLUGA." + a selector; the program builds a request for
        each (ELP: EL with a field text), and every selector of the services is there."""
        buttons = re.findall(r"BUTTON 'USLUGA\.([^']+)'", file_text("EPR-P.txt"))
        # ELP: EL with a field; CVK: CV with the second server of the run script
        twice = {"ELP": "EL", "CVK": "CV"}
        self.assertEqual(sorted(buttons), sorted(SELECTORS + list(twice)))
        program = file_text("ACT-P.txt")
        for selector in buttons:
            with self.subTest(selector):
                self.assertRegex(program, r"\n  IF S = '" + re.escape(selector) + r"'  Z = '"
                                 + re.escape(twice.get(selector, selector)))

    def test_programs_are_event_sections_in_the_clients_code_page(self):
        text = file_text("ACT-P.txt")
        text.encode("cp1250")
        lines = text.split("\n")
        headers = [i for i, line in enumerate(lines) if line.startswith("[")]
        self.assertEqual([lines[i] for i in headers], ["[SHOW INFO]", "[HELP USLUGA.<S>]"])
        for i in headers:
            self.assertRegex(lines[i + 1], r"^(BEGIN|PROCEDURE [A-Z_]+)$")
            self.assertTrue(all(line == "" or line.startswith("{") for line in lines[:headers[0]]))
        self.assertEqual((lines[headers[1] - 2], lines[headers[1] - 1]), ("END", ""))
        self.assertEqual(lines[-2:], ["END", ""])


class AttachedFilesTest(CatalogueTestCase):
    def test_the_demo_book_carries_every_kind_of_file(self):
        c = self.client()
        self.assertEqual(c.request(FILES, ("b", ord("L")), "U9").lines(),
                         ["".join(n + "|" for n in DEMO_NAMES)])
        self.assertEqual(c.request(FILES, ("b", ord("L")), "U8").lines(), [""])
        for name, data in attachments.demo_files():
            with self.subTest(name):
                self.assertEqual(c.request(FILES, ("b", ord("G")), "U9", name).download(), data)

    def test_the_large_file_comes_in_two_blocks(self):
        c = self.client()
        c.request(FILES, ("b", ord("G")), "U9", "skan strony.jpg")
        blocks = []
        while True:
            remaining, length = c.count(), c.int32()
            blocks.append(length)
            c.recv_exact(length)
            if length == remaining:
                break
        self.assertEqual(blocks, [10_000, 2_590])

    def test_file_kinds_by_their_bytes(self):
        files = dict(attachments.demo_files())
        self.assertEqual(len(files["skan strony.jpg"]), 12_590)
        for name in ("okładka.jpg", "strona tytułowa.jpeg", "skan strony.jpg"):
            self.assertEqual(files[name][:11], b"\xff\xd8\xff\xe0\x00\x10JFIF\x00")
            self.assertEqual(files[name][-2:], b"\xff\xd9")
        self.assertEqual(files["ilustracja.png"][:24],
                         b"\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x30\x00\x00\x00\x20")
        pdf = files["spis treści.pdf"]
        self.assertTrue(pdf.startswith(b"%PDF-1.4\n") and pdf.endswith(b"%%EOF\n"))
        xref = int(pdf.rsplit(b"startxref\n", 1)[1].split(b"\n")[0])
        self.assertTrue(pdf[xref:].startswith(b"xref\n0 6\n"))
        offsets = [int(line[:10]) for line in pdf[xref:].split(b"\n")[3:8]]
        for n, offset in enumerate(offsets, 1):
            self.assertTrue(pdf[offset:].startswith(f"{n} 0 obj\n".encode()), n)
        with zipfile.ZipFile(BytesIO(files["recenzja.docx"])) as z:
            self.assertEqual(z.namelist(), ["[Content_Types].xml", "_rels/.rels",
                                            "word/document.xml"])
            self.assertIn("<w:t>Recenzja</w:t>", z.read("word/document.xml").decode())

    def test_jpeg_scans_worked_out_by_hand(self):
        """8 × 8 of shade 128: DC difference 0 (code 00), end of block (00), padding
        1111 -> 0F.  16 × 8 of 138 and 118: DC 10 (category 4: 101, 1010), EOB 00; DC
        difference -20 (category 5: 110, -20 + 31 = 01011), EOB 00; padding 11111."""
        for width, shades, scan in ((8, [128], b"\x0f"), (16, [138, 118], b"\xb4\x65\x9f")):
            data = attachments.jpeg(width, 8, lambda x, y: shades[x])
            with self.subTest(width):
                self.assertEqual(data[-2 - len(scan):], scan + b"\xff\xd9")
                sof = data.index(b"\xff\xc0")
                self.assertEqual(data[sof:sof + 13],
                                 b"\xff\xc0\x00\x0b\x08\x00\x08" + struct.pack(">H", width)
                                 + b"\x01\x01\x11\x00")

    @unittest.skipUnless(shutil.which("convert"), "ImageMagick's convert is not installed")
    def test_outside_decoders_read_the_pictures(self):
        files = dict(attachments.demo_files())
        with tempfile.TemporaryDirectory() as tmp:
            for name, pixel, expected in (("okładka.jpg", "0,0", "gray(60)"),
                                          ("okładka.jpg", "8,8", "gray(100)"),
                                          ("ilustracja.png", "10,2", "srgb(50,16,205)")):
                path = Path(tmp) / name
                path.write_bytes(files[name])
                out = subprocess.run(["convert", str(path), "-format",
                                      f"%[pixel:p{{{pixel}}}]", "info:"],
                                     capture_output=True, text=True, timeout=30).stdout
                self.assertEqual(out.strip(), expected, name)

    @unittest.skipUnless(shutil.which("pdftotext"), "poppler-utils are not installed")
    def test_pdftotext_reads_the_pdf(self):
        files = dict(attachments.demo_files())
        with tempfile.TemporaryDirectory() as tmp:
            path = Path(tmp) / "spis.pdf"
            path.write_bytes(files["spis treści.pdf"])
            out = subprocess.run(["pdftotext", str(path), "-"], capture_output=True,
                                 text=True, timeout=30).stdout
            self.assertIn("3. Wyrazenia regularne", out)


class RecipeIndexesTest(ServicesCatalogueTestCase):
    def test_copies_from_a_start_text_after_the_restriction(self):
        """ED: the entry at prefix + text, else the one before it, else the last."""
        c = self.client()
        at = c.entry(FIRST, 6, 3, "2000", "0008")
        self.assertEqual((at[2], at[5]), ("20000008", "dostępny"))
        after = c.entry(FIRST, 6, 3, "2000", "0015")          # A11-A30 have no copies
        self.assertEqual(after[2], "20000031")
        self.assertEqual(c.entry(PREV, 6, 3, after[0], "2000")[2], "20000010")
        self.assertEqual(c.entry(FIRST, 6, 3, "2000", "0500"), [])
        self.assertEqual(c.entry(LAST, 6, 3, "2000")[2], "20000097")
        self.assertEqual(c.entry(FIRST, 6, 3, "", "20000008")[2], "20000008")

    def test_last_entry_and_value_by_record_and_field(self):
        """EL of later generations: the last entry of an index under 21 mode 5, then the
        value look-up of 21 mode 2 for its record."""
        c = self.client()
        last = c.entry(LAST, 21, 5, "EGZ 2000")
        self.assertEqual(last[1:5], ["U97", "", "20000097", "EGZ"])
        title = self.server.config.catalogue.record("U97").get("245Z.1.1.1.1")
        self.assertEqual(c.entry(FIRST, 21, 2, "U97|245Z.1.1.1.1")[5], title)

    def test_authority_headings(self):
        """I (22 mode 2, line 4 equal to the heading: line 5) and L (the last heading)."""
        c = self.client()
        entry = c.entry(FIRST, 22, 2, "A Shange, Ntozake", selector=4)
        self.assertEqual(entry[3], "Shange, Ntozake")
        self.assertTrue(entry[4].startswith("Shange, Ntozake\x1b&key=Shange, Ntozake\x1a"))
        self.assertEqual(c.entry(LAST, 22, 2, "A Sh")[3], "Shange, Ntozake")

    def test_value_lists(self):
        """S: index 8 mode 1 walked from the first entry; lines 2 and 3."""
        c = self.client()
        rows = [(e[1], e[2].rstrip()) for e in walk(c, 8, 1, "JEZ")]
        self.assertEqual(rows, [("pol", "  polski"), ("eng", "  angielski"),
                                ("ger", "  niemiecki"), ("fre", "  francuski"),
                                ("rus", "  rosyjski")])
        self.assertEqual([e[1] for e in walk(c, 8, 1, "lok")], ["W", "C", "M"])
        self.assertEqual(c.entry(GET, 8, 1, "LOKC")[1:2], ["C"])
        self.assertEqual(c.entry(FIRST, 8, 1, "XYZ"), [])

    def test_presentation_and_reader(self):
        """V (21 mode 1, line 7) and cV (18 mode 1, selector 2, line 6: a reader's
        description; a book's subjects as before)."""
        c = self.client()
        self.assertTrue(c.entry(FIRST, 21, 1, "P119", selector=5)[6]
                        .startswith("Rekord do prób usług może być zmieniony albo usunięty, "))
        reader = c.entry(FIRST, 18, 1, "A11", selector=2)
        self.assertEqual(reader[1], "A11")
        self.assertIn("Karta czytelnika: K000011", reader[5])
        self.assertEqual(c.entry(FIRST, 18, 1, "U1")[4], "HAS")


class FirstGenerationRecipeTest(LegacyTestCase):
    def test_recipes_of_the_first_generation(self):
        c = self.old()
        # EL: the last copy under a key
        last = c.entry(LAST, 6, 3, "2000")
        self.assertEqual((last[2], last[5]), ("20000097", "dostępny"))
        # I: index 9, line 3 the heading, line 4 its display
        entry = c.entry(FIRST, 9, 2, "A Shange, Ntozake", selector=4)
        self.assertEqual(entry[2], "Shange, Ntozake")
        # S: the families and the value lists
        self.assertEqual([e[1][:1] for e in walk(c, 8, 1, "051")], ["H", "R", "I"])
        self.assertEqual([e[1] for e in walk(c, 8, 1, "LOK")], ["W", "C", "M"])
        # the attached files by the record's first-generation key
        self.assertEqual(c.request(FILES, ("b", ord("L")), "9").lines(),
                         ["".join(n + "|" for n in DEMO_NAMES)])


if __name__ == "__main__":
    unittest.main()
