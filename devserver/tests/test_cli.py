"""The server as a program, and the start/stop fixture the client's tests use."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from .support import RawClient

DEVSERVER = Path(__file__).resolve().parent.parent
SERVER = DEVSERVER / "server.py"
FIXTURE = DEVSERVER / "testfixture.py"
PREFIX = "katalog devserver listening on 127.0.0.1:"


def run_fixture(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(FIXTURE), *args], capture_output=True,
                          text=True, timeout=30)


def alive(pid: int) -> bool:
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state not in ("Z", "X")


class ServerProgramTest(unittest.TestCase):
    def start(self, *args: str) -> tuple[subprocess.Popen, int]:
        proc = subprocess.Popen([sys.executable, str(SERVER), "--db", ":memory:", *args],
                                stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        self.addCleanup(self._reap, proc)
        first = proc.stdout.readline()
        self.assertTrue(first.startswith(PREFIX), first)
        return proc, int(first[len(PREFIX):])

    @staticmethod
    def _reap(proc: subprocess.Popen) -> None:
        if proc.poll() is None:
            proc.kill()
        proc.communicate(timeout=10)

    def test_port_0_then_sigterm(self):
        proc, port = self.start("--port", "0", "--message", "Przerwa", "--db-type", "VESK2",
                                "--version", "2006.04.25", "--plain-params")
        self.assertGreater(port, 0)
        c = RawClient(port)
        c.send(b"\xfdUTF8|version=K1.0.0\x00")
        self.assertIn(b"&UTF8=T", c.standard()[0])
        c.send(b"\x1e")
        self.assertEqual(c.string(), b"VESK2&wersja=2006.04.25&edycja=1&message=Przerwa")
        # an open connection does not hold up the shutdown
        proc.send_signal(signal.SIGTERM)
        out, err = proc.communicate(timeout=10)
        c.close()
        self.assertEqual(proc.returncode, 0)
        self.assertEqual(out, "")          # nothing but the first line on stdout
        self.assertIn("hello", err)        # the log goes to stderr

    def test_sigint(self):
        proc, _ = self.start("--quiet")
        proc.send_signal(signal.SIGINT)
        proc.communicate(timeout=10)
        self.assertEqual(proc.returncode, 0)

    def test_ansi_and_extra_parameters(self):
        proc, port = self.start("--ansi", "--param", "raporty=localhost:6001", "--plain-params")
        c = RawClient(port)
        self.assertNotIn(b"&UTF8=T", c.send(b"\xfdUTF8|x\x00").standard()[0])
        c.send(b"\x1e")
        self.assertEqual(c.string(), b"VESK3&wersja=2024.01.15&edycja=1&message="
                                     b"&raporty=localhost:6001")
        c.close()

    def test_fault_option(self):
        proc, port = self.start("--fault", "count51", "--fault", "progress", "--fault-on", "254")
        c = RawClient(port)
        self.assertEqual(len(c.send(b"\xfdUTF8|x\x00").standard()), 1)
        c.send(b"\xfeabc\x00")
        self.assertEqual(c.int32(), -2)
        c.string()
        self.assertEqual(c.int32(), -2)
        c.string()
        self.assertEqual(len(c.standard()), 51)
        c.close()

    def test_bad_options(self):
        for args in (["--fault", "nonsense"], ["--db-type", "VES"], ["--message", "a&b"],
                     ["--param", "novalue"], ["--fault-on", "300"]):
            result = subprocess.run([sys.executable, str(SERVER), "--db", ":memory:", *args],
                                    capture_output=True,
                                    text=True, timeout=10)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stdout, "", args)


class FixtureTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = Path(tmp.name) / "fixture"

    def test_start_and_stop(self):
        result = run_fixture("start", "--dir", str(self.dir), "--message", "Witaj")
        self.assertEqual(result.returncode, 0, result.stderr)
        port = int((self.dir / "port").read_text())
        pid = int((self.dir / "pid").read_text())
        self.addCleanup(self._kill, pid)
        self.assertTrue(alive(pid))

        c = RawClient(port)
        c.send(b"\x1e")
        self.assertIn(b"&message=Witaj&", c.string())
        c.send(b"\x00")
        c.close()

        result = run_fixture("stop", "--dir", str(self.dir))
        self.assertEqual(result.returncode, 0, result.stderr)
        deadline = time.monotonic() + 5
        while alive(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertFalse(alive(pid))
        log = (self.dir / "server.log").read_text()
        self.assertTrue(log.startswith(PREFIX), log)
        self.assertIn("stopped", log)

        # stopping again, with the server gone, still succeeds
        self.assertEqual(run_fixture("stop", "--dir", str(self.dir)).returncode, 0)

    def test_stop_without_start(self):
        self.assertEqual(run_fixture("stop", "--dir", str(self.dir)).returncode, 0)

    def test_failed_start(self):
        result = run_fixture("start", "--dir", str(self.dir), "--db-type", "X")
        self.assertEqual(result.returncode, 1)
        self.assertIn("database type", result.stderr)
        self.assertFalse((self.dir / "port").exists())

    @staticmethod
    def _kill(pid: int) -> None:
        if alive(pid):
            os.kill(pid, signal.SIGKILL)


if __name__ == "__main__":
    unittest.main()
