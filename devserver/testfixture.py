#!/usr/bin/env python3
"""Starts and stops a development server in the background for the client's tests.

    testfixture.py start --dir DIR [server options...]
    testfixture.py stop --dir DIR

``start`` launches ``server.py`` detached from this process (its stdout and stderr go
to DIR/server.log; unless the options name a ``--db``, the catalogue is DIR/catalogue.sqlite,
rebuilt from the demo records at every start, so each run begins with the same
catalogue), waits up to 10 seconds for the line that names its port, writes
the port to DIR/port and the process id to DIR/pid, and exits 0; when the server does
not come up it prints why and exits 1.  With ``--https-port``, ``--legacy-port`` or
``--update-port`` it also waits for their lines and writes DIR/https_port,
DIR/legacy_port and DIR/update_port; the HTTPS certificate goes to DIR/cert/cert.pem
unless the options name a ``--cert-dir``.  ``stop`` ends the process named in DIR/pid
(SIGTERM, then SIGKILL after 5 seconds) and exits 0 even when it is already gone.
"""

from __future__ import annotations

import argparse
import os
import re
import signal
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
SERVER = HERE / "server.py"
READY = re.compile(rb"^katalog devserver listening on 127\.0\.0\.1:(\d+)$", re.MULTILINE)
# further servers: option -> the head of their stdout line, and the file for their port
MORE = {"--https-port": "https", "--legacy-port": "legacy", "--update-port": "update"}
START_SECONDS = 10.0
STOP_SECONDS = 5.0


def _given(server_args: list[str], option: str) -> bool:
    return any(a == option or a.startswith(option + "=") for a in server_args)


def _ports(log: bytes, heads: list[str]) -> dict[str, str] | None:
    """The ports of the servers named, once every one has reported its line."""
    found = {}
    for head in heads:
        m = re.search(rb"^katalog devserver " + head.encode() + rb" on 127\.0\.0\.1:(\d+)$",
                      log, re.MULTILINE)
        if not m:
            return None
        found[head] = m.group(1).decode()
    return found


def start(directory: Path, server_args: list[str]) -> int:
    directory.mkdir(parents=True, exist_ok=True)
    if not _given(server_args, "--db"):
        server_args = ["--db", str(directory / "catalogue.sqlite"), "--reset", *server_args]
    if _given(server_args, "--https-port") and not _given(server_args, "--cert-dir"):
        server_args = [*server_args, "--cert-dir", str(directory / "cert")]
    heads = [head for option, head in MORE.items() if _given(server_args, option)]
    log_path = directory / "server.log"
    for name in ("port", "pid", *(f"{head}_port" for head in MORE.values())):
        (directory / name).unlink(missing_ok=True)
    with open(log_path, "wb") as log_file:
        proc = subprocess.Popen(
            [sys.executable, str(SERVER), *server_args],
            stdin=subprocess.DEVNULL, stdout=log_file, stderr=log_file,
            start_new_session=True, close_fds=True)

    deadline = time.monotonic() + START_SECONDS
    while time.monotonic() < deadline:
        text = log_path.read_bytes()
        match = READY.search(text)
        more = _ports(text, heads) if match else None
        if match and more is not None:
            for head, port in more.items():
                (directory / f"{head}_port").write_text(port + "\n")
            (directory / "port").write_text(match.group(1).decode() + "\n")
            (directory / "pid").write_text(f"{proc.pid}\n")
            print(f"devserver started, pid {proc.pid}, port {match.group(1).decode()}")
            return 0
        if proc.poll() is not None:
            print(f"devserver exited with code {proc.returncode} before listening; "
                  f"{log_path}:\n{log_path.read_text(errors='replace')}", file=sys.stderr)
            return 1
        time.sleep(0.05)

    proc.kill()
    proc.wait()
    print(f"devserver did not report its port within {START_SECONDS:.0f} s; "
          f"{log_path}:\n{log_path.read_text(errors='replace')}", file=sys.stderr)
    return 1


def _state(pid: int) -> str | None:
    """The process's state letter from /proc, "" where /proc is missing, None when gone."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return None
    except PermissionError:
        return ""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return ""
    return stat.rsplit(")", 1)[1].split()[0]


def _alive(pid: int) -> bool:
    return _state(pid) not in (None, "Z", "X")  # a zombie has already ended


def _is_devserver(pid: int) -> bool:
    """Guards against a recycled pid: the process must be running server.py."""
    try:
        cmdline = Path(f"/proc/{pid}/cmdline").read_bytes()
    except OSError:
        return True  # no /proc to ask; trust the pid file
    return str(SERVER).encode() in cmdline


def _wait_gone(pid: int, seconds: float) -> bool:
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not _alive(pid):
            return True
        time.sleep(0.05)
    return not _alive(pid)


def stop(directory: Path) -> int:
    pid_path = directory / "pid"
    try:
        pid = int(pid_path.read_text().strip())
    except (OSError, ValueError):
        print(f"no devserver pid in {pid_path}; nothing to stop")
        return 0
    if not _alive(pid) or not _is_devserver(pid):
        print(f"devserver {pid} already gone")
    else:
        try:
            os.kill(pid, signal.SIGTERM)
            if not _wait_gone(pid, STOP_SECONDS):
                print(f"devserver {pid} ignored SIGTERM, killing it", file=sys.stderr)
                os.kill(pid, signal.SIGKILL)
                _wait_gone(pid, STOP_SECONDS)
        except ProcessLookupError:
            pass
        print(f"devserver {pid} stopped")
    pid_path.unlink(missing_ok=True)
    return 0


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0], allow_abbrev=False)
    parser.add_argument("action", choices=("start", "stop"))
    parser.add_argument("--dir", required=True, type=Path,
                        help="directory for server.log, port and pid")
    args, server_args = parser.parse_known_args(argv)
    if args.action == "start":
        return start(args.dir, server_args)
    if server_args:
        parser.error(f"stop takes no server options: {' '.join(server_args)}")
    return stop(args.dir)


if __name__ == "__main__":
    sys.exit(main())
