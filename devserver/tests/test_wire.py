"""Answer layouts and request reading, against bytes written out by hand."""

import socket
import threading
import unittest

from vesk.keyed import TransferKey
from vesk.wire import PeerClosed, ProtocolError, Reply, WireCodec, WireReader

ANSI = WireCodec()
UTF8 = WireCodec(utf8=True)


class ReplyTest(unittest.TestCase):
    def test_int32_is_little_endian_signed(self):
        self.assertEqual(Reply(ANSI).int32(1).bytes(), b"\x01\x00\x00\x00")
        self.assertEqual(Reply(ANSI).int32(0x12345678).bytes(), b"\x78\x56\x34\x12")
        self.assertEqual(Reply(ANSI).int32(-2).bytes(), b"\xfe\xff\xff\xff")
        self.assertEqual(Reply(ANSI).int32(-1).bytes(), b"\xff\xff\xff\xff")

    def test_standard_answer_in_escaped_ansi(self):
        self.assertEqual(Reply(ANSI).standard(["ab", "ż", ""]).bytes(),
                         b"\x03\x00\x00\x00ab\x00\xbf\x00\x00")

    def test_standard_answer_in_utf8_form(self):
        self.assertEqual(Reply(UTF8).standard(["ab", "ż"]).bytes(),
                         b"\x02\x00\x00\x00ab\x00\xc5\xbc\x00")

    def test_empty_standard_answer_and_no_record(self):
        self.assertEqual(Reply(ANSI).standard([]).bytes(), b"\x00\x00\x00\x00")
        self.assertEqual(Reply(ANSI).record([]).bytes(), b"\x00\x00\x00\x00")

    def test_record_answer(self):
        self.assertEqual(Reply(ANSI).record(["12", "a=b"]).bytes(),
                         b"\x02\x00\x00\x0012\x00a=b\x00")

    def test_more_than_50_lines_is_refused(self):
        Reply(ANSI).standard([""] * 50)
        with self.assertRaises(ValueError):
            Reply(ANSI).standard([""] * 51)

    def test_progress_message(self):
        self.assertEqual(Reply(ANSI).progress("Szukam...").standard(["x"]).bytes(),
                         b"\xfe\xff\xff\xffSzukam...\x00\x01\x00\x00\x00x\x00")

    def test_keyed_string(self):
        codec = WireCodec(key=TransferKey(b"ZZ\x0a\x14"))
        self.assertEqual(Reply(codec).standard(["AA"]).bytes(),
                         b"\x01\x00\x00\x00\x4c\x56\x00")

    def test_zero_character_cannot_be_sent(self):
        with self.assertRaises(ValueError):
            Reply(ANSI).string("a\x00b")

    def test_download_of_25000_bytes_is_three_blocks(self):
        payload = bytes(i % 251 + 1 for i in range(25_000))
        data = Reply(ANSI).download(payload).bytes()
        self.assertEqual(data[:8], b"\xa8\x61\x00\x00\x10\x27\x00\x00")            # 25000, 10000
        self.assertEqual(data[10_008:10_016], b"\x98\x3a\x00\x00\x10\x27\x00\x00")  # 15000, 10000
        self.assertEqual(data[20_016:20_024], b"\x88\x13\x00\x00\x88\x13\x00\x00")  # 5000, 5000
        self.assertEqual(len(data), 25_000 + 24)
        self.assertEqual(data[8:10_008] + data[10_016:20_016] + data[20_024:], payload)

    def test_download_of_nothing(self):
        self.assertEqual(Reply(ANSI).download(b"").bytes(), b"\x00" * 8)
        self.assertEqual(Reply(ANSI).nothing_to_send().bytes(), b"\xff\xff\xff\xff")

    def test_download_blocks_are_keyed_runs_of_their_own(self):
        codec = WireCodec(key=TransferKey(b"ZZ\x0a\x14"))
        data = Reply(codec).download(b"AAA", block_size=2).bytes()
        self.assertEqual(data, b"\x03\x00\x00\x00\x02\x00\x00\x00\x4c\x56"
                               b"\x01\x00\x00\x00\x01\x00\x00\x00\x4c")


class ReaderTest(unittest.TestCase):
    def setUp(self):
        self.ours, self.theirs = socket.socketpair()
        self.addCleanup(self.ours.close)
        self.addCleanup(self.theirs.close)
        self.reader = WireReader(self.ours)

    def test_items(self):
        self.theirs.sendall(b"\xfd\xfe\xff\xff\xff\x10\x27\x00\x00UTF8|x\x00\x00")
        self.assertEqual(self.reader.read_byte(), 253)
        self.assertEqual(self.reader.read_int32(), -2)
        self.assertEqual(self.reader.read_int32(), 10_000)
        self.assertEqual(self.reader.read_string(ANSI), "UTF8|x")
        self.assertEqual(self.reader.read_string(ANSI), "")

    def test_strings_in_both_forms(self):
        self.theirs.sendall(b"Podtrzymanie po\xb3\xb9czenia\x00"
                            b"Podtrzymanie po\xc5\x82\xc4\x85czenia\x00")
        self.assertEqual(self.reader.read_string(ANSI), "Podtrzymanie połączenia")
        self.assertEqual(self.reader.read_string(UTF8), "Podtrzymanie połączenia")

    def test_items_arriving_in_pieces(self):
        def trickle():
            for b in b"\x01\x00\x00\x00abc\x00":
                self.theirs.sendall(bytes([b]))

        t = threading.Thread(target=trickle)
        t.start()
        self.assertEqual(self.reader.read_int32(), 1)
        self.assertEqual(self.reader.read_string(ANSI), "abc")
        t.join()

    def test_long_string(self):
        text = b"y" * 200_000
        t = threading.Thread(target=self.theirs.sendall, args=(text + b"\x00",))
        t.start()
        self.assertEqual(self.reader.read_raw_string(), text)
        t.join()

    def test_string_limit(self):
        reader = WireReader(self.ours, max_string=10)
        self.theirs.sendall(b"x" * 100)
        with self.assertRaises(ProtocolError):
            reader.read_raw_string()

    def test_end_of_stream_inside_an_item(self):
        self.theirs.sendall(b"abc")
        self.theirs.shutdown(socket.SHUT_WR)
        with self.assertRaises(PeerClosed):
            self.reader.read_string(ANSI)

    def test_upload_blocks(self):
        self.theirs.sendall(b"\x05\x00\x00\x00\x03\x00\x00\x00abc"
                            b"\x02\x00\x00\x00\x02\x00\x00\x00de")
        self.assertEqual(self.reader.read_upload(ANSI), b"abcde")

    def test_empty_upload(self):
        self.theirs.sendall(b"\x00" * 8)
        self.assertEqual(self.reader.read_upload(ANSI), b"")

    def test_keyed_upload_blocks_are_runs_of_their_own(self):
        codec = WireCodec(key=TransferKey(b"ZZ\x0a\x14"))
        self.theirs.sendall(b"\x03\x00\x00\x00\x02\x00\x00\x00\x4c\x56"
                            b"\x01\x00\x00\x00\x01\x00\x00\x00\x4c")
        self.assertEqual(self.reader.read_upload(codec), b"AAA")

    def test_bad_upload_header(self):
        self.theirs.sendall(b"\x02\x00\x00\x00\x03\x00\x00\x00abc")
        with self.assertRaises(ProtocolError):
            self.reader.read_upload(ANSI)


if __name__ == "__main__":
    unittest.main()
