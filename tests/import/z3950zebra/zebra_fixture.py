#!/usr/bin/env python3
"""A Zebra Z39.50 server over the demo records, for tests.

    zebra_fixture.py serve    indexes demo.mrc into a temporary folder, starts zebrasrv on a free
                              port of 127.0.0.1 (Z39.50 and SRU on the same port, MARC XML for
                              both), prints "PORT <n>" and waits until its standard input
                              closes; then stops the server and removes the folder.
    zebra_fixture.py check    the same server, queried with zoomsh: each search kind finds the
                              records it should (exit status 0 when all do).

Every wait is bounded: indexing 60 s, the server's start 20 s, each zoomsh run 30 s.
"""

from __future__ import annotations

import contextlib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write_config(folder: Path) -> Path:
    text = (HERE / "zebra.cfg").read_text()
    text = text.replace("profilePath: .:", f"profilePath: {HERE}:")
    for key in ("register", "shadow"):
        (folder / key).mkdir()
        text += f"{key}: {folder / key}:100M\n"
    text += f"lockDir: {folder}\nkeyTmpDir: {folder}\n"
    config = folder / "zebra.cfg"
    config.write_text(text)
    return config


def write_gfs(folder: Path, config: Path, port: int) -> Path:
    """The front-end configuration: the Z39.50 and SRU listener, the CQL mapping of SRU
    searches, and MARC XML made from the records for SRU and for Z39.50's XML syntax."""
    text = f"""<yazgfs>
  <listen id="main">tcp:127.0.0.1:{port}</listen>
  <server id="zebra" listenref="main">
    <config>{config}</config>
    <cql2rpn>{HERE / "cql2pqf.properties"}</cql2rpn>
    <retrievalinfo>
      <retrieval syntax="usmarc" name="F"/>
      <retrieval syntax="usmarc" name="B"/>
      <retrieval syntax="usmarc"/>
      <retrieval syntax="xml" name="marcxml" identifier="info:srw/schema/1/marcxml-v1.1">
        <backend syntax="usmarc" name="F">
          <marc inputformat="marc" outputformat="marcxml" inputcharset="utf-8"/>
        </backend>
      </retrieval>
    </retrievalinfo>
  </server>
</yazgfs>
"""
    gfs = folder / "gfs.xml"
    gfs.write_text(text)
    return gfs


def run(args: list[str], folder: Path, timeout: float) -> None:
    done = subprocess.run(args, cwd=folder, capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        raise RuntimeError(f"{args[0]} failed ({done.returncode}):\n{done.stderr[-2000:]}")


@contextlib.contextmanager
def zebra_server():
    """Yields the port of a running zebrasrv over the demo records."""
    folder = Path(tempfile.mkdtemp(prefix="katalog-zebra-"))
    server = None
    try:
        config = write_config(folder)
        run(["zebraidx", "-c", str(config), "update", str(HERE / "demo.mrc")], folder, 60)
        run(["zebraidx", "-c", str(config), "commit"], folder, 60)
        port = free_port()
        gfs = write_gfs(folder, config, port)
        server = subprocess.Popen(["zebrasrv", "-f", str(gfs), "-l", str(folder / "server.log")], cwd=folder,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while True:
            if server.poll() is not None:
                raise RuntimeError("zebrasrv ended at start:\n" + (folder / "server.log").read_text()[-2000:])
            with contextlib.suppress(OSError), socket.create_connection(("127.0.0.1", port), 0.5):
                break
            if time.monotonic() > deadline:
                raise RuntimeError("zebrasrv did not accept connections within 20 s")
            time.sleep(0.05)
        yield port
    finally:
        if server is not None:
            server.terminate()
            try:
                server.wait(10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait(10)
        shutil.rmtree(folder, ignore_errors=True)


# (query in prefix notation, the titles (245 $a, as the records spell them) that must be found,
#  nothing else)
CASES = [
    ("@attr 1=1003 @attr 4=2 wall", ["Programming Perl /"]),
    ("@attr 1=1003 @attr 4=6 \"larry wall\"", ["Programming Perl /"]),
    ("@attr 1=4 @attr 4=6 \"programming perl\"",
     ["Programming the Perl DBI /", "CGI programming with Perl /", "Programming Perl /"]),
    ("@attr 1=4 @attr 4=2 @attr 5=1 cgi", ["CGI programming with Perl /"]),
    ("@attr 1=21 @attr 4=6 \"database management\"", ["Programming the Perl DBI /"]),
    ("@attr 1=7 @attr 4=1 0596000278", ["Programming Perl /"]),
    ("@attr 1=7 @attr 4=2 @attr 5=1 047138314", ["ActivePerl with ASP and ADO /"]),
    ("@attr 1=1018 @attr 4=6 \"john wiley\"", ["ActivePerl with ASP and ADO /"]),
]


def zoomsh_titles(port: int, query: str) -> tuple[int, list[str]]:
    done = subprocess.run(["zoomsh", f"open tcp:127.0.0.1:{port}/Default",
                           "set preferredRecordSyntax usmarc", "set elementSetName F",
                           f"find {query}", "show 0 50", "quit"],
                          capture_output=True, text=True, timeout=30)
    hits = -1
    titles = []
    for line in done.stdout.splitlines():
        if line.endswith(" hits"):
            hits = int(line.rsplit(" ", 2)[-2])
        if line.startswith("245 "):
            title = line.split("$a ", 1)[1].split(" $", 1)[0].strip()
            titles.append(title)
    return hits, titles


def check(port: int) -> int:
    failures = 0
    for query, expected in CASES:
        hits, titles = zoomsh_titles(port, query)
        ok = hits == len(expected) and sorted(titles) == sorted(expected)
        print(f"{'ok  ' if ok else 'FAIL'} {query}: {hits} hits {titles}")
        failures += not ok
    # An ISSN as written, with its hyphen.
    hits, _ = zoomsh_titles(port, "@attr 1=8 @attr 4=1 1064-3923")
    print(f"{'ok  ' if hits == 1 else 'FAIL'} ISSN 1064-3923: {hits} hits")
    failures += hits != 1
    return failures


def main() -> int:
    command = sys.argv[1] if len(sys.argv) > 1 else "check"
    with zebra_server() as port:
        if command == "serve":
            print(f"PORT {port}", flush=True)
            sys.stdin.read()
            return 0
        return 1 if check(port) else 0


if __name__ == "__main__":
    sys.exit(main())
