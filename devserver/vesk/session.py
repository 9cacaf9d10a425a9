"""One client connection: its state and the way answers leave the server.

A session lives as long as the TCP connection.  It keeps what the protocol makes
per-connection state (the text form, the transfer key, the user of the login, the
filter switches; the catalogue keeps the connection's record locks and collections
under the session's number) and is the single place through which answers are sent,
so that the fault modes can break every answer the same way.
"""

from __future__ import annotations

import itertools
import logging
import socket
import threading
import time
from typing import TYPE_CHECKING, Callable

from . import faults
from .wire import PeerClosed, Reply, WireCodec, WireReader

if TYPE_CHECKING:
    from .auth import User
    from .config import ServerConfig

log = logging.getLogger("vesk")

_DRAIN_SECONDS = 0.5

_numbers = itertools.count(1)
_numbers_lock = threading.Lock()


def next_number() -> int:
    """A session number unique in this process: the catalogue keeps locks and
    collections under it, and every server of the process (TCP, first-generation TCP,
    HTTPS) shares the catalogue."""
    with _numbers_lock:
        return next(_numbers)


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
        self.user: "User | None" = None        # logged in as
        self.login_name = ""                   # the name of a login's first step
        self.seed = 0                          # the password seed of that step
        self.filters = ""                      # filter switches; "" means the defaults
        self.transfer_keys = True              # a login may hand out a transfer key
        self._at_close: list[Callable[[], None]] = []

    @property
    def numbering(self):
        """The record-key forms of this server's database type."""
        return self.config.numbering

    def internal(self, key: str) -> str:
        """A record key as the client sent it, turned into the catalogue's own form
        ("U8"; the number alone when the form names no kind); texts that are no key
        are returned as they are."""
        parsed = self.numbering.parse(key)
        return f"{parsed[0]}{parsed[1]}" if parsed else key

    def at_close(self, action: Callable[[], None]) -> None:
        """Runs the action once when the connection ends (releasing locks and such)."""
        self._at_close.append(action)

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

    def send_record(self, lines: list[str], progress: tuple[str, ...] = ()) -> None:
        """A record answer; an empty list means "no record".  Progress messages (-2)
        may go first, as during a long search."""
        reply = self.reply()
        for text in progress:
            reply.progress(text)
        self.send(self.standard_lines(reply, lines))

    def send_download(self, payload: bytes | None, first: str | None = None,
                      progress: tuple[str, ...] = ()) -> None:
        """A block download (``None``: the "nothing to send" answer).  ``first`` is a
        string that goes before it; progress messages (-2) go right before the blocks,
        where the client's block reader accepts them."""
        reply = self.reply()
        if first is not None:
            reply.string(first)
        for text in progress:
            reply.progress(text)
        if payload is None:
            reply.nothing_to_send()
        else:
            reply.download(payload)
        self.send(reply)

    def send_string(self, text: str) -> None:
        self.send(self.reply().string(text))

    def send(self, reply: Reply) -> None:
        """Sends one whole answer, unless a fault mode says otherwise."""
        data = reply.bytes()
        if faults.SILENCE in self.faults:
            self.log(f"silence: {len(data)} bytes not sent")
            return
        if faults.CLOSE_MID_ANSWER in self.faults:
            self.send_half_and_close(reply, faults.CLOSE_MID_ANSWER)
            return
        self._write(data)

    def send_half_and_close(self, reply: Reply, why: str) -> None:
        """Sends the first half of an answer's bytes and closes the connection."""
        data = reply.bytes()
        half = len(data) // 2
        self._write(data[:half])
        self.log(f"{why}: sent {half} of {len(data)} bytes, closing")
        self.close()

    def _write(self, data: bytes) -> None:
        try:
            self.sock.sendall(data)
        except OSError as exc:
            raise PeerClosed(f"while answering: {exc}") from exc

    # --- end ----------------------------------------------------------------------

    def end(self) -> None:
        """Marks the session closed and runs its clean-up actions (once)."""
        if self.closed:
            return
        self.closed = True
        for action in self._at_close:
            try:
                action()
            except Exception:  # cleaning up must not stop the closing
                log.exception("[%d %s] clean-up failed", self.number, self.peer)

    def close(self) -> None:
        """Closes the connection in an orderly way.

        The write side is shut first so that the bytes already sent reach the client
        followed by an end of stream, not by a reset; whatever the client still sends
        is read and dropped for a moment before the socket is closed.
        """
        if self.closed:
            return
        self.end()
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
