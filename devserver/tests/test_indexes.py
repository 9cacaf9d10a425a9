"""Index entries over the wire: the five moves, restrictions, modes, selectors, the
heading lists, the remote collection index and the description lists."""

import unittest

from .support import CatalogueTestCase

ESC, SUB = "\x1b", "\x1a"
GET, FIRST, NEXT, LAST, PREV = 50, 55, 56, 57, 58


class IndexMovesTest(CatalogueTestCase):
    CASES = (
        # (request, code, mode, first string, second string) -> (line 1, line 2, count)
        # first/next/previous/last over the authors (code 2): FIRST and LAST take the
        # restriction and a start text, NEXT and PREV the current key and the restriction
        ((FIRST, 2, 2, "", ""), ("AUT:adam james 1860 1907|U85", "U85", 6)),
        ((NEXT, 2, 2, "AUT:adam james 1860 1907|U85", ""),
         ("AUT:alterini atilio anibal|U60", "U60", 6)),
        ((PREV, 2, 2, "AUT:alterini atilio anibal|U60", ""),
         ("AUT:adam james 1860 1907|U85", "U85", 6)),
        ((PREV, 2, 2, "AUT:adam james 1860 1907|U85", ""), None),
        ((LAST, 2, 2, "", ""), ("AUT:zuddas paolo|U62", "U62", 6)),
        ((NEXT, 2, 2, "AUT:zuddas paolo|U62", ""), None),
        # start texts: first at or after, last at or before (or beginning with) it
        ((FIRST, 2, 2, "", "Wall"), ("AUT:wall larry|U8", "U8", 6)),
        ((LAST, 2, 2, "", "wall"), ("AUT:wall larry|U8", "U8", 6)),
        # a restriction keeps the headings that begin with it
        ((FIRST, 2, 2, "wa", ""), ("AUT:wagner richard 1813 1883|N37", "N37", 6)),
        ((LAST, 2, 2, "wa", ""), ("AUT:watson russell 1973|N51", "N51", 6)),
        ((NEXT, 2, 2, "AUT:watson russell 1973|N51", "wa"), None),
        # a key that is no entry is placed by its sort key
        ((NEXT, 2, 2, "AUT:wall|U0", ""), ("AUT:wall larry|U8", "U8", 6)),
        ((GET, 2, 2, "AUT:wall larry|U8", ""), ("AUT:wall larry|U8", "U8", 6)),
        ((GET, 2, 2, "AUT:nic|U8", ""), None),
        # mode 1: the restriction is a record key
        ((FIRST, 2, 1, "U8", ""), ("AUT:christiansen tom|U8", "U8", 6)),
        ((NEXT, 2, 1, "AUT:christiansen tom|U8", "U8"), ("AUT:orwant jon|U8", "U8", 6)),
        # record numbers (code 1): keys, numbers and right-aligned numbers
        ((FIRST, 1, 1, "", ""), ("NUM:00000001|U1", "U1", 7)),
        ((LAST, 1, 1, "", ""), ("NUM:00000908|U908", "U908", 7)),
        ((FIRST, 1, 1, "", "U50"), ("NUM:00000050|N50", "N50", 7)),
        ((FIRST, 1, 1, "        50", ""), ("NUM:00000050|N50", "N50", 7)),
        ((FIRST, 1, 2, "N50", ""), ("NUM:00000050|N50", "N50", 7)),
        ((NEXT, 1, 1, "NUM:00000050|N50", "N50"), None),
        # titles (3), subjects (18), publishers (7), copies (6/3) and call numbers (6/4)
        ((FIRST, 3, 2, "", "perl"), ("TYT:perl for system administration|U7", "U7", 6)),
        ((FIRST, 18, 2, "", "perl"), ("HAS:perl computer program language|U1", "U1", 6)),
        ((FIRST, 7, 2, "", "o'reilly"), ("WYD:o reilly|U2", "U2", 5)),
        ((FIRST, 6, 3, "20000008", ""), ("EGZ:20000008|U8", "U8", 14)),
        ((FIRST, 6, 4, "", "QA76"), ("SYG:qa76 73 p22 b43 2000|U7", "U7", 14)),
        ((GET, 6, 4, "EGZ:20000008|U8", ""), ("SYG:qa76 73 p22 w35 2000|U8", "U8", 14)),
        # code 21: mode 5 by index id (and prefix), 1 the record, 4 record "X" index
        ((FIRST, 21, 5, "ROK", ""), ("ROK:1743|U48", "U48", 7)),
        ((FIRST, 21, 5, "AUT wall", ""), ("AUT:wall larry|U8", "U8", 7)),
        ((NEXT, 21, 5, "AUT:christiansen tom|U8", "AUT"),
         ("AUT:coperario john 1570 ca 1626|N45", "N45", 7)),
        ((FIRST, 21, 1, "U8", ""), ("NUM:00000008|U8", "U8", 7)),
        ((FIRST, 21, 4, "U8XAUT", ""), ("AUT:christiansen tom|U8", "U8", 7)),
        ((FIRST, 21, 3, "RU8", ""), None),
        ((FIRST, 21, 5, "XYZ", ""), None),
        # heading lists (22): by authority letter or index id, each heading once
        ((FIRST, 22, 2, "A", ""), ("WZA:armin mohsen", "A13", 5)),
        ((FIRST, 22, 2, "C", "kite"), ("WZC:kite black shouldered", "C99", 5)),
        ((FIRST, 22, 2, "AUT", "wall"), ("AUT:wall larry", "U8", 5)),
        ((GET, 22, 2, "WZC:kite black shouldered", ""), ("WZC:kite black shouldered", "C99", 5)),
        # the lists of indexes, criteria, reports and formats
        ((FIRST, 20, 1, "", ""), ("0001", "NUM", 3)),
        ((NEXT, 20, 1, "0001", ""), ("0002", "AUT", 3)),
        ((FIRST, 98, 1, "", ""), ("0001", "Autor", 3)),
        ((FIRST, 97, 1, "", ""), ("1", "Lista tytułów", 6)),
        ((NEXT, 11, 1, "1", ""), ("2", "prezentacja", 3)),
        # an index code the catalogue does not have
        ((FIRST, 13, 1, "", ""), None),
    )

    def test_moves(self):
        c = self.client()
        for (request, code, mode, a, b), expected in self.CASES:
            with self.subTest(request=request, code=code, mode=mode, a=a, b=b):
                lines = c.entry(request, code, mode, a, b)
                if expected is None:
                    self.assertEqual(lines, [])
                else:
                    self.assertEqual((lines[0], lines[1], len(lines)), expected)

    def test_walking_both_ways(self):
        c = self.client()
        for code, mode, restriction, count in ((22, 2, "C", 52), (2, 1, "U8", 3),
                                                (21, 5, "ROK", 81)):
            with self.subTest(code=code, restriction=restriction):
                keys = [c.entry(FIRST, code, mode, restriction)[0]]
                while line := c.entry(NEXT, code, mode, keys[-1], restriction):
                    keys.append(line[0])
                self.assertEqual(len(keys), count)
                back = [c.entry(LAST, code, mode, restriction)[0]]
                while line := c.entry(PREV, code, mode, back[-1], restriction):
                    back.append(line[0])
                self.assertEqual(back, keys[::-1])

    def test_entry_lines_and_selectors(self):
        c = self.client()
        brief = c.entry(GET, 2, 2, "AUT:wall larry|U8")
        self.assertEqual(brief[:5], ["AUT:wall larry|U8", "U8", "U", "Wall, Larry", "AUT"])
        self.assertTrue(brief[5].startswith(f"{ESC}CB{SUB}{ESC}SB{SUB}Wall, Larry"))
        self.assertIn(f"{ESC}SB{SUB}Programming Perl{ESC}S{SUB}", brief[5])
        marc = c.entry(FIRST, 21, 1, "U8", selector=3)[6]
        self.assertIn("\r245 10 ^aProgramming Perl /", marc)
        self.assertTrue(marc.startswith("LDR "))
        full = c.entry(FIRST, 21, 1, "U8", selector=2)[6]
        self.assertIn(f'{ESC}Lzapytanie"Autor" RÓWNY "Wall, Larry"||Wall, Larry{SUB}', full)
        heading = c.entry(FIRST, 22, 2, "C", "kite", selector=4)
        self.assertEqual(heading[2:], ["1", "Kite, Black-shouldered",
                                       "Kite, Black-shouldered zob. Black-shouldered kite"
                                       f"{ESC}&key=Black-shouldered kite{SUB}"
                                       f"{ESC}&full=Black-shouldered kite{SUB}"
                                       f"{ESC}&find=Black-shouldered kite{SUB}"
                                       f"{ESC}&open=C99{SUB}"])
        value = c.entry(FIRST, 21, 2, "U8|245Z.1.1.1.1")
        self.assertTrue(value[5].startswith("^aProgramming Perl /"))
        copy = c.entry(FIRST, 6, 3, "20000008")
        self.assertEqual(copy[2:7], ["20000008", "QA76.73.P22 W35 2000", "Wypożyczalnia",
                                     "dostępny", "U"])
        self.assertIn(f"{ESC}L&op=W&sn=20000008||Zamów lub zarezerwuj{SUB}", copy[13])

    def test_references(self):
        """Code 21 mode 3: the records whose author or subject headings are an authority
        record's heading or one of its references; the restriction is "R" and the key
        with a blank after its letter."""
        c = self.client("katalog")
        self.assertEqual(c.entry(FIRST, 21, 3, "RA 26"), [])
        saved = c.record_op("U", "U", "245Z.1.1.1.1=^aOdsyłacze\r"
                            "100Z.1.1.1.1=^aShange, Ntozake\r"
                            "700Z.1.1.1.1=^aArmin, Mohsen\r"
                            "650Z.1.1.1.1=^aKite, Black-shouldered\r")
        self.assertEqual(saved, ["", "U118"])
        for restriction, key in (("RA 26", "AUT:shange ntozake|U118"),
                                 ("RA 13", "AUT:armin mohsen|U118"),
                                 ("RC 99", "HAS:kite black shouldered|U118")):
            with self.subTest(restriction=restriction):
                lines = c.entry(FIRST, 21, 3, restriction)
                self.assertEqual(lines[:3], [key, "U118", ""])
                self.assertEqual(len(lines), 7)
                self.assertEqual(c.entry(LAST, 21, 3, restriction)[0], key)
                self.assertEqual(c.entry(NEXT, 21, 3, key, restriction), [])
        # no references, not an authority record, no such record
        for restriction in ("RA 11", "RU 8", "RU 118", "RA 999", "R", ""):
            with self.subTest(restriction=restriction):
                self.assertEqual(c.entry(FIRST, 21, 3, restriction), [])

    def test_remote_collection_index(self):
        c = self.client()
        number, count = c.request(b"\x0f", 'SORTUJ "Tytuł" REKORD "U8|U2|U4|"').lines()
        self.assertEqual(count, "3")
        mode = int(number)
        self.assertEqual(c.entry(FIRST, 99, mode)[:2], ["U4", "U4"])
        self.assertEqual(c.entry(NEXT, 99, mode, "U4")[:2], ["U8", "U8"])
        self.assertEqual(c.entry(LAST, 99, mode)[:2], ["U2", "U2"])
        self.assertEqual(c.entry(PREV, 99, mode, "U4"), [])
        self.assertEqual(c.entry(FIRST, 99, mode, "U2")[:2], ["U2", "U2"])
        self.assertEqual(c.entry(GET, 99, mode, "U8")[0], "U8")
        self.assertEqual(len(c.entry(FIRST, 99, mode)), 3)
        self.assertEqual(c.request(b"\x06", mode).lines(), [""])
        self.assertEqual(c.entry(FIRST, 99, mode), [])


if __name__ == "__main__":
    unittest.main()
