"""Byte layouts of the two text forms, against bytes written out by hand."""

import unittest

from vesk.textforms import (decode_escaped_ansi, decode_utf8_form, encode_escaped_ansi,
                            encode_utf8_form)

GRINNING = "\U0001F600"  # outside the Basic Multilingual Plane


class EscapedAnsiTest(unittest.TestCase):
    def test_polish_letters_are_single_windows_1250_bytes(self):
        self.assertEqual(encode_escaped_ansi("Zażółć gęślą jaźń"),
                         b"Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1")
        self.assertEqual(encode_escaped_ansi("ŻÓŁĆ ĘŚĄŹŃ"),
                         b"\xaf\xd3\xa3\xc6 \xca\x8c\xa5\x8f\xd1")

    def test_polish_letters_decode(self):
        self.assertEqual(decode_escaped_ansi(b"Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1"),
                         "Zażółć gęślą jaźń")

    def test_character_outside_code_page_is_escaped(self):
        self.assertEqual(encode_escaped_ansi("\u0416"), b"\x1bU0416\x1a")
        self.assertEqual(encode_escaped_ansi("a\u0416b"), b"a\x1bU0416\x1ab")
        self.assertEqual(encode_escaped_ansi("\u4e2d"), b"\x1bU4E2D\x1a")

    def test_escape_decodes_to_one_character(self):
        self.assertEqual(decode_escaped_ansi(b"\x1bU0416\x1a"), "\u0416")
        self.assertEqual(decode_escaped_ansi(b"x\x1bU4E2D\x1ay"), "x\u4e2dy")

    def test_astral_character_is_two_escaped_code_units(self):
        self.assertEqual(encode_escaped_ansi(GRINNING), b"\x1bUD83D\x1a\x1bUDE00\x1a")
        self.assertEqual(decode_escaped_ansi(b"\x1bUD83D\x1a\x1bUDE00\x1a"), GRINNING)

    def test_escape_without_sub_stays_text(self):
        self.assertEqual(decode_escaped_ansi(b"\x1bU0416!"), "\x1bU0416!")
        self.assertEqual(decode_escaped_ansi(b"\x1bU04"), "\x1bU04")

    def test_non_hex_digits_count_as_zero(self):
        # Only "0"-"9" and "A"-"F" are digits; the lower-case "a" counts as 0.
        self.assertEqual(decode_escaped_ansi(b"\x1bU04a6\x1a"), "\u0406")

    def test_plain_escape_character_passes(self):
        self.assertEqual(encode_escaped_ansi("a\x1b/b"), b"a\x1b/b")
        self.assertEqual(decode_escaped_ansi(b"a\x1b/b"), "a\x1b/b")

    def test_bytes_undefined_in_code_page_are_kept(self):
        self.assertEqual(decode_escaped_ansi(b"\x81\x98"), "\x81\x98")
        self.assertEqual(encode_escaped_ansi("\x81"), b"\x1bU0081\x1a")

    def test_round_trip(self):
        for text in ["", "abc", "Łódź – ½ € \u0416\u4e2d" + GRINNING, "\udc00 lone"]:
            self.assertEqual(decode_escaped_ansi(encode_escaped_ansi(text)), text)


class Utf8FormTest(unittest.TestCase):
    def test_bmp_characters(self):
        self.assertEqual(encode_utf8_form("aż"), b"a\xc5\xbc")
        self.assertEqual(encode_utf8_form("\u0416"), b"\xd0\x96")
        self.assertEqual(encode_utf8_form("€"), b"\xe2\x82\xac")
        self.assertEqual(decode_utf8_form(b"a\xc5\xbc\xd0\x96\xe2\x82\xac"), "aż\u0416€")

    def test_astral_character_is_two_three_byte_sequences(self):
        self.assertEqual(encode_utf8_form(GRINNING), b"\xed\xa0\xbd\xed\xb8\x80")
        self.assertEqual(decode_utf8_form(b"\xed\xa0\xbd\xed\xb8\x80"), GRINNING)

    def test_standard_four_byte_sequence_is_accepted(self):
        self.assertEqual(decode_utf8_form(b"<\xf0\x9f\x98\x80>"), "<" + GRINNING + ">")

    def test_round_trip(self):
        text = "Podtrzymanie połączenia \u0416 \u4e2d " + GRINNING
        self.assertEqual(decode_utf8_form(encode_utf8_form(text)), text)


if __name__ == "__main__":
    unittest.main()
