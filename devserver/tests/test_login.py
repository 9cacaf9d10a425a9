"""Logging in over the wire: names, passwords, rights, the transfer key, logout and
the password change."""

import unittest

from vesk.auth import encode_password

from .support import CatalogueTestCase, Client, catalogue_config

LOGIN, PASSWORD, CHANGE = b"\x80", b"\x81", b"\x86"


class LoginTest(CatalogueTestCase):
    def test_login_answers(self):
        cases = (
            # (name, password, password answer without the random key in line 3)
            ("admin", "admin", ["modyfikowanie,administrowanie", "Administrator katalogu", ""]),
            ("katalog", "katalog", ["modyfikowanie,ubytkowanie", "Katalogerka Anna Nowak", ""]),
            ("czytelnik", "czytelnik", ["", "Czytelnik Jan Kowalski", ""]),
            ("nowy", "nowy", ["modyfikowanie", "Nowy pracownik", "",
                              "Należy zmienić hasło przy pierwszym logowaniu"]),
            ("katalog", "Katalog", []),       # wrong password: no line
            ("nikt", "nikt", ["?"]),          # unknown name: no seed
        )
        for name, password, expected in cases:
            with self.subTest(name=name, password=password):
                c = Client(self.server.port)
                self.clients.append(c)
                c.hello()
                answer = c.login(name, password)
                if len(answer) >= 3:
                    key = answer[2]
                    self.assertGreaterEqual(len(key), 8)
                    self.assertFalse(key.startswith("XX"))
                    answer[2] = ""
                self.assertEqual(answer, expected)

    def test_seed_is_a_positive_int32_and_new_each_time(self):
        c = self.client()
        seeds = {int(c.request(LOGIN, "admin").lines()[0]) for _ in range(5)}
        self.assertEqual(len(seeds), 5)
        self.assertTrue(all(0 < s < 2 ** 31 for s in seeds))

    def test_password_without_name_step_is_refused(self):
        c = self.client()
        self.assertEqual(c.request(PASSWORD, "admin").lines(), [])

    def test_key_stays_through_hello_and_parameters_until_logout(self):
        c = self.client()
        answer = c.login("katalog", "katalog")
        self.assertIn("&UTF8=T", c.hello()[0])
        c.send(b"\x1e")
        self.assertTrue(c.text().startswith("VESK3&wersja="))
        self.assertEqual(c.request(b"\xfe", "Zażółć gęślą").lines(), ["Zażółć gęślą"])
        self.assertEqual(c.request(LOGIN, "").lines(), [""])          # logout
        c.codec.key = type(c.codec.key)()
        self.assertEqual(c.request(b"\xfe", "bez klucza").lines(), ["bez klucza"])
        self.assertEqual(len(answer), 3)

    def test_change_password_persists_and_clears_the_request(self):
        c = self.client()
        self.assertEqual(c.request(CHANGE, "x").lines(), ["Najpierw należy się zalogować"])
        c.login("nowy", "nowy")
        for new, message in (("abc", "Hasło musi mieć co najmniej 4 znaki"),
                             ("nowy", "Nowe hasło musi być inne niż dotychczasowe"),
                             ("nowe-hasło", "")):
            with self.subTest(new=new):
                self.assertEqual(c.request(CHANGE, encode_password(new, c.seed)).lines(),
                                 [message])
        other = self.client()
        self.assertEqual(other.login("nowy", "nowy"), [])
        answer = other.login("nowy", "nowe-hasło")
        self.assertEqual(answer[0:2], ["modyfikowanie", "Nowy pracownik"])
        self.assertEqual(len(answer), 3)      # no fourth line any more


class FixedKeyTest(CatalogueTestCase):
    def make_config(self):
        return catalogue_config(fixed_key="ABCD")

    def test_key_applies_from_the_next_request(self):
        c = self.client()
        seed = int(c.request(LOGIN, "katalog").lines()[0])
        # the password answer itself is not transformed
        c.send(PASSWORD + encode_password("katalog", seed).encode() + b"\x00")
        self.assertEqual(c.recv_exact(4), b"\x03\x00\x00\x00")
        self.assertEqual([c.string() for _ in range(3)],
                         [b"modyfikowanie,ubytkowanie", b"Katalogerka Anna Nowak", b"ABCD"])
        # ping "abc": each byte becomes (byte + key byte) mod 255 + 1, the key bytes
        # running from the third to the last and round again: a + "C" = 0x61 + 0x43
        # -> 0xA5, b + "D" = 0x62 + 0x44 -> 0xA7, c + "C" = 0x63 + 0x43 -> 0xA7
        c.send(b"\xfe\xa5\xa7\xa7\x00")
        self.assertEqual(c.recv_exact(8), b"\x01\x00\x00\x00\xa5\xa7\xa7\x00")
        # logout: the empty strings need no key; afterwards nothing is transformed
        c.send(b"\x80\x00")
        self.assertEqual(c.recv_exact(5), b"\x01\x00\x00\x00\x00")
        c.send(b"\xfeab\x00")
        self.assertEqual(c.recv_exact(7), b"\x01\x00\x00\x00ab\x00")


class NoKeyTest(CatalogueTestCase):
    def make_config(self):
        return catalogue_config(transfer_keys=False)

    def test_two_lines_or_an_empty_key(self):
        c = self.client()
        self.assertEqual(c.login("katalog", "katalog"),
                         ["modyfikowanie,ubytkowanie", "Katalogerka Anna Nowak"])
        self.assertEqual(c.login("nowy", "nowy"),
                         ["modyfikowanie", "Nowy pracownik", "",
                          "Należy zmienić hasło przy pierwszym logowaniu"])
        c.send(b"\xfeab\x00")
        self.assertEqual(c.recv_exact(7), b"\x01\x00\x00\x00ab\x00")


if __name__ == "__main__":
    unittest.main()
