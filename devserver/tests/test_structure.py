"""The structure text: the syntax of every element kind against literal text, the
catalogue description a client loads from it by taking elements out, and that all it
declares is really served."""

import unittest

from vesk.catalogue.structure import structure_text
from vesk.config import ServerConfig
from vesk import params

from .support import CatalogueTestCase

CR = "\r"
REPORT = b"\x64"


# --- a reader of the structure text, written from the syntax alone -----------------------

def _close(text: str, start: int) -> int:
    """The index of the brace that closes the element opening at ``start``."""
    depth = 0
    for i in range(start, len(text)):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        if depth == 0:
            return i
    raise ValueError("unclosed element")


def take(text: str, name: str) -> tuple[str, str]:
    """Takes the first element named ``name`` out of ``text``: (its value, the text
    without it); ("", text) when there is none."""
    i = 0
    while i < len(text):
        if text[i] != "{":
            i += 1
            continue
        j = _close(text, i)
        inner = text[i + 1:j]
        el_name, eq, value = inner.partition("=")
        if el_name == name:
            return (value if eq else ""), text[:i] + text[j + 1:]
        i = j + 1
    return "", text


def take_all(text: str, name: str) -> tuple[list[str], str]:
    """Takes elements out until the value comes back empty."""
    out = []
    while True:
        value, text = take(text, name)
        if not value:
            return out, text
        out.append(value)


def fields(value: str, *names: str) -> dict[str, str]:
    out = {}
    for n in names:
        out[n], value = take(value, n)
    return out


def load(text: str) -> dict:
    """The catalogue description, in the order a client loads it."""
    d = {}
    xs, text = take_all(text, "x")
    d["indexes"] = [fields(x, "nam", "tab", "ind", "pre", "khw") for x in xs]
    ws, text = take_all(text, "w")
    d["authority"] = []
    for w in ws:
        head = fields(w, "id", "nam")
        inner, _ = take_all(take(take(w, "id")[1], "nam")[1], "x")
        head["indexes"] = [fields(x, "nam", "tab", "ind", "pre") for x in inner]
        d["authority"].append(head)
    ixf, text = take(text, "ixf")
    ixf = fields(ixf, "par", "act")
    qs, text = take_all(text, "q")
    d["criteria"] = []
    for q in qs:
        c = fields(q, "nam", "typ", "par", "act", "khw", "opt")
        if c["typ"] == "INDEX":
            c["par"] = c["par"] or ixf["par"]
            c["act"] = c["act"] or ixf["act"]
        d["criteria"].append(c)
    for key, name in (("structures", "s"), ("sorts", "sd")):
        values, text = take_all(text, name)
        d[key] = [fields(v, "nam")["nam"] for v in values]
    for key, name, inner in (
            ("formats", "f", ("nam", "typ", "id")),
            ("reports", "r", ("nam", "fat", "lan", "ico", "par", "win", "act", "opt", "id")),
            ("programs", "p", ("nam", "id", "par", "act", "opt", "cal", "aft", "app", "fat")),
            ("filters", "c", ("nam", "id"))):
        values, text = take_all(text, name)
        d[key] = [fields(v, *inner) for v in values]
    blobs, text = take_all(text, "blob")
    d["blob"] = {}
    for b in blobs:
        kind, rest = take(b, "id")
        d["blob"][kind] = take_all(rest, "nam")[0]
    multimedia, text = take(text, "multimedia")
    d["multimedia"] = fields(multimedia, "nam", "par")
    czt, text = take(text, "czt")
    d["readers"] = [fields(x, "nam", "id") for x in take_all(czt, "x")[0]]
    d["rest"] = text
    return d


INDEX_FORM = CR.join([
    "BEGIN",
    "LABEL 'Szukany tekst:' ON 5, 12",
    "FIELD 'C.1' ON 130, 10, 260",
    "LABEL 'Porównanie:' ON 5, 42",
    "COMBO 'C.2' MASK 'POCZĄTEK|początek pola|SŁOWO|początek słowa|RÓWNY|pełne pole|"
    "LICZBA|liczba od-do|WZORZEC|wzorzec tekstu|' ON 130, 40, 160",
    "TEXT 'INFO' ON 5, 72, 385, 20",
    "END"])
INDEX_ACT = CR.join(["[SHOW INFO]", "BEGIN",
                     "PRINT('Wpisz początek hasła albo wybierz inny sposób porównania.')",
                     "END"])


class SyntaxTest(unittest.TestCase):
    """One literal element of every kind, exactly as it stands in the text."""

    LITERALS = (
        # x: an index tab, restriction and authority file present even when empty
        "{x={nam=Numer rekordu}{tab=1}{ind=1}{pre=}{khw=}}",
        "{x={nam=Autor}{tab=2}{ind=2}{pre=}{khw=A}}",
        "{x={nam=Rok wydania}{tab=21}{ind=5}{pre=ROK}{khw=}}",
        # ixf: the form and program of INDEX criteria
        "{ixf={par=" + INDEX_FORM + "}{act=" + INDEX_ACT + "}}",
        # q: criteria with and without their own form
        "{q={nam=Autor}{typ=INDEX}{khw=A}}",
        "{q={nam=Słowa}{typ=TEKST}{opt=N}}",
        "{q={nam=Rok wydania}{typ=INDEX}{par=BEGIN\rLABEL 'Rok lub zakres od-do:' ON 5, 12\r"
        "FIELD 'C.1' LIMIT 9 ON 150, 10, 100\rCOMBO 'C.2' MASK 'LICZBA|liczba od-do|' ON 150, "
        "40, 120\rTEXT 'INFO' ON 5, 72, 385, 20\rEND}{act=[SHOW INFO]\rBEGIN\r"
        "PRINT('Na przykład 1990-1999, 2000- albo -1950.')\rEND}}",
        # s, sd
        "{s={nam=Rekordy bibliograficzne}}{s={nam=Rekordy wzorcowe}}",
        "{sd={nam=Autor}}{sd={nam=Tytuł}}{sd={nam=Rok wydania}}{sd={nam=Numer}}",
        # f
        "{f={nam=KHW}{typ=KHW}{id=4}}{f={nam=Opis do odsyłacza}{typ=referencja}{id=5}}",
        # r: with a form, with a window, and without either
        "{r={nam=Karty katalogowe}{fat=Wydruki}{lan=KARTA}{par=BEGIN\r"
        "LABEL 'Hasła przedmiotowe:' ON 5, 12\rCOMBO 'HASLA' MASK 'T|drukuj|N|pomiń|' ON 150, "
        "10, 120\rEND}{id=2}}",
        "{r={nam=Statystyka katalogu}{lan=FORMAT}{win=BEGIN\rLABEL 'Statystyka katalogu "
        "według rodzajów rekordów' ON 5, 12\rCOMBO 'EGZ' MASK 'T|z liczbą egzemplarzy|N|bez "
        "liczby egzemplarzy|' ON 5, 40, 220\rEND}{id=5}}",
        "{r={nam=Pobierz ikonę}{opt=B}{id=9}}",
        # p
        "{p={nam=Przebuduj indeksy}{id=1}{cal=PRZEBUDUJ}{aft=U}{app=katalog}}",
        "{p={nam=Dopisz uwagę}{id=2}{par=BEGIN\rLABEL 'Treść uwagi:' ON 5, 12\r"
        "MEMO 'UWAGA' LIMIT 200 ON 110, 10, 280, 60\rTEXT 'INFO' ON 5, 80, 385, 20\rEND}"
        "{act=[SHOW INFO]\rBEGIN\rPRINT('Uwaga zostanie dopisana do wybranych rekordów w "
        "polu 500.')\rEND}{opt=LRS}{cal=UWAGA}{fat=1}}",
        # c
        "{c={nam=Pomiń rekordy wzorcowe}{id=1}}{c={nam=Tylko rekordy z egzemplarzami}{id=2}}"
        "{c={nam=Pomiń rekordy usunięte}{id=3}}",
        # blob
        "{blob={id=U}{nam=okładka}{nam=spis treści}}{blob={id=N}{nam=okładka}{nam=nagranie}}",
        # multimedia
        "{multimedia={nam=Pobierz fragment pliku}{par=BEGIN\rLABEL 'Strony (np. 1-3):' ON 5, "
        "12\rFIELD 'STRONY' LIMIT 20 ON 130, 10, 120\rEND}}",
        # czt
        "{czt={x={nam=Czytelnicy według nazwiska}{id=3}}"
        "{x={nam=Czytelnicy według numeru karty}{id=4}}}",
        # w, last
        "{w={id=A}{nam=Kartoteka haseł osobowych}{x={nam=Hasło osobowe}{tab=22}{ind=2}{pre=A}}}"
        "{w={id=C}{nam=Kartoteka haseł przedmiotowych}{x={nam=Hasło przedmiotowe}{tab=22}"
        "{ind=2}{pre=C}}}",
    )

    def test_every_kind_literally(self):
        text = structure_text()
        for literal in self.LITERALS:
            with self.subTest(literal=literal[:40]):
                self.assertIn(literal, text)
        self.assertTrue(text.endswith(self.LITERALS[-1]))

    def test_order_of_the_kinds(self):
        text = structure_text()
        firsts = [text.index("{" + kind + "=") for kind in
                  ("x", "ixf", "q", "s", "sd", "f", "r", "p", "c", "blob", "multimedia",
                   "czt", "w")]
        self.assertEqual(firsts, sorted(firsts))
        # every top-level x before the first element holding inner x elements
        self.assertLess(text.rindex("{x={nam=Kartoteka przedmiotowa}"), text.index("{czt="))

    def test_values_hold_no_stray_braces_nor_ampersands(self):
        text = structure_text()
        self.assertNotIn("&", text)
        depth = 0
        for ch in text:
            depth += {"{": 1, "}": -1}.get(ch, 0)
            self.assertGreaterEqual(depth, 0)
        self.assertEqual(depth, 0)

    def test_it_is_the_last_parameter(self):
        text = ServerConfig(catalogue_params=True, extra_params=[("raporty", ":6001")]
                            ).parameter_string()
        self.assertTrue(text.endswith("&struktura=" + structure_text()))
        self.assertEqual(params.get(text, "raporty"), ":6001")


class TakeOutTest(unittest.TestCase):
    """The take-out rule and the lists it reads, on the served text."""

    def test_take_out_keeps_the_elements_before(self):
        value, rest = take("{a=1}{b={c=2}}{b=3}", "b")
        self.assertEqual((value, rest), ("{c=2}", "{a=1}{b=3}"))
        self.assertEqual(take("{a}{b=1}", "a"), ("", "{b=1}"))
        self.assertEqual(take_all("{x=1}{y=2}{x=}{x=3}", "x"), (["1"], "{y=2}{x=3}"))

    def test_the_description(self):
        d = load(structure_text())
        self.assertEqual([(i["nam"], i["tab"], i["ind"], i["pre"], i["khw"])
                          for i in d["indexes"]], [
            ("Numer rekordu", "1", "1", "", ""), ("Autor", "2", "2", "", "A"),
            ("Tytuł", "3", "2", "", ""), ("Temat", "18", "2", "", "C"),
            ("Wydawca", "7", "2", "", ""), ("Rok wydania", "21", "5", "ROK", ""),
            ("Egzemplarz", "6", "3", "", ""), ("Sygnatura", "6", "4", "", ""),
            ("Kartoteka osobowa", "21", "5", "WZA", "A"),
            ("Kartoteka przedmiotowa", "21", "5", "WZC", "C")])
        self.assertEqual([(a["id"], a["nam"], [(x["nam"], x["tab"], x["ind"], x["pre"])
                                                for x in a["indexes"]])
                          for a in d["authority"]], [
            ("A", "Kartoteka haseł osobowych", [("Hasło osobowe", "22", "2", "A")]),
            ("C", "Kartoteka haseł przedmiotowych", [("Hasło przedmiotowe", "22", "2", "C")])])
        criteria = {c["nam"]: c for c in d["criteria"]}
        self.assertEqual(len(criteria), 12)
        self.assertEqual((criteria["Autor"]["par"], criteria["Autor"]["act"]),
                         (INDEX_FORM, INDEX_ACT))              # taken from ixf
        self.assertIn("'LICZBA|liczba od-do|'", criteria["Rok wydania"]["par"])
        self.assertEqual((criteria["Słowa"]["typ"], criteria["Słowa"]["par"],
                          criteria["Słowa"]["opt"]), ("TEKST", "", "N"))
        self.assertEqual(d["structures"], ["Rekordy bibliograficzne", "Rekordy wzorcowe"])
        self.assertEqual(d["sorts"], ["Autor", "Tytuł", "Rok wydania", "Numer"])
        self.assertEqual([(f["id"], f["typ"]) for f in d["formats"]],
                         [("1", "prezentacja"), ("2", "prezentacja"), ("3", "prezentacja"),
                          ("4", "KHW"), ("5", "referencja"), ("6", "prezentacja"),
                          ("7", "struktura"), ("8", "drzewo"), ("9", "export"), ("10", "egzemplarze"),
                          ("11", "konta"), ("12", "inwentarz")])
        self.assertEqual([(r["id"], r["lan"], r["fat"], r["ico"], bool(r["par"]),
                           bool(r["win"])) for r in d["reports"]], [
            ("1", "TEXT", "", "lista.bmp", True, False),
            ("2", "KARTA", "Wydruki", "", True, False),
            ("3", "TEXT", "Wydruki", "", True, False),
            ("4", "TABELA", "Wydruki", "tabela.bmp", True, False),
            ("5", "FORMAT", "", "", False, True),
            ("6", "TABELA", "Wydruki", "karty.bmp", True, False),
            ("7", "TABELA", "Wydruki", "", True, False),
            ("8", "ETYKIETA", "Wydruki", "", True, False),
            ("10", "PLIK", "Eksport", "", True, False),
            ("11", "PLIK", "Eksport", "", False, True),
            ("9", "", "", "", False, False)])
        self.assertEqual([(r["id"], r["opt"]) for r in d["reports"] if r["opt"]],
                         [("10", "egzemplarze*.csv"), ("11", "katalog*.csv"), ("9", "B")])
        self.assertEqual([(p["id"], p["opt"], p["cal"], p["aft"]) for p in d["programs"]],
                         [("1", "", "PRZEBUDUJ", "U"), ("2", "LRS", "UWAGA", ""), ("3", "", "WIAZANIE|LINK", ""),
                          ("4", "", "ZAMPROL|KARTA|%KARTA%|HASLO|%HASLO%|", ""),
                          ("5", "", "ZAMMAIL|KARTA|%KARTA%|HASLO|%HASLO%|", "")])
        self.assertEqual([f["id"] for f in d["filters"]], ["1", "2", "3"])
        self.assertEqual(d["blob"], {"U": ["okładka", "spis treści"],
                                     "N": ["okładka", "nagranie"], "S": ["okładka"],
                                     "A": ["zdjęcie"]})
        self.assertEqual(d["multimedia"]["nam"], "Pobierz fragment pliku")
        self.assertEqual(d["readers"], [{"nam": "Czytelnicy według nazwiska", "id": "3"},
                                        {"nam": "Czytelnicy według numeru karty", "id": "4"}])
        self.assertEqual(d["rest"], "")                       # nothing left unread


class ServedTest(CatalogueTestCase):
    """Everything the structure text declares answers."""

    def setUp(self):
        super().setUp()
        self.d = load(structure_text())

    def test_index_tabs_authority_indexes_and_reader_indexes_answer(self):
        c = self.client()
        cursors = [(i["nam"], int(i["tab"]), int(i["ind"]), i["pre"]) for i in self.d["indexes"]]
        cursors += [(x["nam"], int(x["tab"]), int(x["ind"]), x["pre"])
                    for a in self.d["authority"] for x in a["indexes"]]
        cursors += [(r["nam"], 18, int(r["id"]), "") for r in self.d["readers"]]
        for label, code, mode, restriction in cursors:
            with self.subTest(label=label):
                first = c.entry(55, code, mode, restriction, selector=1)
                self.assertTrue(first, label)
                self.assertTrue(c.entry(56, code, mode, first[0], restriction), label)
        reader = c.entry(55, 18, 4, "", selector=1)
        self.assertEqual(reader[:5], ["CZK:k000011|A11", "A11", "A", "K000011", "CZK"])
        self.assertIn("Karta czytelnika: K000011", reader[5])

    def test_formats_are_display_selectors(self):
        c = self.client()
        shown = {f["id"]: c.entry(55, 21, 1, "U8", selector=int(f["id"]))[6]
                 for f in self.d["formats"]}
        # a different form each, but for the tree, which is the structure on this generation
        self.assertEqual(shown.pop("8"), shown["7"])
        self.assertEqual(len(set(shown.values())), len(shown))
        self.assertEqual(shown["5"], "Programming Perl / Wall, Larry, 2000")

    def test_criteria_and_sort_orders_run_as_queries(self):
        c = self.client()
        for crit in self.d["criteria"]:
            with self.subTest(criterion=crit["nam"]):
                number, count = c.request(b"\x0f", f'"{crit["nam"]}"').lines()[:2]
                self.assertGreater(int(count), 0)
        # what the ixf form and the year form give back
        for query, count in (('"Autor" "C.1|wall|C.2|POCZĄTEK|"', "1"),
                             ('"Słowa w opisie"  SŁOWO "programming"  LUB  SŁOWO "dbi"', "3"),
                             ('"Wyrażenie" SŁOWO "programming" I SŁOWO "perl"', "3"),
                             ('"Rok wydania" "C.1|1999-2000|C.2|LICZBA|"', "12"),
                             ('"Tytuł" "C.1|perl\x1b1dbi|C.2|SŁOWO|"', "1")):
            with self.subTest(query=query):
                self.assertEqual(c.request(b"\x0f", query).lines()[1], count)
        for name in self.d["sorts"]:
            with self.subTest(sort=name):
                self.assertEqual(c.request(b"\x0f", f'SORTUJ "{name}" autor=wall').lines()[1],
                                 "1")

    def test_reports_produce(self):
        c = self.client()
        number = int(c.request(b"\x0f", 'REKORD "U8|U2|"').lines()[0])
        for r in self.d["reports"]:
            rid = int(r["id"])
            with self.subTest(report=r["nam"]):
                if r["par"]:
                    data = c.request(REPORT, ("b", 6), number, rid, "||").download()
                    self.assertTrue(data)
                    self.assertTrue(c.request(REPORT, ("b", 7), rid, "||", "U8|").download())
                elif r["win"]:
                    data = c.request(REPORT, ("b", 3), rid, "EGZ|T|").download()
                    self.assertIn(b"[PARAGRAF" if r["lan"] == "FORMAT" else b";", data)
                if r["ico"]:
                    icon = c.request(REPORT, ("b", 3), 9, f"BMP|{r['ico']}|").download()
                    self.assertEqual((icon[:2], len(icon)), (b"BM", 54 + 24 * 24 * 3))
        self.assertIsNone(c.request(REPORT, ("b", 3), 9, "nic").download())

    def test_table_report(self):
        c = self.client()
        text = c.request(REPORT, ("b", 7), 4, "LOKALIZACJA|wypoż|", "U8|U2|A13|").download()
        lines = text.decode("cp1250").split("\r\n")
        end = lines.index("[END]")
        self.assertTrue(lines[0].startswith("[REPORT "))
        self.assertEqual(lines[end + 1:], [
            "&egz=20000008&syg=QA76.73.P22 W35 2000&lok=Wypożyczalnia&tyt=Programming Perl"
            "&lp=1&kod=20000008&bez_syg=&razem=2&zsyg=100&zakres=wypoż",
            "&egz=20000002&syg=QA76.73.P22 D47 2000&lok=Wypożyczalnia"
            "&tyt=Programming the Perl DBI&lp=2&kod=20000002&bez_syg=&razem=2&zsyg=100"
            "&zakres=wypoż", ""])
        none = c.request(REPORT, ("b", 7), 4, "LOKALIZACJA|czytelnia|", "U8|").download()
        self.assertTrue(none.endswith(b"[END]\r\n"))

    def test_report_parameters_are_read(self):
        c = self.client()
        titles = c.request(REPORT, ("b", 7), 1, "NAGLOWEK|Nowości|", "U8|").download()
        self.assertEqual(titles.split(b"\r\n")[1], "Nowości".encode("cp1250"))
        cards = c.request(REPORT, ("b", 7), 2, "HASLA|N|", "U8|").download()
        self.assertNotIn(b"1. Perl", cards)
        self.assertIn(b"1. Perl", c.request(REPORT, ("b", 7), 2, "HASLA|T|", "U8|").download())

    def test_programs_run(self):
        admin = self.client("admin")
        for p in self.d["programs"]:
            if p.get("cal", "").startswith("WIAZANIE"):
                continue            # test_link_program
            with self.subTest(program=p["nam"]):
                text = "UWAGA|Sprawdzono|#.1|U8\x1b1|" if p["par"] else ""
                self.assertEqual(admin.request(b"\xc9", ("b", ord("X")), p["id"], text, "")
                                 .lines(), [""])
                message, defaults = admin.request(b"\xc9", ("b", ord("D")), p["id"]).lines()
                self.assertIn("|", defaults)
        self.assertEqual(admin.record_op("O", "U8")[1].count("500Z.1.1."), 1)
        number = admin.request(b"\x0f", 'REKORD "U2|U4|"').lines()[0]
        self.assertEqual(admin.request(b"\xc9", ("b", ord("X")), "2", "UWAGA|Druga|",
                                       "@" + number).lines(), [""])
        self.assertIn("500Z.1.1.1.1=^aDruga", admin.record_op("O", "U4")[1])
        reader = self.client("czytelnik")
        self.assertEqual(reader.request(b"\xc9", ("b", ord("X")), "2", "UWAGA|x|", "U8|")
                         .lines(), ["Brak uprawnień do modyfikowania rekordów"])
        self.assertEqual(admin.request(b"\xc9", ("b", ord("X")), "2", "UWAGA||", "U8|")
                         .lines(), ["Podaj treść uwagi"])

    def test_link_program(self):
        admin = self.client("admin")
        link = next(p for p in self.d["programs"] if p.get("cal", "").startswith("WIAZANIE|"))
        run = lambda text, listed: admin.request(b"\xc9", ("b", ord("X")), link["id"], text,
                                                 listed).lines()
        self.assertEqual(run("LINK|U2|", "U8|"), [""])
        self.assertIn("773Z.1.1.1.1=^wU2", admin.record_op("O", "U8")[1])
        admin.record_op("X", "U8")
        self.assertEqual(run("LINK||", "U8|"), [""])
        self.assertNotIn("773Z", admin.record_op("O", "U8")[1])
        self.assertEqual(run("LINK|U999999|", "U8|"), ["Nie ma dokumentu U999999"])
        self.assertEqual(run("ZLE|", "U8|"), ["Niepoprawne polecenie powiązania: ZLE|"])

    def test_filters_and_attached_file_names(self):
        c = self.client()
        self.assertEqual(len(c.request(b"\xca", ("b", ord("G"))).lines()[1]),
                         len(self.d["filters"]))
        for kind, names in self.d["blob"].items():
            key = {"U": "U8", "N": "N37", "S": "S87", "A": "A13"}[kind]
            with self.subTest(kind=kind):
                self.assertEqual(c.request(b"\xdc", ("b", ord("F")), key).lines(),
                                 ["".join(n + "|" for n in names)])


if __name__ == "__main__":
    unittest.main()
