"""The keyed transform, against bytes worked out by hand."""

import unittest

from vesk.keyed import TransferKey
from vesk.wire import WireCodec


class KeyedTransformTest(unittest.TestCase):
    def test_four_byte_key_shifts_alternately_by_key_bytes_3_and_4(self):
        key = TransferKey(b"ZZ\x0a\x14")
        # key byte 3 (0x0a): 0x41 -> 0x41 + 0x0a + 1 = 0x4c
        # key byte 4 (0x14): 0x41 -> 0x41 + 0x14 + 1 = 0x56
        # the zero stays zero but uses up key byte 4
        plain = b"\x41\x00\x41\x41\x41"
        coded = b"\x4c\x00\x4c\x56\x4c"
        self.assertEqual(key.encode_run(plain), coded)
        self.assertEqual(key.decode_run(coded), plain)

    def test_sum_wraps_modulo_255(self):
        key = TransferKey(b"..\x14")
        # (0xf8 + 0x14) mod 255 + 1 = 0x10c - 0xff + 1 = 0x0e
        self.assertEqual(key.encode_run(b"\xf8"), b"\x0e")
        self.assertEqual(key.decode_run(b"\x0e"), b"\xf8")

    def test_inverse_at_byte_255_under_key_byte_255(self):
        key = TransferKey(b"ab\xff")
        self.assertEqual(key.encode_run(b"\xff"), b"\x01")
        self.assertEqual(key.decode_run(b"\x01"), b"\xff")
        self.assertEqual(key.encode_run(b"\xfe"), b"\xff")
        self.assertEqual(key.decode_run(b"\xff"), b"\xfe")

    def test_encoding_never_produces_zero_and_decoding_inverts_it(self):
        for k in range(256):
            key = TransferKey(bytes([1, 2, k]))
            coded = key.encode_run(bytes(range(1, 256)))
            self.assertNotIn(0, coded)
            self.assertEqual(sorted(coded), list(range(1, 256)))
            self.assertEqual(key.decode_run(coded), bytes(range(1, 256)))

    def test_inactive_keys(self):
        for raw in (b"", b"ab", b"XX\x10\x20", b"XXX"):
            key = TransferKey(raw)
            self.assertFalse(key.active)
            self.assertEqual(key.encode_run(b"abc"), b"abc")
            self.assertEqual(key.decode_run(b"abc"), b"abc")
        self.assertTrue(TransferKey(b"Xa\x01").active)

    def test_every_string_is_a_run_of_its_own(self):
        codec = WireCodec(key=TransferKey(b"ZZ\x0a\x14"))
        self.assertEqual(codec.encode_string("AA"), b"\x4c\x56")
        self.assertEqual(codec.encode_string("AA"), b"\x4c\x56")
        self.assertEqual(codec.decode_string(b"\x4c\x56"), "AA")

    def test_key_applies_after_the_text_form(self):
        # "ż" is 0xbf in escaped ANSI and c5 bc in the UTF-8 form; key byte 3 is 0x01.
        self.assertEqual(WireCodec(key=TransferKey(b"..\x01")).encode_string("ż"), b"\xc1")
        self.assertEqual(WireCodec(utf8=True, key=TransferKey(b"..\x01")).encode_string("ż"),
                         b"\xc7\xbe")


if __name__ == "__main__":
    unittest.main()
