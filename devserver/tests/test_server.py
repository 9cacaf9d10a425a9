"""End to end: an in-process server on a free port, spoken to in raw bytes."""

import unittest

from vesk.config import ServerConfig

from .support import ServerTestCase, faulty

HELLO_UTF8 = b"\xfdUTF8|version=K1.0.0\x00"
HELLO_PLAIN = b"\xfdversion=K1.0.0\x00"
PARAMETERS = b"\x1e"
CLOSE = b"\x00"
KEEP_ALIVE_UTF8 = b"Podtrzymanie po\xc5\x82\xc4\x85czenia"
KEEP_ALIVE_ANSI = b"Podtrzymanie po\xb3\xb9czenia"
ONE = b"\x01\x00\x00\x00"


def ping(text: bytes) -> bytes:
    return b"\xfe" + text + b"\x00"


class HelloTest(ServerTestCase):
    def test_hello_with_utf8_switches_later_requests_to_utf8(self):
        c = self.connect()
        lines = c.send(HELLO_UTF8).standard()
        self.assertEqual(len(lines), 1)
        self.assertIn(b"&UTF8=T", lines[0])
        c.send(ping(KEEP_ALIVE_UTF8))
        self.assertEqual(c.recv_exact(4 + len(KEEP_ALIVE_UTF8) + 1),
                         ONE + KEEP_ALIVE_UTF8 + b"\x00")

    def test_hello_without_utf8_keeps_escaped_ansi(self):
        c = self.connect()
        lines = c.send(HELLO_PLAIN).standard()
        self.assertEqual(len(lines), 1)
        self.assertNotIn(b"&UTF8=T", lines[0])
        c.send(ping(KEEP_ALIVE_ANSI))
        self.assertEqual(c.standard(), [KEEP_ALIVE_ANSI])

    def test_parameters(self):
        c = self.connect()
        c.send(HELLO_UTF8).standard()
        c.send(PARAMETERS)
        self.assertEqual(c.string(), b"VESK3&wersja=2024.01.15&edycja=1&message=")

    def test_close(self):
        c = self.connect()
        c.send(HELLO_UTF8).standard()
        c.send(CLOSE)
        self.assertEqual(c.read_all_until_eof(), b"")

    def test_unknown_command_closes_the_connection(self):
        c = self.connect()
        with self.assertLogs("vesk", "WARNING") as logs:
            c.send(b"\x07")
            self.assertEqual(c.read_all_until_eof(), b"")
        self.assertIn("unknown command 7", "\n".join(logs.output))

    def test_connections_are_served_side_by_side(self):
        first, second = self.connect(), self.connect()
        first.send(HELLO_UTF8).standard()
        self.assertEqual(len(second.send(HELLO_PLAIN).standard()), 1)
        self.assertEqual(first.send(ping(b"1")).standard(), [b"1"])
        self.assertEqual(second.send(ping(b"2")).standard(), [b"2"])

    def test_the_hello_can_be_repeated(self):
        c = self.connect()
        c.send(HELLO_UTF8).standard()
        self.assertIn(b"&UTF8=T", c.send(HELLO_UTF8).standard()[0])
        self.assertEqual(c.send(ping(KEEP_ALIVE_UTF8)).standard(), [KEEP_ALIVE_UTF8])
        c.send(HELLO_PLAIN).standard()
        self.assertEqual(c.send(ping(KEEP_ALIVE_ANSI)).standard(), [KEEP_ALIVE_ANSI])


class TextFormTest(ServerTestCase):
    def make_config(self):
        return ServerConfig(message="Zamknięcie o 16:00")

    def test_message_parameter_in_utf8(self):
        c = self.connect()
        c.send(HELLO_UTF8).standard()
        c.send(PARAMETERS)
        self.assertEqual(c.string(),
                         b"VESK3&wersja=2024.01.15&edycja=1&message=Zamkni\xc4\x99cie o 16:00")

    def test_message_parameter_in_escaped_ansi(self):
        c = self.connect()
        c.send(HELLO_PLAIN).standard()
        c.send(PARAMETERS)
        self.assertEqual(c.string(),
                         b"VESK3&wersja=2024.01.15&edycja=1&message=Zamkni\xeacie o 16:00")

    def test_astral_character_in_utf8_comes_back_as_two_three_byte_sequences(self):
        c = self.connect()
        c.send(HELLO_UTF8).standard()
        cesu = b"\xed\xa0\xbd\xed\xb8\x80"
        self.assertEqual(c.send(ping(cesu)).standard(), [cesu])
        self.assertEqual(c.send(ping(b"\xf0\x9f\x98\x80")).standard(), [cesu])

    def test_escapes_in_escaped_ansi(self):
        c = self.connect()
        c.send(HELLO_PLAIN).standard()
        self.assertEqual(c.send(ping(b"\x1bU0416\x1a")).standard(), [b"\x1bU0416\x1a"])
        # A Cyrillic letter sent in the UTF-8 form to an ANSI connection is just bytes.
        self.assertEqual(c.send(ping(b"\xd0\x96")).standard(), [b"\xd0\x96"])


class AnsiServerTest(ServerTestCase):
    def make_config(self):
        return ServerConfig(utf8=False, db_type="VESK2", version="2006.04.25")

    def test_utf8_hello_is_not_granted(self):
        c = self.connect()
        lines = c.send(HELLO_UTF8).standard()
        self.assertEqual(len(lines), 1)
        self.assertNotIn(b"&UTF8=T", lines[0])
        self.assertEqual(c.send(ping(KEEP_ALIVE_ANSI)).standard(), [KEEP_ALIVE_ANSI])
        c.send(PARAMETERS)
        self.assertEqual(c.string(), b"VESK2&wersja=2006.04.25&edycja=1&message=")


class SilenceTest(ServerTestCase):
    def make_config(self):
        return faulty("silence")

    def test_requests_are_read_but_never_answered(self):
        c = self.connect()
        c.send(HELLO_UTF8)
        self.assertTrue(c.nothing_within(0.3))
        c.send(PARAMETERS + ping(b"abc"))
        self.assertTrue(c.nothing_within(0.3))
        c.send(CLOSE)  # still read: the close request ends the connection
        self.assertEqual(c.read_all_until_eof(), b"")


class SilenceOnPingTest(ServerTestCase):
    def make_config(self):
        return faulty("silence", commands=(254,))

    def test_only_the_listed_command_is_silent(self):
        c = self.connect()
        self.assertEqual(len(c.send(HELLO_UTF8).standard()), 1)
        c.send(PARAMETERS)
        self.assertTrue(c.string().startswith(b"VESK3&"))
        c.send(ping(b"abc"))
        self.assertTrue(c.nothing_within(0.3))


class CloseMidAnswerTest(ServerTestCase):
    def make_config(self):
        return faulty("close-mid-answer")

    def test_ping_answer_is_cut_in_half(self):
        c = self.connect()
        c.send(ping(b"abcdef"))
        # whole answer: 01 00 00 00 "abcdef" 00, eleven bytes; five of them are sent
        self.assertEqual(c.read_all_until_eof(), b"\x01\x00\x00\x00a")

    def test_parameter_answer_is_cut_in_half(self):
        c = self.connect()
        c.send(PARAMETERS)
        whole = b"VESK3&wersja=2024.01.15&edycja=1&message=\x00"
        self.assertEqual(c.read_all_until_eof(), whole[:len(whole) // 2])

    def test_hello_answer_is_cut_too(self):
        c = self.connect()
        c.send(HELLO_UTF8)
        data = c.read_all_until_eof()
        self.assertTrue(data.startswith(ONE))
        self.assertNotIn(b"\x00", data[4:])


class Count51Test(ServerTestCase):
    def make_config(self):
        return faulty("count51")

    def test_standard_answers_carry_51_strings(self):
        c = self.connect()
        c.send(ping(b"abc"))
        self.assertEqual(c.recv_exact(4 + 4 + 50), b"\x33\x00\x00\x00abc\x00" + b"\x00" * 50)
        self.assertTrue(c.nothing_within(0.2))

    def test_hello_too(self):
        c = self.connect()
        lines = c.send(HELLO_UTF8).standard()
        self.assertEqual(len(lines), 51)
        self.assertIn(b"&UTF8=T", lines[0])
        self.assertEqual(lines[1:], [b""] * 50)

    def test_parameter_string_is_not_a_standard_answer(self):
        c = self.connect()
        c.send(PARAMETERS)
        self.assertEqual(c.string(), b"VESK3&wersja=2024.01.15&edycja=1&message=")


class LongStringTest(ServerTestCase):
    def make_config(self):
        return faulty("long-string")

    def test_parameter_string_of_60000_bytes(self):
        c = self.connect()
        c.send(HELLO_UTF8).standard()
        c.send(PARAMETERS)
        text = c.string()
        self.assertEqual(len(text), 60_000)
        self.assertTrue(text.startswith(b"VESK3&wersja=2024.01.15&edycja=1&message=&"))

    def test_ping_line_of_60000_x(self):
        c = self.connect()
        c.send(HELLO_UTF8).standard()
        c.send(ping(b"abc"))
        self.assertEqual(c.recv_exact(4 + 60_001), ONE + b"x" * 60_000 + b"\x00")


class ProgressTest(ServerTestCase):
    def make_config(self):
        return faulty("progress")

    def test_two_progress_messages_before_each_standard_answer(self):
        c = self.connect()
        c.send(ping(b"abc"))
        expected = (b"\xfe\xff\xff\xffSzukam...\x00"
                    b"\xfe\xff\xff\xffGotowe\x00"
                    b"\x01\x00\x00\x00abc\x00")
        self.assertEqual(c.recv_exact(len(expected)), expected)

    def test_hello_answer_gets_them_too(self):
        c = self.connect()
        c.send(HELLO_UTF8)
        self.assertEqual(c.int32(), -2)
        self.assertEqual(c.string(), b"Szukam...")
        self.assertEqual(c.int32(), -2)
        self.assertEqual(c.string(), b"Gotowe")
        self.assertEqual(len(c.standard()), 1)

    def test_parameter_string_has_none(self):
        c = self.connect()
        c.send(PARAMETERS)
        self.assertTrue(c.string().startswith(b"VESK3&"))


if __name__ == "__main__":
    unittest.main()
