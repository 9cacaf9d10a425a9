"""The password code of the login, checked against codes worked out by hand."""

import unittest

from vesk.auth import decode_password, encode_password


class PasswordCodeTest(unittest.TestCase):
    # (password, seed, code).  Worked by hand from the rule: per character
    # v = seed + position + code + 1, written as chr(48 + len(str(v))) + str(v); the
    # work string is then read alternately from its end and its start.
    VECTORS = (
        # "a": v = 1+0+97+1 = 99 -> "299"; read 9, 2, 9
        ("a", 1, "929"),
        # "ab": 105 -> "3105", 107 -> "3107"; work "31053107" -> 7 3 0 1 1 0 3 5
        ("ab", 7, "73011035"),
        # "Ż" (code 379): 999999+0+379+1 = 1000379 -> "71000379" -> 9 7 7 1 3 0 0 0
        ("Ż", 999999, "97713000"),
        # "x1": 1+0+120+1 = 122 -> "3122", 1+1+49+1 = 52 -> "252";
        # work "3122252" -> 2 3 5 1 2 2 2
        ("x1", 1, "2351222"),
        # seed 0: the password as it is
        ("tajne hasło", 0, "tajne hasło"),
        ("", 5, ""),
    )

    def test_vectors(self):
        for password, seed, code in self.VECTORS:
            with self.subTest(password=password, seed=seed):
                self.assertEqual(encode_password(password, seed), code)
                self.assertEqual(decode_password(code, seed), password)

    def test_round_trip_with_a_large_seed(self):
        for password in ("admin", "Zażółć gęślą jaźń", "x\U0001F600"):
            code = encode_password(password, 2_000_000_000)
            self.assertEqual(decode_password(code, 2_000_000_000), password)

    def test_malformed_codes(self):
        for code, seed in (("9", 1), ("929x", 1), ("a29", 1), ("929", 500)):
            with self.subTest(code=code, seed=seed):
                self.assertIsNone(decode_password(code, seed))


if __name__ == "__main__":
    unittest.main()
