"""The HTTPS front: the catalogue's requests as JSON documents over HTTPS.

A client posts one *request document* per request (to any path):

    {"exec": ["veskLegacyProtocol", [CONNECTION_ID, LABEL, [ITEM, ...]]]}

where the items are the request items of the TCP protocol in order, each a pair
[type, value]: [0, code] a command byte (sub-codes and byte arguments too), [1, n] an
int32, [2, "text"] a string, [3, "base64"] a whole upload.  The items are fed to the
same request handlers the TCP side runs (``ItemSession`` reads them instead of a
socket and collects the answer's items instead of bytes), and the answer goes back as
the *answer document*:

    [{"status": 200, "data": {"connection_id": ID, "results": [[1, n], [2, "line"], ...]}}]

Results are the answer's items: [1, n] for an int32 (the count of a standard or record
answer first), [2, "text"] for a string, [3, "base64"] for a block download, which
always comes first (a string sent before it, as in the protected file download, comes
after it); a "nothing to send" download is [1, -1].  Progress messages are left out.
An answer of one bare string (the parameters, a booking) is given as a one-line
standard answer; a request without an answer (close) gets [[1, 0]].

The connection id names a session (login, record locks, remote collections, filter
switches) across requests; an empty or unknown id gets a new session and a new id.
Sessions unused for an hour, and those whose client sent the close request, end.
Requests that do not fit their command (an unknown command, missing or mistyped
items) are answered with "status" 400 and an "error" text; a document that is no
request document gets HTTP 400, a failing handler HTTP 500.

The answer is gzip-compressed (Content-Encoding: gzip) when the request's
Accept-Encoding takes gzip.  GET serves the update service's documents
(``vesk.update``).  The certificate is made at start with the ``openssl`` program:
self-signed, for 127.0.0.1 and localhost, usable as its own CA file.
"""

from __future__ import annotations

import base64
import binascii
import gzip
import json
import logging
import secrets
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading
import time
import zlib
from dataclasses import dataclass
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from . import handlers  # noqa: F401  registers the request handlers
from . import jsontext, update
from .server import TracksConnections
from .config import HOST, ServerConfig
from .registry import lookup
from .session import Session, next_number
from .wire import MAX_LINES, ProtocolError

log = logging.getLogger("vesk")

PROTOCOL = "veskLegacyProtocol"
STRING, NUMBER, BLOCK, CODE = 2, 1, 3, 0
NOTHING = ("nothing",)          # marks the "nothing to send" download among the items
IDLE_SECONDS = 3600.0
MAX_BODY = 64 << 20

# Fault modes of the HTTPS front: each breaks one check clients make of an answer.
STATUS500 = "status500"              # HTTP status 500
OBJECT_TOP = "object-top"            # the document is the object, not an array of it
BAD_STATUS = "bad-status"            # "status": 500 in the document
NO_DATA = "no-data"                  # no "data"
DATA_NOT_OBJECT = "data-not-object"  # "data" is an array
NO_CONNECTION_ID = "no-connection-id"
NO_RESULTS = "no-results"
SHORT_RESULTS = "short-results"      # fewer result pairs than the count says
BLOB_AS_TEXT = "blob-as-text"        # a download as [2, ...] instead of [3, ...]
ALWAYS_GZIP = "always-gzip"          # gzip every answer, even to "Accept-Encoding: identity"
# Hostile modes: a server that tries to hang the client or make it take memory without end.
STALL = "stall"                      # the request is read and never answered
GZIP_BOMB = "gzip-bomb"              # a small gzip body that unpacks to 64 MiB of zeros
HUGE_BODY = "huge-body"              # a 64 MiB body (announced in Content-Length, sent in pieces)
HUGE_LIST = "huge-list"              # GET of the Z39.50 list: 8 MiB (a real list, then comments)
FAULTS = (STATUS500, OBJECT_TOP, BAD_STATUS, NO_DATA, DATA_NOT_OBJECT, NO_CONNECTION_ID,
          NO_RESULTS, SHORT_RESULTS, BLOB_AS_TEXT, ALWAYS_GZIP, STALL, GZIP_BOMB, HUGE_BODY,
          HUGE_LIST)
HOSTILE = frozenset((STALL, GZIP_BOMB, HUGE_BODY))
BOMB_BYTES = 64 << 20
HUGE_BYTES = 64 << 20
HUGE_LIST_BYTES = 8 << 20
STALL_SECONDS = 600                  # a stalled request is held at most this long


_bomb_lock = threading.Lock()
_bomb: list[bytes] = []


def gzip_bomb() -> bytes:
    """gzip of BOMB_BYTES zeros (made once, a piece at a time)."""
    with _bomb_lock:
        if not _bomb:
            packer = zlib.compressobj(9, zlib.DEFLATED, 31)
            piece = bytes(1 << 20)
            parts = [packer.compress(piece) for _ in range(BOMB_BYTES >> 20)]
            parts.append(packer.flush())
            _bomb.append(b"".join(parts))
        return _bomb[0]


class ItemsEnded(ProtocolError):
    """The request has fewer items than its command reads."""


class ItemReply:
    """An answer collected as items; the same building calls as ``wire.Reply``."""

    def __init__(self) -> None:
        self.items: list[tuple] = []

    def byte(self, b: int) -> "ItemReply":
        self.items.append((CODE, b))
        return self

    def int32(self, n: int) -> "ItemReply":
        self.items.append((NUMBER, n))
        return self

    def raw(self, data: bytes) -> "ItemReply":
        raise ProtocolError("raw bytes have no JSON form")

    def string(self, text: str) -> "ItemReply":
        self.items.append((STRING, text))
        return self

    def counted(self, count: int, lines: list[str]) -> "ItemReply":
        self.int32(count)
        for line in lines:
            self.string(line)
        return self

    def standard(self, lines: list[str]) -> "ItemReply":
        if len(lines) > MAX_LINES:
            raise ValueError(f"a standard answer holds at most {MAX_LINES} lines")
        return self.counted(len(lines), lines)

    record = standard

    def progress(self, text: str) -> "ItemReply":
        return self                    # no progress messages over HTTPS

    def download(self, payload: bytes, block_size: int = 0) -> "ItemReply":
        self.items.append((BLOCK, bytes(payload)))
        return self

    def nothing_to_send(self) -> "ItemReply":
        self.items.append(NOTHING)
        return self

    def bytes(self) -> bytes:
        return b""


def shape(items: list[tuple], blob_as_text: bool = False) -> list[list]:
    """The "results" array of an answer's items."""
    def pair(item: tuple) -> list:
        if item is NOTHING:
            return [NUMBER, -1]
        kind, value = item
        if kind == BLOCK:
            text = base64.b64encode(value).decode("ascii")
            return [STRING if blob_as_text else BLOCK, text]
        return [kind, value]

    downloads = [i for i in items if i is NOTHING or i[0] == BLOCK]
    if downloads:
        rest = [i for i in items if not (i is NOTHING or i[0] == BLOCK)]
        return [pair(i) for i in downloads + rest]
    if len(items) == 1 and items[0][0] == STRING:
        return [[NUMBER, 1], pair(items[0])]
    if not items:
        return [[NUMBER, 0]]
    return [pair(i) for i in items]


class ItemSession(Session):
    """A session of the HTTPS front: it reads a request's items and collects the
    answer's, and lives across requests under its connection id."""

    def __init__(self, config: ServerConfig, number: int, connection_id: str,
                 peer: str) -> None:
        super().__init__(None, peer, config, number)   # type: ignore[arg-type]
        self.connection_id = connection_id
        self.transfer_keys = False        # strings are not transformed over HTTPS
        self.lock = threading.Lock()
        self.used = time.monotonic()
        self._items: list = []
        self._pos = 0
        self._out: list[tuple] = []

    # --- requests ---------------------------------------------------------------

    def begin_request(self, code: int) -> None:
        self.command = code
        self.faults = frozenset()        # the TCP fault modes do not apply here

    def _next(self, kinds: tuple[int, ...], what: str):
        if self._pos >= len(self._items):
            raise ItemsEnded(f"the request ends where {what} was expected")
        kind, value = self._items[self._pos]
        if kind not in kinds:
            raise ProtocolError(f"item {self._pos + 1}: [{kind}, ...] where {what} was "
                                f"expected")
        self._pos += 1
        return value

    def read_byte(self) -> int:
        value = self._next((CODE, NUMBER), "a command code")
        if not 0 <= value <= 255:
            raise ProtocolError(f"command code out of range: {value}")
        return value

    def read_int32(self) -> int:
        value = self._next((NUMBER, CODE), "a number")
        if not -2**31 <= value < 2**31:
            raise ProtocolError(f"number out of range: {value}")
        return value

    def read_string(self, codec=None) -> str:
        return self._next((STRING,), "a string")

    def read_upload(self) -> bytes:
        text = self._next((BLOCK,), "a block")
        try:
            return base64.b64decode(text, validate=True)
        except (binascii.Error, ValueError) as exc:
            raise ProtocolError(f"a block that is not Base64: {exc}") from exc

    # --- answers ----------------------------------------------------------------

    def reply(self, codec=None) -> ItemReply:     # type: ignore[override]
        return ItemReply()

    def send(self, reply) -> None:                # type: ignore[override]
        self._out += reply.items

    def send_half_and_close(self, reply, why: str) -> None:   # type: ignore[override]
        self.send(reply)

    def close(self) -> None:
        self.end()

    # --- one request ----------------------------------------------------------------

    def run(self, items: list) -> tuple[list[tuple], str]:
        """Runs one request: (the answer's items, "") or ([], why it could not run)."""
        self._items, self._pos, self._out = items, 0, []
        self.used = time.monotonic()
        try:
            code = self.read_byte()
            cmd = lookup(code)
            if cmd is None:
                return [], f"unknown command {code}"
            self.begin_request(code)
            cmd.handler(self)
        except ProtocolError as exc:
            return [], str(exc)
        if self._pos < len(self._items):
            self.log(f"{len(self._items) - self._pos} items left over", logging.WARNING)
        return self._out, ""


# --- the front ---------------------------------------------------------------------------

@dataclass
class FrontSettings:
    faults: frozenset[str] = frozenset()
    fault_commands: frozenset[int] = frozenset()   # empty: every command
    client_version: str = update.DEFAULT_CLIENT_VERSION
    update_key: str = ""                           # required X-Vesk-Auth-Key, if any
    idle_seconds: float = IDLE_SECONDS


class BadRequest(Exception):
    """The body is no request document."""


def parse_request(body: bytes) -> tuple[str, str, list[tuple[int, object]]]:
    """(connection id, label, items) of a request document."""
    try:
        doc = json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as exc:
        raise BadRequest(f"not JSON: {exc}") from exc
    try:
        name, call = doc["exec"]
        connection_id, label, items = call
    except (KeyError, TypeError, ValueError) as exc:
        raise BadRequest("expected {\"exec\": [\"" + PROTOCOL + "\", [id, label, items]]}") \
            from exc
    if name != PROTOCOL or not isinstance(connection_id, str) or not isinstance(label, str) \
            or not isinstance(items, list):
        raise BadRequest("expected {\"exec\": [\"" + PROTOCOL + "\", [id, label, items]]}")
    out = []
    for n, item in enumerate(items, 1):
        ok = (isinstance(item, list) and len(item) == 2 and item[0] in (0, 1, 2, 3)
              and not isinstance(item[0], bool))
        if ok:
            kind, value = item
            ok = (isinstance(value, str) if kind in (STRING, BLOCK)
                  else isinstance(value, int) and not isinstance(value, bool))
        if not ok:
            raise BadRequest(f"item {n} is not [0|1, number] or [2|3, text]: {item!r}"[:200])
        out.append((item[0], item[1]))
    return connection_id, label, out


class Front:
    """The state behind the HTTPS front: settings and the sessions by connection id."""

    def __init__(self, config: ServerConfig, settings: FrontSettings) -> None:
        self.config = config
        self.settings = settings
        self.sessions: dict[str, ItemSession] = {}
        self.lock = threading.Lock()

    def session(self, connection_id: str, peer: str) -> ItemSession:
        with self.lock:
            self._sweep()
            found = self.sessions.get(connection_id) if connection_id else None
            if found is not None and not found.closed:
                return found
            new_id = secrets.token_hex(16)
            s = ItemSession(self.config, next_number(), new_id, peer)
            catalogue = self.config.catalogue
            if catalogue is not None:
                s.at_close(lambda: catalogue.session_ended(s.number))
            self.sessions[new_id] = s
            s.log("new HTTPS session" + (f" (id {connection_id!r} unknown)"
                                         if connection_id else ""))
            return s

    def _sweep(self) -> None:
        now = time.monotonic()
        for cid, s in list(self.sessions.items()):
            if s.closed or now - s.used > self.settings.idle_seconds:
                if not s.closed and s.lock.acquire(blocking=False):
                    try:
                        s.log("HTTPS session idle, ending")
                        s.end()
                    finally:
                        s.lock.release()
                if s.closed:
                    del self.sessions[cid]

    def end_all(self) -> None:
        with self.lock:
            for s in self.sessions.values():
                s.end()
            self.sessions.clear()

    def exchange(self, body: bytes, peer: str) -> tuple[int, object]:
        """(HTTP status, answer document) of one posted request."""
        try:
            connection_id, label, items = parse_request(body)
        except BadRequest as exc:
            log.warning("[HTTPS %s] bad request: %s", peer, exc)
            return HTTPStatus.BAD_REQUEST, [{"status": 400, "error": str(exc)}]
        session = self.session(connection_id, peer)
        code = items[0][1] if items and items[0][0] in (CODE, NUMBER) else -1
        with session.lock:
            try:
                answer, problem = session.run(items)
            except Exception:  # a bug in a handler must not take the server down
                log.exception("[%d %s] %s failed", session.number, peer, label)
                return HTTPStatus.INTERNAL_SERVER_ERROR, [
                    {"status": 500, "error": "błąd serwera"}]
        session.log(f"HTTPS {label or '?'}: {len(answer)} items"
                    + (f"; refused: {problem}" if problem else ""))
        faults = self._faults(code)
        if problem:
            data = {"connection_id": session.connection_id, "error": problem}
            return HTTPStatus.OK, [{"status": 400, "error": problem, "data": data}]
        results = shape(answer, BLOB_AS_TEXT in faults)
        return self._bend(faults, session.connection_id, results)

    def hostile_faults(self, body: bytes) -> frozenset[str]:
        """The hostile modes that apply to the request in this body."""
        hostile = self.settings.faults & HOSTILE
        if not hostile:
            return hostile
        try:
            _, _, items = parse_request(body)
        except BadRequest:
            return frozenset()
        code = items[0][1] if items and items[0][0] in (CODE, NUMBER) else -1
        return self._faults(code) & HOSTILE

    def _faults(self, code: int) -> frozenset[str]:
        s = self.settings
        if s.fault_commands and code not in s.fault_commands:
            return frozenset()
        return s.faults

    @staticmethod
    def _bend(faults: frozenset[str], connection_id: str,
              results: list[list]) -> tuple[int, object]:
        """The answer document, broken as the fault modes say."""
        if SHORT_RESULTS in faults and results and results[0][0] == NUMBER:
            count = results[0][1]
            if count < 1:
                results[0] = [NUMBER, 1]
            del results[max(count, 1):]
        data: dict = {}
        if NO_CONNECTION_ID not in faults:
            data["connection_id"] = connection_id
        if NO_RESULTS not in faults:
            data["results"] = results
        top: dict = {"status": 500 if BAD_STATUS in faults else 200}
        if DATA_NOT_OBJECT in faults:
            top["data"] = [data]
        elif NO_DATA not in faults:
            top["data"] = data
        status = HTTPStatus.INTERNAL_SERVER_ERROR if STATUS500 in faults else HTTPStatus.OK
        return status, (top if OBJECT_TOP in faults else [top])


def accepts_gzip(header: str | None) -> bool:
    """Whether an Accept-Encoding header takes gzip (and not with q=0)."""
    for part in (header or "").split(","):
        name, *params = [p.strip() for p in part.split(";")]
        if name.lower() in ("gzip", "x-gzip", "*"):
            q = next((p[2:] for p in params if p.lower().startswith("q=")), "1")
            try:
                return float(q) > 0
            except ValueError:
                return False
    return False


class FrontHandler(BaseHTTPRequestHandler):
    """One HTTP connection (kept alive across requests)."""

    protocol_version = "HTTP/1.1"
    server_version = "katalog-devserver"
    timeout = 120
    # Headers and body go out in separate writes; without this each answer would wait for the
    # client's delayed acknowledgement of the headers (about 40 ms).
    disable_nagle_algorithm = True
    server: "FrontServer"

    def setup(self) -> None:
        super().setup()
        self.server.track(self.connection, True)

    def finish(self) -> None:
        try:
            super().finish()
        finally:
            self.server.track(self.connection, False)

    def version_string(self) -> str:
        return self.server_version

    def log_message(self, fmt: str, *args) -> None:
        log.info("[%s %s] %s", self.server.name, self.client_address[0], fmt % args)

    @property
    def peer(self) -> str:
        return f"{self.client_address[0]}:{self.client_address[1]}"

    def _stall(self) -> None:
        """Holds the request unanswered until the client gives up (or STALL_SECONDS pass)."""
        log.info("[%s %s] stalling", self.server.name, self.client_address[0])
        self.close_connection = True
        self.connection.settimeout(1.0)
        deadline = time.monotonic() + STALL_SECONDS
        while time.monotonic() < deadline:
            try:
                if not self.connection.recv(1024):
                    return
            except (TimeoutError, socket.timeout, ssl.SSLWantReadError):
                continue
            except OSError:
                return

    def _send_hostile(self, faults: frozenset[str]) -> bool:
        """Answers as the hostile modes say; False when none applies."""
        if STALL in faults:
            self._stall()
            return True
        if GZIP_BOMB in faults:
            body = gzip_bomb()
            self.send_response(HTTPStatus.OK)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return True
        if HUGE_BODY in faults:
            self.close_connection = True
            self.send_response(HTTPStatus.OK)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(HUGE_BYTES))
            self.end_headers()
            piece = b" " * (1 << 20)
            try:
                for _ in range(HUGE_BYTES >> 20):
                    self.wfile.write(piece)
            except OSError:
                pass  # the client stopped reading, as it should
            return True
        return False

    def _send(self, status: int, body: bytes, content_type: str) -> None:
        front = self.server.front
        forced = front is not None and ALWAYS_GZIP in front.settings.faults
        if forced or accepts_gzip(self.headers.get("Accept-Encoding")):
            body = gzip.compress(body)
            gzipped = True
        else:
            gzipped = False
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if gzipped:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self) -> None:
        front = self.server.front
        if front is None:
            self._send(HTTPStatus.NOT_FOUND, b"", "text/plain")
            return
        length = self.headers.get("Content-Length")
        if length is None or not length.isdigit() or int(length) > MAX_BODY:
            self.close_connection = True
            self._send(HTTPStatus.LENGTH_REQUIRED, b"", "text/plain")
            return
        body = self.rfile.read(int(length))
        if self.headers.get("Content-Encoding", "").lower() == "gzip":
            try:
                body = gzip.decompress(body)
            except (OSError, EOFError) as exc:
                log.warning("[HTTPS %s] bad gzip body: %s", self.peer, exc)
                body = b""
        if self._send_hostile(front.hostile_faults(body)):
            return
        status, doc = front.exchange(body, self.peer)
        self._send(status, jsontext.serialise(doc).encode("ascii"), "application/json")

    def do_GET(self) -> None:
        settings = self.server.settings
        path = self.path.split("?", 1)[0]
        if settings.update_key and self.headers.get(update.AUTH_HEADER) != settings.update_key:
            self._send(HTTPStatus.FORBIDDEN, b"", "text/plain")
        elif path == update.VERSION_PATH:
            body = update.version_document(settings.client_version).encode("ascii")
            self._send(HTTPStatus.OK, body, "application/json")
        elif not settings.fault_commands and self._send_hostile(settings.faults & HOSTILE):
            return  # GETs carry no command code: only modes not limited to some codes apply
        elif path == update.Z3950_PATH:
            body = update.z3950_list()
            if HUGE_LIST in settings.faults:
                filler = b"; " + b"x" * 1021 + b"\r\n"
                body += filler * ((HUGE_LIST_BYTES - len(body)) // len(filler) + 1)
            self._send(HTTPStatus.OK, body, "text/plain; charset=windows-1250")
        else:
            self._send(HTTPStatus.NOT_FOUND, b"", "text/plain")


class FrontServer(TracksConnections, ThreadingHTTPServer):
    """The HTTPS front (with a TLS context) or the plain update port (without one and
    without a front: GET only)."""

    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port: int, front: Front | None, settings: FrontSettings,
                 context: ssl.SSLContext | None, name: str = "HTTPS") -> None:
        self.front = front
        self.settings = settings
        self.context = context
        self.name = name
        self._init_tracking()
        super().__init__((HOST, port), FrontHandler)

    @property
    def port(self) -> int:
        return self.server_address[1]

    def get_request(self):
        sock, addr = self.socket.accept()
        if self.context is not None:
            # the handshake runs on the connection's own thread, at its first read
            sock = self.context.wrap_socket(sock, server_side=True,
                                            do_handshake_on_connect=False)
        return sock, addr

    def handle_error(self, request, client_address) -> None:
        import sys
        exc = sys.exc_info()[1]
        if isinstance(exc, (ssl.SSLError, ConnectionError, TimeoutError, socket.timeout)):
            log.info("[%s %s] connection ended: %s", self.name, client_address[0], exc)
        else:
            log.exception("[%s %s] request failed", self.name, client_address[0])

    def stop(self) -> None:
        """Stops accepting, ends the open connections and the sessions."""
        super().stop()
        if self.front is not None:
            self.front.end_all()


# --- the certificate ----------------------------------------------------------------------

OPENSSL_CONFIG = """\
[req]
distinguished_name = dn
x509_extensions = ext
prompt = no
[dn]
CN = katalog devserver
O = katalog
[ext]
subjectAltName = IP:127.0.0.1, DNS:localhost
basicConstraints = critical, CA:TRUE
keyUsage = critical, digitalSignature, keyCertSign
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always
"""
CERT_FILE, KEY_FILE = "cert.pem", "key.pem"
CERT_DAYS = 365


class CertificateError(Exception):
    """The certificate could not be made."""


def make_certificate(folder: Path) -> tuple[Path, Path]:
    """Makes a fresh self-signed certificate (EC P-256) and its key in a folder, with
    the openssl program; returns (cert.pem, key.pem)."""
    openssl = shutil.which("openssl")
    if openssl is None:
        raise CertificateError("the openssl program is not installed")
    folder.mkdir(parents=True, exist_ok=True)
    cert, key = folder / CERT_FILE, folder / KEY_FILE
    with tempfile.NamedTemporaryFile("w", suffix=".cnf", delete=False) as cnf:
        cnf.write(OPENSSL_CONFIG)
    try:
        result = subprocess.run(
            [openssl, "req", "-x509", "-config", cnf.name, "-newkey", "ec",
             "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-sha256",
             "-days", str(CERT_DAYS), "-keyout", str(key), "-out", str(cert)],
            capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as exc:
        raise CertificateError(f"openssl: {exc}") from exc
    finally:
        Path(cnf.name).unlink(missing_ok=True)
    if result.returncode != 0 or not cert.is_file() or not key.is_file():
        raise CertificateError("openssl failed: " + (result.stderr.strip() or
                                                     f"exit code {result.returncode}"))
    key.chmod(0o600)
    return cert, key


def server_context(cert: Path, key: Path) -> ssl.SSLContext:
    """TLS 1.2 or later with the certificate."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(str(cert), str(key))
    return context


def start_in_background(config: ServerConfig, settings: FrontSettings, cert_dir: Path,
                        port: int = 0) -> tuple[FrontServer, threading.Thread, Path]:
    """Makes a certificate in cert_dir and starts an HTTPS front on a thread of this
    process (for tests); returns (server, thread, cert.pem); stop it with ``stop()``."""
    cert, key = make_certificate(cert_dir)
    server = FrontServer(port, Front(config, settings), settings, server_context(cert, key))
    thread = threading.Thread(target=server.serve_forever, name="vesk-https",
                              kwargs={"poll_interval": 0.1}, daemon=True)
    thread.start()
    return server, thread, cert
