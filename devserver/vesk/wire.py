"""Items on the wire, seen from the server.

The protocol has no length header and no delimiter: a request is one or two command
bytes followed by its arguments, an answer is a sequence of items whose shape the
command fixes.  The items are

- int32: four bytes, little-endian, signed;
- string: the text in the connection's text form, keyed when a transfer key is set,
  then one zero byte;
- standard answer: int32 count (0..50), then that many strings; a count of -2 instead
  announces a progress message (one string) and the real count follows later;
- record answer: the same layout, where a count of 0 means "no record";
- block download: blocks of int32 remaining, int32 length (at most 10,000), then the
  bytes; the last block's length equals its remaining value; -1 alone means there is
  nothing to send;
- block upload: the same blocks, coming from the client.

``WireReader`` reads the request items from a socket, ``Reply`` collects the bytes of
one answer so that it can be sent (or deliberately mangled) as a whole.
"""

from __future__ import annotations

import socket
import struct
from dataclasses import dataclass, field, replace

from .keyed import TransferKey
from .textforms import (decode_escaped_ansi, decode_utf8_form, encode_escaped_ansi,
                        encode_utf8_form)

MAX_LINES = 50          # lines of a standard or record answer
PROGRESS = -2           # count announcing a progress message
NOTHING_TO_SEND = -1    # remaining value of a download that has nothing to send
BLOCK_SIZE = 10_000     # largest block of a block transfer
MAX_STRING = 64 << 20   # refuse requests whose strings grow beyond this


class PeerClosed(Exception):
    """The client closed the connection (possibly in the middle of an item)."""


class ProtocolError(Exception):
    """The client sent something that cannot be a valid request item."""


def int32_bytes(n: int) -> bytes:
    return struct.pack("<i", n)


@dataclass
class WireCodec:
    """How strings and blocks of one connection look on the wire.

    It is mutable on purpose: the session switches ``utf8`` after the hello and will set
    ``key`` after a login, and both apply from the next request on.
    """

    utf8: bool = False
    key: TransferKey = field(default_factory=TransferKey)

    def as_ansi(self) -> "WireCodec":
        """A copy that writes escaped ANSI with the same key (used for the hello)."""
        return replace(self, utf8=False)

    def encode_string(self, text: str) -> bytes:
        """The bytes of a string item, without its terminator."""
        raw = encode_utf8_form(text) if self.utf8 else encode_escaped_ansi(text)
        if b"\x00" in raw:
            raise ValueError("a string on the wire cannot contain a zero character")
        return self.key.encode_run(raw)

    def decode_string(self, raw: bytes) -> str:
        plain = self.key.decode_run(raw)
        return decode_utf8_form(plain) if self.utf8 else decode_escaped_ansi(plain)

    def encode_block(self, data: bytes) -> bytes:
        return self.key.encode_run(data)

    def decode_block(self, data: bytes) -> bytes:
        return self.key.decode_run(data)


class WireReader:
    """Buffered reader of request items from a connected socket."""

    def __init__(self, sock: socket.socket, max_string: int = MAX_STRING) -> None:
        self._sock = sock
        self._buf = bytearray()
        self._pos = 0
        self._max_string = max_string

    def _receive(self) -> None:
        """Appends what the socket has; raises ``PeerClosed`` at the end of the stream."""
        if self._pos > 65536:
            del self._buf[:self._pos]
            self._pos = 0
        try:
            data = self._sock.recv(65536)
        except OSError as exc:
            # A reset, or a socket shut down by the server's stop, ends the session
            # just like an orderly close.
            raise PeerClosed(str(exc)) from exc
        if not data:
            raise PeerClosed("end of stream")
        self._buf += data

    def _need(self, n: int) -> None:
        while len(self._buf) - self._pos < n:
            self._receive()

    def read_bytes(self, n: int) -> bytes:
        self._need(n)
        data = bytes(self._buf[self._pos:self._pos + n])
        self._pos += n
        return data

    def read_byte(self) -> int:
        self._need(1)
        b = self._buf[self._pos]
        self._pos += 1
        return b

    def read_int32(self) -> int:
        return struct.unpack("<i", self.read_bytes(4))[0]

    def read_raw_string(self) -> bytes:
        """The bytes of the next string item, terminator consumed but not returned."""
        scanned = 0  # bytes after the read position known to hold no terminator
        while True:
            end = self._buf.find(0, self._pos + scanned)
            if end >= 0:
                data = bytes(self._buf[self._pos:end])
                self._pos = end + 1
                return data
            scanned = len(self._buf) - self._pos
            if scanned > self._max_string:
                raise ProtocolError(f"string longer than {self._max_string} bytes")
            self._receive()

    def read_string(self, codec: WireCodec) -> str:
        return codec.decode_string(self.read_raw_string())

    def read_upload(self, codec: WireCodec) -> bytes:
        """Reads the blocks of a block upload and returns their bytes joined."""
        out = bytearray()
        while True:
            remaining = self.read_int32()
            length = self.read_int32()
            if remaining < 0 or length < 0 or length > remaining:
                raise ProtocolError(f"bad upload block header ({remaining}, {length})")
            out += codec.decode_block(self.read_bytes(length))
            if length == remaining:
                return bytes(out)


class Reply:
    """The bytes of one answer, built item by item and sent as a whole."""

    def __init__(self, codec: WireCodec) -> None:
        self.codec = codec
        self.data = bytearray()

    def byte(self, b: int) -> "Reply":
        self.data.append(b)
        return self

    def int32(self, n: int) -> "Reply":
        self.data += int32_bytes(n)
        return self

    def raw(self, data: bytes) -> "Reply":
        self.data += data
        return self

    def string(self, text: str) -> "Reply":
        self.data += self.codec.encode_string(text)
        self.data.append(0)
        return self

    def counted(self, count: int, lines: list[str]) -> "Reply":
        """A count followed by strings, without any check (faults use it to lie)."""
        self.int32(count)
        for line in lines:
            self.string(line)
        return self

    def standard(self, lines: list[str]) -> "Reply":
        if len(lines) > MAX_LINES:
            raise ValueError(f"a standard answer holds at most {MAX_LINES} lines")
        return self.counted(len(lines), lines)

    def record(self, lines: list[str]) -> "Reply":
        """A record answer; an empty list is the "no record" answer (count 0)."""
        return self.standard(lines)

    def progress(self, text: str) -> "Reply":
        """A progress message, allowed wherever the client expects a count or a block."""
        return self.int32(PROGRESS).string(text)

    def download(self, payload: bytes, block_size: int = BLOCK_SIZE) -> "Reply":
        """A block download of the payload; an empty payload is one block (0, 0)."""
        if not 0 < block_size <= BLOCK_SIZE:
            raise ValueError("bad block size")
        total = len(payload)
        sent = 0
        while True:
            remaining = total - sent
            length = min(remaining, block_size)
            self.int32(remaining).int32(length)
            self.data += self.codec.encode_block(payload[sent:sent + length])
            sent += length
            if length == remaining:
                return self

    def nothing_to_send(self) -> "Reply":
        """The download answer that says there is nothing to send."""
        return self.int32(NOTHING_TO_SEND)

    def bytes(self) -> bytes:
        return bytes(self.data)
