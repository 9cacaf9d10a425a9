"""The server parameter string."""

import unittest

from vesk import params
from vesk.config import ServerConfig


class ParamsTest(unittest.TestCase):
    def test_default_string(self):
        self.assertEqual(ServerConfig().parameter_string(),
                         "VESK3&wersja=2024.01.15&edycja=1&message=")

    def test_options(self):
        config = ServerConfig(db_type="VESK2", version="2006.04.24", message="Zamknięcie o 16:00",
                              extra_params=[("raporty", "localhost:6001")])
        self.assertEqual(config.parameter_string(),
                         "VESK2&wersja=2006.04.24&edycja=1&message=Zamknięcie o 16:00"
                         "&raporty=localhost:6001")

    def test_reading_rule(self):
        text = "VESK3&wersja=2012&message=&raporty=h:1"
        self.assertEqual(params.db_type(text), "VESK3")
        self.assertEqual(params.get(text, "wersja"), "2012")
        self.assertEqual(params.get(text, "raporty"), "h:1")
        self.assertEqual(params.get(text, "message"), "")
        self.assertEqual(params.get(text, "edycja"), "")

    def test_bad_values_are_refused(self):
        with self.assertRaises(ValueError):
            ServerConfig(message="a&b").parameter_string()
        with self.assertRaises(ValueError):
            ServerConfig(db_type="VESK").parameter_string()
        with self.assertRaises(ValueError):
            params.build("VESK3", [("a=b", "c")])


if __name__ == "__main__":
    unittest.main()
