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
