"""The threaded TCP server: one thread and one ``Session`` per client connection."""

from __future__ import annotations

import logging
import socket
import socketserver
import threading

from . import handlers  # noqa: F401  registers the request handlers
from .config import HOST, ServerConfig
from .registry import lookup
from .session import Session, next_number
from .wire import PeerClosed, ProtocolError

log = logging.getLogger("vesk")


class ConnectionHandler(socketserver.BaseRequestHandler):
    """Serves the requests of one connection until it ends."""

    server: "CatalogueServer"

    def handle(self) -> None:
        sock: socket.socket = self.request
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        host, port = self.client_address[:2]
        session = Session(sock, f"{host}:{port}", self.server.config, next_number())
        session.log("connected")
        catalogue = self.server.config.catalogue
        if catalogue is not None:
            session.at_close(lambda: catalogue.session_ended(session.number))
        self.server.track(sock, True)
        try:
            self.serve(session)
        finally:
            self.server.track(sock, False)
            session.close()

    @staticmethod
    def serve(session: Session) -> None:
        while not session.closed:
            try:
                code = session.read_byte()
            except PeerClosed:
                session.log("disconnected")
                return
            cmd = lookup(code)
            if cmd is None:
                session.log(f"unknown command {code}, closing", logging.WARNING)
                return
            session.begin_request(code)
            try:
                cmd.handler(session)
            except PeerClosed:
                session.log(f"disconnected during {cmd.name}")
                return
            except ProtocolError as exc:
                session.log(f"bad {cmd.name} request: {exc}, closing", logging.WARNING)
                return
            except Exception:  # a bug in a handler must not take the server down
                log.exception("[%d %s] %s failed", session.number, session.peer, cmd.name)
                return
        session.log("closed")


class TracksConnections:
    """The open connections of a threaded server, so that stopping it can end them."""

    def _init_tracking(self) -> None:
        self._open: set[socket.socket] = set()
        self._open_lock = threading.Lock()

    def track(self, sock: socket.socket, is_open: bool) -> None:
        with self._open_lock:
            if is_open:
                self._open.add(sock)
            else:
                self._open.discard(sock)

    def stop(self) -> None:
        """Stops accepting, ends every open connection and releases the port.

        Must not be called from the thread running ``serve_forever``.
        """
        self.shutdown()
        with self._open_lock:
            for sock in list(self._open):
                try:
                    sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
        self.server_close()


class CatalogueServer(TracksConnections, socketserver.ThreadingTCPServer):
    """The development catalogue server, listening on the loopback interface only."""

    allow_reuse_address = True
    daemon_threads = True

    def __init__(self, config: ServerConfig) -> None:
        self.config = config
        self._init_tracking()
        super().__init__((HOST, config.port), ConnectionHandler)

    @property
    def port(self) -> int:
        return self.server_address[1]



def start_in_background(config: ServerConfig) -> tuple[CatalogueServer, threading.Thread]:
    """Starts a server on a thread of this process (for tests); stop it with ``stop()``."""
    server = CatalogueServer(config)
    thread = threading.Thread(target=server.serve_forever, name="vesk-server",
                              kwargs={"poll_interval": 0.1}, daemon=True)
    thread.start()
    return server, thread
