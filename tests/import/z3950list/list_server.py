#!/usr/bin/env python3
"""A small update service for the server list's update tests: prints "PORT <n>" and serves until
its standard input closes.

| Path | Answer |
|---|---|
| /configuration/z3950.ini | 200, a list of two servers in Windows-1250 with CR LF (only to User-Agent "VESK client"; others get 403) |
| /konwerter/z3950.ini | 200, the same list with two "KONWERTER" sections among the servers |
| /brak/z3950.ini | 404 |
| /krotki/z3950.ini | 200 whose Content-Length announces more than is sent |
| /html/z3950.ini | 200, an HTML page |
"""

import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LIST = ("; Lista serwerów Z39.50\r\n"
        "[SERWER1]\r\nnazwa=Książnica\r\nip=z3950.example.org\r\nport=210\r\n"
        "\r\n[SERWER2]\r\nnazwa=Lokalny\r\nip=127.0.0.1\r\nport=2100\r\n").encode("cp1250")
WITH_CONVERTERS = ("; Lista serwerów Z39.50\r\n"
                   "[SERWER1]\r\nnazwa=Książnica\r\nip=z3950.example.org\r\nport=210\r\n"
                   "\r\n[KONWERTER_OBCY]\r\ndll=/tmp/obcy.so\r\nz=U\r\ndo=U\r\n"
                   "\r\n[SERWER2]\r\nnazwa=Lokalny\r\nip=127.0.0.1\r\nport=2100\r\n"
                   "[konwerter2]\r\ndll=inny.so\r\n").encode("cp1250")


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body, length=None):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=windows-1250")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        self.close_connection = True

    def do_GET(self):
        if self.path == "/configuration/z3950.ini":
            if self.headers.get("User-Agent") != "VESK client":
                self.send(403, b"forbidden")
            else:
                self.send(200, LIST)
        elif self.path == "/konwerter/z3950.ini":
            self.send(200, WITH_CONVERTERS)
        elif self.path == "/krotki/z3950.ini":
            self.send(200, LIST[:40], length=len(LIST))
        elif self.path == "/html/z3950.ini":
            self.send(200, b"<html><body>Not here</body></html>")
        else:
            self.send(404, b"not found")


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"PORT {server.server_address[1]}", flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
