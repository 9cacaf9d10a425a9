"""Pictures: the picture files and their download (120), the cover of the brief
description, and the demonstration format with every command of the cell markup."""

import base64
import tempfile
import unittest
from pathlib import Path

from vesk.catalogue import Catalogue
from vesk.catalogue import display as d
from vesk.catalogue import pictures as pics
from vesk.catalogue.indexes import INDEXES
from vesk.catalogue.structure import BLOB_NAMES, PROGRAMS, REPORTS
from vesk.catalogue.views import describe

from .support import CatalogueTestCase

ESC, SUB = "\x1b", "\x1a"
DATA = Path(__file__).resolve().parents[1] / "data"
FOLDER = Path(__file__).resolve().parents[1] / "pictures"
PICTURES, REPORT = b"\x78", b"\x64"
GET, FIRST = 50, 55
UNESCAPED = {"1": 0x00, "2": 0x1A, "3": 0x1B, "4": 0x0D, "5": 0x7C}


def commands(line: str) -> list[tuple[str, str]]:
    """(letter, argument) of each command of a display line, read as a cell reads it:
    from ESC up to SUB or the end of the line."""
    out = []
    at = line.find(ESC)
    while at >= 0:
        end = line.find(SUB, at)
        end = len(line) if end < 0 else end
        out.append((line[at + 1:at + 2], line[at + 2:end]))
        at = line.find(ESC, end)
    return out


def unescape(text: str) -> bytes:
    """Inline picture data as cells read it: 8-bit characters; ESC 1..5 one byte each,
    ESC H a run of hexadecimal pairs up to the next ESC (dropped), the rest copied."""
    data = text.encode("latin-1")
    out = bytearray()
    i = 0
    while i < len(data):
        if data[i] == 0x1B:
            code = chr(data[i + 1])
            if code in UNESCAPED:
                out.append(UNESCAPED[code])
                i += 2
                continue
            if code == "H":
                end = data.find(b"\x1b", i + 2)
                end = len(data) if end < 0 else end
                out += bytes.fromhex(data[i + 2:end].decode("ascii"))
                i = end + 1
                continue
            raise AssertionError(f"ESC {code!r} in picture data")
        out.append(data[i])
        i += 1
    return bytes(out)


def split_action(argument: str) -> tuple[str, str]:
    """(action, rest) of an argument with "||", else ("", argument)."""
    action, sep, rest = argument.partition("||")
    return (action, rest) if sep else ("", argument)


class EscapedPictureDataTest(unittest.TestCase):
    def test_every_escape_and_runs(self):
        cases = (
            (b"", ""),
            (b"AB", "AB"),
            (b"\x00\x1a\x1b\x0d|", "\x1b1\x1b2\x1b3\x1b4\x1b5"),
            (b"a\xff\xd8b", "a\x1bHFFD8\x1bb"),
            (b"\xff", "\x1bHFF\x1b"),
            # a run goes on over bytes with escapes of their own and over "U"
            (b"\xff\x00|U\x0dz", "\x1bHFF007C550D\x1bz"),
            (b"x\x01\x7f\x80 ", "x\x1bH017F80\x1b "),
        )
        for data, text in cases:
            with self.subTest(data=data):
                self.assertEqual(d.escape_picture(data), text)
                self.assertEqual(unescape(text), data)

    def test_every_byte_round_trips(self):
        data = bytes(range(256)) * 2 + bytes(reversed(range(256)))
        text = d.escape_picture(data)
        self.assertEqual(unescape(text), data)
        self.assertTrue(all(ch == ESC or " " <= ch < "\x7f" for ch in text))
        self.assertNotIn("|", text)
        self.assertNotIn(ESC + "U", text)


class PictureFolderTest(unittest.TestCase):
    def test_the_files(self):
        folder = pics.PictureFolder(FOLDER)
        names = folder.names()
        for name in (pics.NO_COVER, pics.NO_COVER_LARGE, pics.STAR, pics.GEAR, pics.BADGE,
                     pics.SEAL, "okladka-9.jpg", "okladka-9-duza.jpg", "okladka-41.png"):
            with self.subTest(name=name):
                self.assertIn(name, names)
                self.assertLess(len(folder.read(name)), 10_000)
        self.assertNotIn("kolekcja.bmp", names)
        for name in names:
            data = folder.read(name)
            with self.subTest(name=name):
                if name.lower().endswith(".png"):
                    self.assertTrue(data.startswith(b"\x89PNG\r\n\x1a\n"))
                else:
                    self.assertTrue(data.startswith(b"\xff\xd8") and data.endswith(b"\xff\xd9"))
        self.assertEqual(folder.cover(9), ("okladka-9.jpg", "okladka-9-duza.jpg"))
        self.assertEqual(folder.cover(41), ("okladka-41.png", "okladka-41-duza.jpg"))
        self.assertEqual(folder.cover(8), ("", ""))

    def test_names_that_name_no_picture(self):
        folder = pics.PictureFolder(FOLDER)
        for name in ("", "../pictures/okladka-9.jpg", "..", "pictures/okladka-9.jpg",
                     "..\\okladka-9.jpg", "C:okladka-9.jpg", "/etc/passwd", "nie-ma.jpg"):
            with self.subTest(name=name):
                self.assertIsNone(folder.read(name))

    def test_a_missing_folder_has_no_pictures(self):
        folder = pics.PictureFolder(FOLDER / "nie-ma")
        self.assertEqual(folder.names(), frozenset())
        self.assertIsNone(folder.read(pics.STAR))
        self.assertEqual(folder.cover(9), ("", ""))


class DisplayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cat = Catalogue(":memory:", DATA)

    @classmethod
    def tearDownClass(cls):
        cls.cat.close()

    def test_covers_of_every_third_bibliographic_record(self):
        # the records of the MARC files (the demo structure's have no covers)
        bibliographic = [r for r in self.cat.live() if not r.authority and r.number < 900]
        covered = [r.key for r in bibliographic if self.cat.pictures.cover(r.number)[0]]
        self.assertEqual(covered, [r.key for r in bibliographic[2::3]])
        self.assertEqual(covered[:4], ["U3", "U6", "U9", "U32"])
        for r in self.cat.live():
            small, large = self.cat.pictures.cover(r.number)
            with self.subTest(record=r.key):
                self.assertEqual(bool(small), r.key in covered)
                if small:
                    self.assertEqual(small.rsplit(".", 1)[1], "png" if r.kind == "N" else "jpg")
                    self.assertEqual(large, f"okladka-{r.number}-duza.jpg")

    def test_the_brief_description_shows_the_cover(self):
        cases = (("U9", "okladka-9.jpg", "okladka-9-duza.jpg"),
                 ("N41", "okladka-41.png", "okladka-41-duza.jpg"))
        for key, small, large in cases:
            with self.subTest(key=key):
                for selector in (0, 1):
                    text = describe(self.cat, self.cat.record(key), selector)
                    self.assertTrue(text.startswith(f"{ESC}BJPG {large}||{small}{SUB}{ESC}SB{SUB}"),
                                    text)
        text = describe(self.cat, self.cat.record("U9"), 1)
        self.assertIn(f'{ESC}Lzapytanie"Autor" RÓWNY "Lowe, Vincent (Vincent D.)"'
                      f'||Lowe, Vincent (Vincent D.){SUB}', text)
        self.assertIn(f'Temat: {ESC}Lzapytanie"Temat" RÓWNY "Perl (Computer program language)"',
                      text)
        self.assertTrue(text.endswith(f"{ESC}CG{SUB}Książka U9{ESC}C0{SUB}"), text)
        plain = describe(self.cat, self.cat.record("U8"), 1)
        self.assertTrue(plain.startswith(f"{ESC}SB{SUB}Programming Perl{ESC}S{SUB}"), plain)
        self.assertNotIn(f"{ESC}B", plain)
        # the footer's colour tells the kind
        for key, footer in (("N41", f"{ESC}CB{SUB}Muzyka (nuty, nagrania) N41{ESC}C0{SUB}"),
                            ("A13", f"{ESC}CR{SUB}Hasło osobowe A13{ESC}C0{SUB}")):
            with self.subTest(key=key):
                self.assertTrue(describe(self.cat, self.cat.record(key), 1).endswith(footer))
        # --hostile-link: the footer carries a link with the action asked for
        d.HOSTILE_LINK = "@sh|-c x"
        try:
            self.assertTrue(describe(self.cat, self.cat.record("U9"), 1).endswith(
                f"{ESC}CG{SUB}Książka U9{ESC}C0{SUB} {ESC}L@sh|-c x||uruchom{SUB}"))
        finally:
            d.HOSTILE_LINK = ""

    def test_the_demonstration_format_uses_every_command(self):
        self.assertIn((d.DEMO, "Opis demonstracyjny", "prezentacja"), d.FORMATS)
        folder = self.cat.pictures
        badge, seal = folder.read(pics.BADGE), folder.read(pics.SEAL)
        report_forms = {r.name for r in REPORTS if r.form}
        programs = {p.name for p in PROGRAMS if not p.options}
        tabs = {i.label for i in INDEXES}
        for r in self.cat.live():
            text = describe(self.cat, r, d.DEMO)
            with self.subTest(record=r.key):
                self.assertNotIn("\r", text)
                found = commands(text)
                letters = {letter for letter, _ in found}
                self.assertEqual(letters, set("/CRSHXYABIJL?"))
                args = {}
                for letter, arg in found:
                    args.setdefault(letter, []).append(arg)
                self.assertTrue({"0", "B", "G", "L", "R", "Y"} <= set(args["C"]))
                self.assertTrue(any(a.startswith("$") and len(a) == 7 for a in args["C"]))
                self.assertEqual(args["R"], [d.DEMO_BACKGROUND])
                self.assertTrue({"B", "I", "BI", ""} <= set(args["S"]))
                self.assertEqual(args["H"], ["1.3", "1"])
                self.assertEqual(args["X"], ["20", "0"])
                self.assertEqual(args["Y"], ["3"])
                self.assertEqual(args["A"], ["H", "V", "L"])

                # file pictures: a plain one, one with a program's hint, one that opens
                # the large cover; every file is a picture of the folder
                pictures = [split_action(a) for a in args["B"]]
                self.assertIn(("", pics.STAR), pictures)
                for action, file in pictures:
                    self.assertIn(file, folder.names())
                operation = next(a for a, _ in pictures if a.startswith("OPERACJA"))
                self.assertIn(operation[8:].split("|")[0], programs)
                shown = next(a for a, _ in pictures if a.startswith("JPG"))
                self.assertIn(shown[4:], folder.names())
                self.assertTrue(shown.endswith(".jpg"))
                if not r.authority and folder.cover(r.number)[0]:
                    self.assertEqual(pictures[0], ("JPG " + folder.cover(r.number)[1],
                                                   folder.cover(r.number)[0]))

                # the inline picture: the JPEG itself once unescaped
                (inline,) = args["I"]
                action, data = split_action(inline)
                self.assertTrue(action.startswith('zapytanie"Rodzaj rekordu" RÓWNY'))
                self.assertEqual(unescape(data), badge)
                self.assertTrue(unescape(data).startswith(b"\xff\xd8"))

                # the Base64 picture: two characters, identifier, "||", two characters
                (coded,) = args["J"]
                identifier, _, rest = coded[2:].partition("||")
                self.assertEqual(identifier, r.key)
                picture = base64.b64decode(rest[2:], validate=True)
                self.assertTrue(picture.startswith(b"\xff\xd8"))
                self.assertEqual(picture, seal)
                self.assertEqual(unescape(picture.decode("latin-1")), picture)

                # links of the three forms, with actions clients carry out
                links = args["L"]
                with_text = [split_action(a)[0] for a in links if "||" in a]
                one_piece = [a for a in links if "||" not in a]
                self.assertIn(f"kolekcja|{r.key}", one_piece)            # action "|" text
                self.assertIn("powiazania", one_piece)                   # plain
                self.assertIn(f"Numer rekordu|{r.key}", one_piece)       # index "|" record
                for word in ("zapytanie", "STRUKTURA", "RAPORT", "JPG "):
                    self.assertTrue(any(a.startswith(word) for a in with_text), word)
                # an attached file of a name the record's kind may carry
                blobs = [a[4:] for a in with_text if a.startswith("BLOB")]
                self.assertEqual(blobs, list(BLOB_NAMES.get(r.kind, ()))[:1])
                rekord = next(a for a in with_text if a.startswith("rekord"))
                number, _, tab = rekord[6:].partition(" ")
                self.assertEqual((number, tab in tabs), (r.key, True))
                report = next(a for a in with_text if a.startswith("RAPORT"))
                self.assertIn(report[6:].split("|")[0], report_forms)
                self.assertTrue(report.endswith(f"|#.1|{r.key}"))
                self.assertEqual(any(a.startswith("&op=W&sn=") for a in with_text),
                                 not r.authority)
                self.assertIn(next(a for a in with_text if a.startswith("JPG "))[4:],
                              folder.names())

                # the check mark of the local collection, after the picture it shows
                self.assertEqual(args["?"], [f"kolekcja|{r.key}||{pics.STAR}"])
                self.assertLess(text.index(f"{ESC}B{pics.STAR}{SUB}"),
                                text.index(f"{ESC}?kolekcja|"))
                self.assertTrue(text.endswith(d.footer(r)))

    def test_records_without_a_cover_show_a_stand_in(self):
        text = describe(self.cat, self.cat.record("U8"), d.DEMO)
        self.assertIn(f"{ESC}BJPG {pics.NO_COVER_LARGE}||{pics.NO_COVER}{SUB}", text)
        self.assertIn(f"{ESC}BOPERACJAPrzebuduj indeksy|#.1|U8||{pics.GEAR}{SUB}", text)

    def test_another_picture_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            cat = Catalogue(":memory:", DATA, pictures=folder)
            try:
                self.assertFalse(describe(cat, cat.record("U9"), 1).startswith(ESC + "B"))
                demo = {letter for letter, _ in commands(describe(cat, cat.record("U9"), d.DEMO))}
                self.assertNotIn("I", demo)       # no picture to send inside the text
                self.assertNotIn("J", demo)
            finally:
                cat.close()


class PicturesOptionTest(unittest.TestCase):
    def test_the_folder_option(self):
        from vesk.cli import build_parser
        self.assertEqual(Path(build_parser().parse_args([]).pictures), FOLDER)
        self.assertEqual(build_parser().parse_args(["--pictures", "obrazy"]).pictures, "obrazy")


class PicturesOverTheWireTest(CatalogueTestCase):
    def test_download(self):
        c = self.client("katalog")
        for name in ("okladka-9.jpg", "okladka-41.png", "okladka-9-duza.jpg", pics.STAR):
            with self.subTest(name=name):
                data = (FOLDER / name).read_bytes()
                self.assertEqual(c.request(PICTURES, ("b", 1), name).download(), data)
                self.assertEqual(c.request(PICTURES, ("b", 2), name).lines(),
                                 [f"Obraz {name}: {len(data)} bajtów"])
        for name in ("okladka-8.jpg", "kolekcja.bmp", "../pictures/okladka-9.jpg",
                     "../devserver/pictures/okladka-9.jpg", "pictures/okladka-9.jpg",
                     "..\\pictures\\okladka-9.jpg", ".."):
            with self.subTest(name=name):
                self.assertIsNone(c.request(PICTURES, ("b", 1), name).download())
                self.assertEqual(c.request(PICTURES, ("b", 2), name).lines(),
                                 [f"Brak obrazu {name}"])

    def test_uploads_come_first_and_keep_to_plain_names(self):
        c = self.client("katalog")
        c.request(PICTURES, ("b", 3), "okladka-9.jpg").upload(b"\xff\xd8nowa\xff\xd9")
        self.assertEqual(c.lines(), [""])
        self.assertEqual(c.request(PICTURES, ("b", 1), "okladka-9.jpg").download(),
                         b"\xff\xd8nowa\xff\xd9")
        c.request(PICTURES, ("b", 3), "../okladka.jpg").upload(b"x")
        self.assertEqual(c.lines(), ["Niedozwolona nazwa obrazu ../okladka.jpg"])
        self.assertIsNone(c.request(PICTURES, ("b", 1), "../okladka.jpg").download())

    def test_the_cells_pictures_can_be_fetched(self):
        """Every file a cell of either format names comes down with request 120."""
        for utf8 in (True, False):
            c = self.client("czytelnik", utf8=utf8)
            for key in ("U9", "N41", "U8", "A13"):
                for selector in (1, d.DEMO):
                    with self.subTest(utf8=utf8, key=key, selector=selector):
                        text = c.entry(FIRST, 21, 1, key, selector=selector)[6]
                        found = commands(text)
                        files = []
                        for letter, argument in found:
                            action, file = split_action(argument)
                            if letter == "B":
                                files.append(file)
                            if letter in "BL" and action.startswith("JPG "):
                                files.append(action[4:])
                        self.assertEqual(bool(files), key in ("U9", "N41") or selector == d.DEMO)
                        for name in files:
                            self.assertIsNotNone(
                                c.request(PICTURES, ("b", 1), name).download(), name)
                        if selector == d.DEMO:
                            (inline,) = [a for letter, a in found if letter == "I"]
                            self.assertEqual(unescape(split_action(inline)[1]),
                                             (FOLDER / pics.BADGE).read_bytes())

    def test_an_entrys_heading_comes_after_the_placing_commands(self):
        """The demonstration format sets the top of its first line, so the heading of
        an index entry goes after that, not before."""
        c = self.client()
        head = f"{ESC}R{d.DEMO_BACKGROUND}{SUB}{ESC}Y3{SUB}{ESC}BJPG {pics.NO_COVER_LARGE}||"
        author = c.entry(GET, 2, 2, "AUT:wall larry|U8", selector=d.DEMO)[5]
        self.assertTrue(author.startswith(head), author[:80])
        self.assertIn(f"{ESC}CB{SUB}{ESC}SB{SUB}Wall, Larry{ESC}S{SUB}{ESC}C0{SUB}{ESC}/{SUB}"
                      f"{ESC}H1.3{SUB}{ESC}SB{SUB}Programming Perl{ESC}S{SUB}", author)
        copy = c.entry(FIRST, 6, 3, "20000008", selector=d.DEMO)[13]
        self.assertTrue(copy.startswith(head), copy[:80])
        self.assertIn(f"{SUB}{ESC}SB{SUB}Egzemplarz 20000008{ESC}S{SUB}, sygn. ", copy)
        self.assertTrue(copy.endswith(f"{ESC}/{SUB}{ESC}L&op=W&sn=20000008||Zamów lub "
                                      f"zarezerwuj{SUB}"))
        self.assertEqual(c.entry(GET, 2, 2, "AUT:wall larry|U8", selector=1)[5],
                         f"{ESC}CB{SUB}{ESC}SB{SUB}Wall, Larry{ESC}S{SUB}{ESC}C0{SUB}{ESC}/{SUB}"
                         + c.entry(FIRST, 21, 1, "U8", selector=1)[6])

    def test_a_report_by_name_for_one_record(self):
        c = self.client()
        card = c.request(REPORT, ("b", 3), 2, "HASLA|T|#.1|U9|").download().decode("cp1250")
        self.assertIn("Perl programmer's interactive workbook", card)
        self.assertIn("Liczba rekordów: 1", card)


if __name__ == "__main__":
    unittest.main()
