"""Record numbers of the three database types: the base-75 code, the clients'
conversions (vectors worked out by hand from the rules) and the server's key forms."""

import unittest

from vesk.numbering import (Numbering, decode75, display_form, encode75, index_form,
                            key_to_number, number_to_key)


class Base75Test(unittest.TestCase):
    # n -> code, worked by hand: the last character is 48 + n mod 75, then n div 75
    # goes in front as 32 + n while it is at most 90, else as 48 + (n - 91) mod 75
    # followed by n := (n - 91) div 75 + 1.
    VECTORS = (
        (0, "    0"),            # 48 + 0
        (9, "    9"),
        (74, "    z"),           # 48 + 74 = 122
        (75, "   !0"),           # 0, then 1 -> 32 + 1 = 33
        (76, "   !1"),
        (150, '   "0'),          # 0, then 2 -> 34
        (6824, "   zz"),         # 6824 = 90 * 75 + 74: 122, then 90 -> 122
        (6825, "  !00"),         # 91 * 75: 48; 91 > 90 -> 48 + 0, n = 0 div 75 + 1 = 1 -> 33
        (6826, "  !01"),
    )

    def test_encoding(self):
        for n, code in self.VECTORS:
            with self.subTest(n=n):
                self.assertEqual(encode75(n), code)
                self.assertEqual(len(code), 5)

    def test_decoding(self):
        for n, code in self.VECTORS:
            with self.subTest(code=code):
                self.assertEqual(decode75(code), n)
        # "!00": 33 - 32 = 1; 1 * 75 + 48 - 32 = 91; 91 * 75 + 48 - 48 = 6825
        self.assertEqual(decode75("!00"), 6825)
        self.assertIsNone(decode75("     "))

    def test_round_trip_and_limit(self):
        for n in list(range(0, 20000, 7)) + [75 ** 3, 75 ** 4, 10 ** 7]:
            code = encode75(n)
            if code:
                self.assertEqual(decode75(code), n, n)
        self.assertEqual(encode75(10 ** 12), "")       # six characters or more: no code
        self.assertEqual(encode75(-1), "")


class ClientConversionsTest(unittest.TestCase):
    def test_first_generation(self):
        # the key without leading blanks read as a decimal number, and back
        self.assertEqual(key_to_number("VESK1", "", "        42"), 42)
        self.assertEqual(key_to_number("VESK1", "", "42"), 42)
        self.assertEqual(key_to_number("VESK1", "", "U42"), 0)
        self.assertEqual(number_to_key("VESK1", "", 42), "42")
        self.assertEqual(number_to_key("VESK1", "", 0), "")
        self.assertEqual(display_form("VESK1", "        42"), "42")
        self.assertEqual(index_form("VESK1", "42"), "        42")       # ten characters
        self.assertEqual(index_form("VESK1", "1234567890"), "1234567890")

    def test_second_generation(self):
        # letters ABK: "B" is letter 2; code "    I" is 73 - 48 = 25;
        # 25 * 3 + 2 - 1 = 76; back: 76 mod 3 = 1 -> "B", 76 div 3 = 25 -> "    I"
        self.assertEqual(key_to_number("VESK2", "ABK", "B    I"), 76)
        self.assertEqual(number_to_key("VESK2", "ABK", 76), "B    I")
        self.assertEqual(display_form("VESK2", "B    I"), "B25")
        self.assertEqual(index_form("VESK2", "B25"), "B    I")
        self.assertEqual(index_form("VESK2", "B"), "     1")              # five blanks, 1
        self.assertEqual(index_form("VESK2", "Bxy"), "     1")
        # "K   !0": letter 3, code 75 -> 75 * 3 + 3 - 1 = 227
        self.assertEqual(key_to_number("VESK2", "ABK", "K   !0"), 227)
        self.assertEqual(number_to_key("VESK2", "ABK", 227), "K   !0")
        self.assertEqual(key_to_number("VESK2", "ABK", "X    I"), 0)

    def test_third_generation(self):
        # the example of the catalogue description: B25 with letters ABK is 76
        self.assertEqual(key_to_number("VESK3", "ABK", "B25"), 25 * 3 + 2 - 1)
        self.assertEqual(number_to_key("VESK3", "ABK", 76), "B25")
        self.assertEqual(display_form("VESK3", "B25"), "B25")
        self.assertEqual(index_form("VESK3", "B25"), "B25")
        self.assertEqual(key_to_number("VESK3", "ABK", "B2x"), 0)
        self.assertEqual(key_to_number("VESK3", "", "B25"), 0)
        self.assertEqual(number_to_key("VESK3", "", 76), "")
        self.assertEqual(number_to_key("VESK3", "ABK", 0), "")


class ServerKeysTest(unittest.TestCase):
    def test_forms_of_record_u8_and_c117(self):
        cases = (
            # type, (kind, number), key, index form
            ("VESK1", ("U", 8), "8", "         8"),
            ("VESK1", ("C", 117), "117", "       117"),
            ("VESK2", ("U", 8), "U    8", "U    8"),
            ("VESK2", ("C", 117), "C   !Z", "C   !Z"),     # 117 = 75 + 42: "!", 48 + 42
            ("VESK3", ("U", 8), "U8", "U8"),
            ("VESK3", ("C", 117), "C117", "C117"),
        )
        for db_type, (kind, number), key, index in cases:
            with self.subTest(db_type=db_type, number=number):
                n = Numbering(db_type)
                self.assertEqual(n.key(kind, number), key)
                self.assertEqual(n.index_form(kind, number), index)
                self.assertEqual(n.parse(key)[1], number)
                self.assertEqual(n.parse(index)[1], number)

    def test_clients_read_the_servers_keys(self):
        # with the catalogue's letters UNSAC: "C   !Z" is letter 5, code 117,
        # so the client's number is 117 * 5 + 5 - 1 = 589, which gives the key back
        self.assertEqual(key_to_number("VESK2", "UNSAC", "C   !Z"), 589)
        self.assertEqual(number_to_key("VESK2", "UNSAC", 589), "C   !Z")
        self.assertEqual(key_to_number("VESK1", "U", "       117"), 117)
        self.assertEqual(key_to_number("VESK3", "UNSAC", "U8"), 8 * 5 + 1 - 1)

    def test_parsing_keeps_the_old_forms(self):
        n = Numbering("VESK1")
        self.assertEqual(n.parse("U8"), ("U", 8))
        self.assertEqual(n.parse("  8"), ("", 8))
        self.assertIsNone(n.parse("x y"))
        self.assertEqual(Numbering("VESK2").parse("U8"), ("U", 8))
        self.assertEqual(Numbering("VESK2").parse("U   10"), ("U", 1275))   # a code
        self.assertEqual(Numbering("VESK3").parse("U10"), ("U", 10))


if __name__ == "__main__":
    unittest.main()
