"""The HTTPS front end to end: TLS with the certificate made at start, the request and
answer documents, sessions by connection id, gzip, the fault switches and the update
service's documents."""

import base64
import gzip
import json
import socket
import ssl
import threading
import unittest

from vesk import https, jsontext
from vesk.auth import encode_password

from .support import HttpsTestCase, JsonClient

HELLO = ("Hello", [0, 253], [2, "JSON|version=K1.2.3"])


def login(c: JsonClient, user: str, password: str | None = None) -> list[str]:
    seed = c.lines("Login Name", [0, 128], [2, user])
    return c.lines("Login Password", [0, 129],
                   [2, encode_password(password or user, int(seed[0]))])


class CertificateTest(HttpsTestCase):
    def test_trusted_as_its_own_ca_for_both_names(self):
        for host in ("127.0.0.1", "localhost"):
            with self.subTest(host=host):
                context = ssl.create_default_context(cafile=str(self.cert))
                context.verify_flags |= ssl.VERIFY_X509_STRICT
                with socket.create_connection(("127.0.0.1", self.front.port), timeout=5) as raw:
                    with context.wrap_socket(raw, server_hostname=host) as tls:
                        self.assertIn(tls.version(), ("TLSv1.2", "TLSv1.3"))
        self.assertTrue((self.cert_dir / "cert.pem").is_file())
        self.assertTrue((self.cert_dir / "key.pem").is_file())

    def test_old_protocols_are_refused(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.load_verify_locations(str(self.cert))
        try:
            context.minimum_version = ssl.TLSVersion.TLSv1
            context.maximum_version = ssl.TLSVersion.TLSv1_1
        except (ValueError, ssl.SSLError):
            self.skipTest("this ssl library cannot even offer TLS 1.1")
        with socket.create_connection(("127.0.0.1", self.front.port), timeout=5) as raw:
            with self.assertRaises(ssl.SSLError):
                context.wrap_socket(raw, server_hostname="localhost")

    def test_an_unknown_certificate_is_not_trusted(self):
        context = ssl.create_default_context()
        with socket.create_connection(("127.0.0.1", self.front.port), timeout=5) as raw:
            with self.assertRaises(ssl.SSLCertVerificationError):
                context.wrap_socket(raw, server_hostname="localhost")


class ExchangeTest(HttpsTestCase):
    def test_hello_and_parameters(self):
        c = self.client()
        status, headers, raw, doc = c.exchange(*HELLO)
        self.assertEqual((status, headers["Content-Type"]), (200, "application/json"))
        self.assertIsInstance(doc, list)
        self.assertEqual(doc[0]["status"], 200)
        self.assertEqual(doc[0]["data"]["results"], [[1, 1], [2, "katalog-devserver"]])
        self.assertEqual(len(c.connection_id), 32)
        first = c.connection_id
        # one string answers come as a one-line answer
        params = c.lines("Show Desc", [0, 30])
        self.assertTrue(params[0].startswith("VESK3&wersja=2024.01.15&edycja=1&message="
                                             "&rekordy=UNSAC"))
        self.assertIn("&struktura={x={nam=Numer rekordu}", params[0])
        self.assertEqual(c.connection_id, first)          # the same session goes on
        # an unknown id gets a session and an id of its own
        c.exchange(*HELLO, connection_id="nieznany")
        self.assertNotIn(c.connection_id, ("nieznany", first, ""))

    def test_a_gzip_request_body(self):
        c = self.client()
        body = json.dumps({"exec": ["veskLegacyProtocol", ["", "Ping",
                                                           [[0, 254], [2, "spakowane"]]]]})
        packed = gzip.compress(body.encode("ascii"))
        c.conn.request("POST", "/", packed, {"Content-Type": "application/json",
                                             "Content-Encoding": "gzip"})
        doc = json.loads(c.conn.getresponse().read())
        self.assertEqual(doc[0]["data"]["results"], [[1, 1], [2, "spakowane"]])

    def test_the_answer_layout(self):
        c = self.client()
        _, _, raw, _ = c.exchange(*HELLO)
        self.assertEqual(raw.decode("ascii"), jsontext.serialise(
            [{"status": 200, "data": {"connection_id": c.connection_id,
                                      "results": [[1, 1], [2, "katalog-devserver"]]}}]))
        self.assertTrue(raw.startswith(b"[\r\n  {\r\n    \"status\": 200,\r\n"))

    def test_login(self):
        c = self.client()
        c.exchange(*HELLO)
        # no transfer key over HTTPS: two lines, or four with an empty third
        self.assertEqual(login(c, "katalog"), ["modyfikowanie,ubytkowanie", "Katalogerka Anna Nowak"])
        self.assertEqual(login(c, "nowy"), ["modyfikowanie", "Nowy pracownik", "",
                                            "Należy zmienić hasło przy pierwszym logowaniu"])
        self.assertEqual(c.lines("Login Name", [0, 128], [2, "nikt"]), [])
        seed = c.lines("Login Name", [0, 128], [2, "admin"])
        self.assertEqual(c.lines("Login Password", [0, 129], [2, encode_password("x",
                                                                                  int(seed[0]))]),
                         [])
        self.assertEqual(c.lines("Logout", [0, 128], [2, ""]), [""])

    def test_index_entries(self):
        c = self.client()
        first = c.lines("Get First Entry", [0, 55], [1, 2], [1, 0], [1, 2], [2, ""],
                        [2, "wall"])
        self.assertEqual(first[:5], ["AUT:wall larry|U8", "U8", "U", "Wall, Larry", "AUT"])
        self.assertTrue(first[5].startswith("\x1bCB\x1a\x1bSB\x1aWall, Larry"))
        following = c.lines("Get Next Entry", [0, 56], [1, 2], [1, 0], [1, 2], [2, first[0]],
                            [2, ""])
        self.assertEqual(following[1], "U83")
        self.assertEqual(c.lines("Get Entry", [0, 50], [1, 2], [1, 0], [1, 2],
                                 [2, "AUT:nic|U8"]), [])

    def test_record_open_save_and_locks_by_connection_id(self):
        first, second = self.client(), self.client()
        for c in (first, second):
            c.exchange(*HELLO)
            login(c, "katalog")
        self.assertNotEqual(first.connection_id, second.connection_id)
        message, text = first.lines("OPEN_RECORD", [0, 200], [0, 79], [2, "U5"])
        self.assertEqual(message, "")
        self.assertIn("245Z.1.1.1.1=", text)
        self.assertEqual(second.lines("OPEN_RECORD", [0, 200], [0, 79], [2, "U5"]),
                         ["Rekord jest zablokowany przez użytkownika katalog"])
        self.assertEqual(first.lines("SAVE_RECORD", [0, 200], [0, 85], [2, "U5"],
                                     [2, "500Z.1.1.9.1=^aZapisane przez HTTPS\r"]), ["", "U5"])
        self.assertEqual(first.lines("CHECK_RECORD", [0, 200], [0, 84], [2, "U5"],
                                     [2, "245Z.1.1.1.1="]),
                         ["Rekord zawiera błędy",
                          "Brak tytułu (pole 245, podpole a)\r245Z.1.1.1.1"])
        # closing the connection releases its locks
        self.assertEqual(first.results("Close connection", [0, 0]), [[1, 0]])
        message, text = second.lines("OPEN_RECORD", [0, 200], [0, 79], [2, "U5"])
        self.assertEqual(message, "")
        self.assertIn("^aZapisane przez HTTPS", text)
        # a closed connection id starts a new session
        first.exchange(*HELLO)
        self.assertEqual(first.lines("OPEN_RECORD", [0, 200], [0, 79], [2, "U5"]),
                         ["Najpierw należy się zalogować"])

    def test_block_download_and_upload(self):
        c = self.client()
        c.exchange(*HELLO)
        login(c, "katalog")
        results = c.results("Report List", [0, 100], [0, 2], [1, 1], [2, "U8|U2|"])
        self.assertEqual([len(results), results[0][0]], [1, 3])
        text = base64.b64decode(results[0][1])
        self.assertTrue(text.startswith("Lista tytułów\r\n".encode("cp1250")))
        # an upload is one [3, ...] item; the download gives it back
        payload = bytes(range(256)) * 100
        self.assertEqual(c.lines("Blob Save As", [0, 220], [0, 83], [2, "U8"], [2, "okładka"],
                                 [2, "jpg"], [3, base64.b64encode(payload).decode()]), [""])
        got = c.results("Blob Get", [0, 220], [0, 71], [2, "U8"], [2, "okładka"])
        self.assertEqual(base64.b64decode(got[0][1]), payload)
        # a string before the file comes after it; nothing to send is [1, -1]
        self.assertEqual(c.results("Blob Get Protected", [0, 220], [0, 80], [2, "U8"],
                                   [2, "okładka"], [2, "STRONY|1-3|"])[1], [2, ""])
        self.assertEqual(c.results("Blob Get Protected", [0, 220], [0, 80], [2, "U8"],
                                   [2, "brak"], [2, ""]), [[1, -1], [2, "Brak pliku brak"]])
        self.assertEqual(c.results("Report Procedure", [0, 100], [0, 3], [1, 1],
                                   [2, "BMP|x.bmp|"]), [[1, -1]])
        icon = c.results("Report Procedure", [0, 100], [0, 3], [1, 9], [2, "BMP|lista.bmp|"])
        self.assertEqual(base64.b64decode(icon[0][1])[:2], b"BM")

    def test_gzip(self):
        c = self.client()
        c.exchange(*HELLO)
        items = ("Get First Entry", [0, 55], [1, 21], [1, 2], [1, 1], [2, "U8"], [2, ""])
        _, plain_headers, plain, _ = c.exchange(*items)
        _, headers, packed, doc = c.exchange(*items, gzip=True)
        self.assertIsNone(plain_headers["Content-Encoding"])
        self.assertEqual(headers["Content-Encoding"], "gzip")
        self.assertEqual(gzip.decompress(packed), plain)
        self.assertLess(len(packed), len(plain))
        self.assertEqual(int(headers["Content-Length"]), len(packed))

    def test_escaping_both_ways(self):
        c = self.client()
        c.exchange(*HELLO)
        text = 'Zażółć Ő "/\\ \r\n\t\x1b😀'
        _, _, raw, doc = c.exchange("Ping", [0, 254], [2, text])
        self.assertEqual(doc[0]["data"]["results"], [[1, 1], [2, text]])
        body = raw.decode("ascii")
        for escaped in ("Za\\u017C\\u00F3\\u0142\\u0107", "\\u0150", '\\"\\/\\\\', "\\r\\n\\t",
                        "\\u001B", "\\uD83D\\uDE00"):
            self.assertIn(escaped, body)
        # a request written with the same escaping reads back as the text
        request = ('{"exec": ["veskLegacyProtocol", ["' + c.connection_id + '", "Ping", '
                   '[[0, 254], [2, "' + jsontext.escape(text) + '"]]]]}')
        _, _, _, doc = c.exchange("", body=request.encode("ascii"))
        self.assertEqual(doc[0]["data"]["results"][1], [2, text])

    def test_requests_that_do_not_fit(self):
        c = self.client()
        c.exchange(*HELLO)
        cases = (
            (b"{", 400),
            (b'{"exec": ["other", ["", "x", []]]}', 400),
            (b'{"exec": ["veskLegacyProtocol", ["", "x", [[5, 1]]]]}', 400),
            (b'{"exec": ["veskLegacyProtocol", ["", "x", [[2, 1]]]]}', 400),
        )
        for body, status in cases:
            with self.subTest(body=body), self.assertLogs("vesk", "WARNING"):
                self.assertEqual(c.exchange("", body=body)[0], status)
        for items in (([0, 7],), ([0, 254],), ([0, 200], [0, 63]), ([0, 55], [2, "x"])):
            with self.subTest(items=items):
                status, _, _, doc = c.exchange("X", *items)
                self.assertEqual((status, doc[0]["status"]), (200, 400))
                self.assertTrue(doc[0]["error"])
        # the session survives a refused request
        self.assertEqual(c.lines("Ping", [0, 254], [2, "dalej"]), ["dalej"])


class FaultTest(unittest.TestCase):
    """Each fault switch breaks the answer check it is named after."""

    def setUp(self):
        from tempfile import TemporaryDirectory
        from pathlib import Path
        from .support import catalogue_config
        tmp = TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.config = catalogue_config()
        self.cert_dir = Path(tmp.name)
        # one certificate for all the fronts of this test
        self.cert, self.key = https.make_certificate(self.cert_dir)

    def front(self, *modes: str, codes: tuple[int, ...] = ()) -> JsonClient:
        settings = https.FrontSettings(faults=frozenset(modes), fault_commands=frozenset(codes))
        server = https.FrontServer(0, https.Front(self.config, settings), settings,
                                   https.server_context(self.cert, self.key))
        thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1},
                                  daemon=True)
        thread.start()
        self.addCleanup(thread.join, 5)
        self.addCleanup(server.stop)
        c = JsonClient(server.port, self.cert)
        self.addCleanup(c.close)
        return c

    def test_each_switch(self):
        download = ("Report List", [0, 100], [0, 2], [1, 0], [2, "U8|"])
        for mode, check in (
                (https.STATUS500, lambda s, d: s == 500),
                (https.OBJECT_TOP, lambda s, d: isinstance(d, dict) and d["status"] == 200),
                (https.BAD_STATUS, lambda s, d: d[0]["status"] == 500 and "data" in d[0]),
                (https.NO_DATA, lambda s, d: d[0]["status"] == 200 and "data" not in d[0]),
                (https.DATA_NOT_OBJECT, lambda s, d: isinstance(d[0]["data"], list)),
                (https.NO_CONNECTION_ID, lambda s, d: "connection_id" not in d[0]["data"]
                 and d[0]["data"]["results"]),
                (https.NO_RESULTS, lambda s, d: "results" not in d[0]["data"]
                 and d[0]["data"]["connection_id"]),
                (https.SHORT_RESULTS, lambda s, d: len(d[0]["data"]["results"])
                 < d[0]["data"]["results"][0][1] + 1)):
            with self.subTest(mode=mode):
                c = self.front(mode)
                status, _, _, doc = c.exchange(*HELLO)
                self.assertTrue(check(status, doc), (status, doc))
        c = self.front(https.SHORT_RESULTS)
        self.assertEqual(c.exchange("Close", [0, 0])[3][0]["data"]["results"], [[1, 1]])
        c = self.front(https.BLOB_AS_TEXT)
        self.assertEqual(c.exchange(*HELLO)[3][0]["data"]["results"],
                         [[1, 1], [2, "katalog-devserver"]])         # only downloads change
        kind, text = c.exchange(*download)[3][0]["data"]["results"][0]
        self.assertEqual((kind, base64.b64decode(text)), (2, b"U8\r\n"))

    def test_hostile_modes(self):
        ping = ("Ping", [0, 254], [2, "x"])
        # stall: the request stays unanswered; only the client's own time-out ends the wait
        c = self.front(https.STALL, codes=(254,))
        self.assertEqual(c.exchange(*HELLO)[3][0]["status"], 200)     # other codes as usual
        c.conn.timeout = 1.5
        c.conn.sock.settimeout(1.5)
        with self.assertRaises((TimeoutError, socket.timeout)):
            c.exchange(*ping)
        # gzip-bomb: a small body that unpacks to BOMB_BYTES zeros
        c = self.front(https.GZIP_BOMB)
        c.conn.request("POST", "/", json.dumps({"exec": ["veskLegacyProtocol", ["", "Ping",
                                                [[0, 254], [2, "x"]]]]}).encode("ascii"),
                       {"Content-Type": "application/json"})
        response = c.conn.getresponse()
        packed = response.read()
        self.assertEqual(response.getheader("Content-Encoding"), "gzip")
        self.assertLess(len(packed), 1 << 20)
        self.assertEqual(len(gzip.decompress(packed)), https.BOMB_BYTES)
        # huge-body: announced and sent in full to a client that reads it all
        c = self.front(https.HUGE_BODY)
        c.conn.request("POST", "/", json.dumps({"exec": ["veskLegacyProtocol", ["", "Ping",
                                                [[0, 254], [2, "x"]]]]}).encode("ascii"),
                       {"Content-Type": "application/json"})
        response = c.conn.getresponse()
        self.assertEqual(int(response.getheader("Content-Length")), https.HUGE_BYTES)
        self.assertEqual(len(response.read()), https.HUGE_BYTES)

    def test_a_huge_z3950_list(self):
        c = self.front(https.HUGE_LIST)
        status, _, body = c.get("/configuration/z3950.ini")
        self.assertEqual(status, 200)
        self.assertGreaterEqual(len(body), https.HUGE_LIST_BYTES)
        self.assertIn(b"\r\n[SERWER1]\r\n", body)

    def test_limited_to_command_codes(self):
        c = self.front(https.BAD_STATUS, codes=(254,))
        self.assertEqual(c.exchange(*HELLO)[3][0]["status"], 200)
        self.assertEqual(c.exchange("Ping", [0, 254], [2, "x"])[3][0]["status"], 500)


class UpdateServiceTest(HttpsTestCase):
    settings = https.FrontSettings(client_version="2.5.0")

    def test_version_document(self):
        c = self.client()
        status, headers, body = c.get("/release/client/version.json")
        self.assertEqual((status, headers["Content-Type"]), (200, "application/json"))
        doc = json.loads(body)
        self.assertEqual(doc["version"]["ver"], "2.5.0")
        self.assertRegex(doc["version"]["date"], r"^\d{4}-\d\d-\d\d$")
        status, headers, packed = c.get("/release/client/version.json",
                                        {"Accept-Encoding": "gzip", "X-Vesk-Auth-Key": "k"})
        self.assertEqual(headers["Content-Encoding"], "gzip")
        self.assertEqual(gzip.decompress(packed), body)

    def test_z3950_list(self):
        status, headers, body = self.client().get("/configuration/z3950.ini")
        self.assertEqual(status, 200)
        text = body.decode("cp1250")
        self.assertIn("\r\n[SERWER1]\r\nnazwa=Katalog przykładowy (example.org)\r\n", text)
        self.assertIn("\r\nport=210\r\n", text)
        self.assertIn("\r\nuser=gosc\r\npassword=gosc\r\n", text)

    def test_other_paths(self):
        self.assertEqual(self.client().get("/release/nic")[0], 404)


class UpdateKeyTest(HttpsTestCase):
    settings = https.FrontSettings(update_key="tajny")

    def test_the_key_is_required(self):
        c = self.client()
        self.assertEqual(c.get("/release/client/version.json")[0], 403)
        self.assertEqual(c.get("/release/client/version.json", {"X-Vesk-Auth-Key": "inny"})[0],
                         403)
        self.assertEqual(c.get("/configuration/z3950.ini", {"X-Vesk-Auth-Key": "tajny"})[0],
                         200)


class JsonTextTest(unittest.TestCase):
    def test_layout(self):
        # the object {"a": 1, "b": [2, 3]}: seven lines
        self.assertEqual(jsontext.serialise({"a": 1, "b": [2, 3]}),
                         '{\r\n  "a": 1,\r\n  "b": [\r\n    2,\r\n    3\r\n  ]\r\n}\r\n')

    def test_escaping(self):
        self.assertEqual(jsontext.escape('a"/\\\b\f\n\r\t\x01é\u0150'),
                         'a\\"\\/\\\\\\b\\f\\n\\r\\t\\u0001\\u00E9\\u0150')


class AcceptEncodingTest(unittest.TestCase):
    def test_values(self):
        for header, expected in (("gzip", True), ("identity", False), (None, False),
                                 ("deflate, gzip;q=0.5", True), ("gzip;q=0", False),
                                 ("*", True), ("br", False)):
            with self.subTest(header=header):
                self.assertEqual(https.accepts_gzip(header), expected)


if __name__ == "__main__":
    unittest.main()
