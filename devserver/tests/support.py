"""Helpers shared by the tests: an in-process server and a raw-bytes client."""

from __future__ import annotations

import socket
import struct
import unittest

from vesk.config import ServerConfig
from vesk.faults import Faults
from vesk.server import start_in_background

TIMEOUT = 5.0


class RawClient:
    """Talks bytes to the server; it knows nothing of text forms or keys."""

    def __init__(self, port: int) -> None:
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)

    def send(self, data: bytes) -> "RawClient":
        self.sock.sendall(data)
        return self

    def recv_exact(self, n: int) -> bytes:
        out = bytearray()
        while len(out) < n:
            chunk = self.sock.recv(n - len(out))
            if not chunk:
                raise EOFError(f"stream ended after {len(out)} of {n} bytes")
            out += chunk
        return bytes(out)

    def int32(self) -> int:
        return struct.unpack("<i", self.recv_exact(4))[0]

    def string(self) -> bytes:
        out = bytearray()
        while True:
            b = self.recv_exact(1)
            if b == b"\x00":
                return bytes(out)
            out += b

    def standard(self) -> list[bytes]:
        n = self.int32()
        return [self.string() for _ in range(n)]

    def read_all_until_eof(self) -> bytes:
        out = bytearray()
        while True:
            chunk = self.sock.recv(65536)
            if not chunk:
                return bytes(out)
            out += chunk

    def nothing_within(self, seconds: float) -> bool:
        """True when no byte (and no end of stream) arrives within the time."""
        self.sock.settimeout(seconds)
        try:
            self.sock.recv(1)
        except socket.timeout:
            return True
        finally:
            self.sock.settimeout(TIMEOUT)
        return False

    def close(self) -> None:
        self.sock.close()


class ServerTestCase(unittest.TestCase):
    """Runs one in-process server per test, configured by ``make_config``."""

    def make_config(self) -> ServerConfig:
        return ServerConfig()

    def setUp(self) -> None:
        self.server, self.thread = start_in_background(self.make_config())
        self.addCleanup(self._stop)
        self.clients: list[RawClient] = []

    def _stop(self) -> None:
        for c in self.clients:
            c.close()
        self.server.stop()
        self.thread.join(TIMEOUT)

    def connect(self) -> RawClient:
        client = RawClient(self.server.port)
        self.clients.append(client)
        return client


def faulty(*modes: str, commands: tuple[int, ...] = ()) -> ServerConfig:
    return ServerConfig(faults=Faults.of(*modes, commands=commands))


class Client(RawClient):
    """A client that speaks the protocol's items: it knows the text form and the
    transfer key of its connection, and skips progress messages (keeping them)."""

    def __init__(self, port: int, utf8: bool = True) -> None:
        super().__init__(port)
        from vesk.wire import WireCodec
        self.codec = WireCodec()
        self.progress: list[str] = []
        self.want_utf8 = utf8

    # requests
    def request(self, *items) -> "Client":
        """Items: bytes go as they are, int as int32, str as a string, ("b", n) as a
        byte."""
        out = bytearray()
        for item in items:
            if isinstance(item, bytes):
                out += item
            elif isinstance(item, tuple):
                out.append(item[1])
            elif isinstance(item, int):
                out += struct.pack("<i", item)
            else:
                out += self.codec.encode_string(item) + b"\x00"
        return self.send(bytes(out))

    def upload(self, data: bytes, block: int = 10_000) -> "Client":
        sent = 0
        while True:
            remaining = len(data) - sent
            length = min(remaining, block)
            self.send(struct.pack("<ii", remaining, length)
                      + self.codec.encode_block(data[sent:sent + length]))
            sent += length
            if length == remaining:
                return self

    # answers
    def text(self) -> str:
        return self.codec.decode_string(self.string())

    def count(self) -> int:
        while True:
            n = self.int32()
            if n != -2:
                return n
            self.progress.append(self.text())

    def lines(self) -> list[str]:
        return [self.text() for _ in range(self.count())]

    def download(self) -> bytes | None:
        out = bytearray()
        while True:
            remaining = self.count()
            if remaining == -1:
                return None
            length = self.int32()
            out += self.codec.decode_block(self.recv_exact(length))
            if length == remaining:
                return bytes(out)

    # exchanges
    def hello(self) -> list[str]:
        from vesk.wire import WireCodec
        ansi = WireCodec(utf8=False, key=self.codec.key)
        raw = ansi.encode_string(("UTF8|" if self.want_utf8 else "") + "version=T") + b"\x00"
        self.send(b"\xfd" + raw)
        n = self.count()
        lines = [ansi.decode_string(self.string()) for _ in range(n)]
        self.codec.utf8 = len(lines) == 1 and "&UTF8=T" in lines[0]
        return lines

    def login(self, name: str, password: str) -> list[str]:
        """Both login steps; returns the password answer ([] when refused; ["?"] when
        the name was refused).  Sets the transfer key as a client would."""
        from vesk.auth import encode_password
        from vesk.keyed import TransferKey
        from vesk.textforms import encode_escaped_ansi
        seed_lines = self.request(b"\x80", name).lines()
        self.codec.key = TransferKey()
        if not seed_lines:
            return ["?"]
        seed = int(seed_lines[0])
        self.seed = seed
        answer = self.request(b"\x81", encode_password(password, seed)).lines()
        if len(answer) >= 3:
            self.codec.key = TransferKey(encode_escaped_ansi(answer[2]))
        return answer

    def record_op(self, letter: str, *args) -> list[str]:
        return self.request(b"\xc8", ("b", ord(letter)), *args).lines()

    def entry(self, request: int, code: int, mode: int, a: str = "", b: str = "",
              selector: int = 0) -> list[str]:
        if request == 50:
            return self.request(bytes([50]), code, selector, mode, a).lines()
        return self.request(bytes([request]), code, selector, mode, a, b).lines()


def catalogue_config(db: str = ":memory:", **kwargs) -> ServerConfig:
    """A server over the demo catalogue (a fresh one for ":memory:")."""
    from pathlib import Path
    from vesk.catalogue import Catalogue
    data = Path(__file__).resolve().parents[1] / "data"
    return ServerConfig(catalogue=Catalogue(db, data), catalogue_params=True, **kwargs)


class CatalogueTestCase(ServerTestCase):
    def make_config(self) -> ServerConfig:
        return catalogue_config()

    def client(self, user: str | None = None, utf8: bool = True) -> Client:
        c = Client(self.server.port, utf8)
        self.clients.append(c)
        c.hello()
        if user:
            answer = c.login(user, user)
            self.assertGreaterEqual(len(answer), 2, answer)
            c.hello()
        return c


class JsonClient:
    """Posts request documents to the HTTPS front and reads the answer documents,
    trusting the front's certificate as its CA file."""

    def __init__(self, port: int, cert, host: str = "127.0.0.1") -> None:
        import http.client
        import ssl
        context = ssl.create_default_context(cafile=str(cert))
        self.conn = http.client.HTTPSConnection(host, port, context=context, timeout=TIMEOUT)
        self.connection_id = ""

    def exchange(self, label: str, *items, gzip: bool = False, body: bytes | None = None,
                 connection_id: str | None = None):
        """(HTTP status, headers, body bytes as received, the parsed document); the
        connection id of a good answer is kept for the next request."""
        import gzip as gz
        import json
        cid = self.connection_id if connection_id is None else connection_id
        if body is None:
            body = json.dumps({"exec": ["veskLegacyProtocol", [cid, label, list(items)]]}
                              ).encode("ascii")
        self.conn.request("POST", "/", body, {
            "Content-Type": "application/json", "Accept": "application/json",
            "Accept-Encoding": "gzip" if gzip else "identity", "Connection": "keep-alive"})
        response = self.conn.getresponse()
        raw = response.read()
        text = gz.decompress(raw) if response.getheader("Content-Encoding") == "gzip" else raw
        doc = json.loads(text) if text else None
        try:
            self.connection_id = doc[0]["data"]["connection_id"]
        except (TypeError, KeyError, IndexError):
            pass
        return response.status, response.headers, raw, doc

    def results(self, label: str, *items, **kwargs) -> list:
        status, _, _, doc = self.exchange(label, *items, **kwargs)
        assert status == 200 and doc[0]["status"] == 200, (status, doc)
        return doc[0]["data"]["results"]

    def lines(self, label: str, *items, **kwargs) -> list[str]:
        """A standard or record answer's lines, checked against its count."""
        results = self.results(label, *items, **kwargs)
        assert results[0][0] == 1 and len(results) == results[0][1] + 1, results
        return [str(value) for _, value in results[1:]]

    def get(self, path: str, headers: dict | None = None):
        self.conn.request("GET", path, headers=headers or {})
        response = self.conn.getresponse()
        return response.status, response.headers, response.read()

    def close(self) -> None:
        self.conn.close()


class HttpsTestCase(unittest.TestCase):
    """A catalogue with an HTTPS front, one per test class (the certificate is made once
    for the class)."""

    settings = None        # FrontSettings; None: the defaults

    @classmethod
    def setUpClass(cls) -> None:
        import tempfile
        from pathlib import Path
        from vesk import https
        cls._tmp = tempfile.TemporaryDirectory()
        cls.cert_dir = Path(cls._tmp.name)
        cls.config = catalogue_config()
        cls.front, cls.thread, cls.cert = https.start_in_background(
            cls.config, cls.settings or https.FrontSettings(), cls.cert_dir)

    @classmethod
    def tearDownClass(cls) -> None:
        cls.front.stop()
        cls.thread.join(TIMEOUT)
        cls.config.catalogue.close()
        cls._tmp.cleanup()

    def client(self, host: str = "127.0.0.1") -> JsonClient:
        c = JsonClient(self.front.port, self.cert, host)
        self.addCleanup(c.close)
        return c
