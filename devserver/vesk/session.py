"""One client connection: its state and the way answers leave the server.

A session lives as long as the TCP connection.  It keeps what the protocol makes
per-connection state (the text form and the transfer key now; the logged-in user and
open records later) and is the single place through which answers are sent, so that
the fault modes can break every answer the same way.
"""

from __future__ import annotations

import logging
import socket
import time
from typing import TYPE_CHECKING

from . import faults
from .wire import PeerClosed, Reply, WireCodec, WireReader

if TYPE_CHECKING:
    from .config import ServerConfig

log = logging.getLogger("vesk")

_DRAIN_SECONDS = 0.5


def short(text: str, limit: int = 60) -> str:
    """A text fit for one log line."""
    r = repr(text)
    return r if len(r) <= limit else r[:limit - 5] + "...'" + f"({len(text)} chars)"


class Session:
    """State of one connection, and the helpers request handlers answer through."""

    def __init__(self, sock: socket.socket, peer: str, config: "ServerConfig",
                 number: int) -> None:
        self.sock = sock
        self.peer = peer
        self.config = config
        self.number = number
        self.codec = WireCodec()
        self.reader = WireReader(sock)
        self.closed = False
        self.command = -1                      # code of the request being served
        self.faults: frozenset[str] = frozenset()  # fault modes for that request

    # --- requests ---------------------------------------------------------------

    def begin_request(self, code: int) -> None:
        self.command = code
        self.faults = self.config.faults.for_command(code)

    def read_byte(self) -> int:
        return self.reader.read_byte()

    def read_int32(self) -> int:
        return self.reader.read_int32()

    def read_string(self, codec: WireCodec | None = None) -> str:
        return self.reader.read_string(codec or self.codec)

    def read_upload(self) -> bytes:
        return self.reader.read_upload(self.codec)

    def log(self, text: str, level: int = logging.INFO) -> None:
        log.log(level, "[%d %s] %s", self.number, self.peer, text)

    # --- answers ----------------------------------------------------------------

    def reply(self, codec: WireCodec | None = None) -> Reply:
        """An empty answer in this connection's text form (or the given one)."""
        return Reply(codec or self.codec)

    def standard_lines(self, reply: Reply, lines: list[str]) -> Reply:
        """Appends a standard answer to ``reply``, bent by the ``progress`` and
        ``count51`` faults when they are on."""
        if faults.PROGRESS in self.faults:
            for text in faults.PROGRESS_TEXTS:
                reply.progress(text)
        if faults.COUNT51 in self.faults:
            padded = list(lines[:faults.BAD_COUNT])
            padded += [""] * (faults.BAD_COUNT - len(padded))
            return reply.counted(faults.BAD_COUNT, padded)
        return reply.standard(lines)

    def send_standard(self, lines: list[str], codec: WireCodec | None = None) -> None:
        self.send(self.standard_lines(self.reply(codec), lines))

    def send_record(self, lines: list[str]) -> None:
        """A record answer; an empty list means "no record"."""
        self.send(self.standard_lines(self.reply(), lines))

    def send_string(self, text: str) -> None:
        self.send(self.reply().string(text))

    def send(self, reply: Reply) -> None:
        """Sends one whole answer, unless a fault mode says otherwise."""
        data = reply.bytes()
        if faults.SILENCE in self.faults:
            self.log(f"silence: {len(data)} bytes not sent")
            return
        if faults.CLOSE_MID_ANSWER in self.faults:
            half = len(data) // 2
            self._write(data[:half])
            self.log(f"close-mid-answer: sent {half} of {len(data)} bytes, closing")
            self.close()
            return
        self._write(data)

    def _write(self, data: bytes) -> None:
        try:
            self.sock.sendall(data)
        except OSError as exc:
            raise PeerClosed(f"while answering: {exc}") from exc

    # --- end ----------------------------------------------------------------------

    def close(self) -> None:
        """Closes the connection in an orderly way.

        The write side is shut first so that the bytes already sent reach the client
        followed by an end of stream, not by a reset; whatever the client still sends
        is read and dropped for a moment before the socket is closed.
        """
        if self.closed:
            return
        self.closed = True
        try:
            self.sock.shutdown(socket.SHUT_WR)
            deadline = time.monotonic() + _DRAIN_SECONDS
            while (left := deadline - time.monotonic()) > 0:
                self.sock.settimeout(left)
                if not self.sock.recv(65536):
                    break
        except OSError:
            pass
        finally:
            try:
                self.sock.close()
            except OSError:
                pass
