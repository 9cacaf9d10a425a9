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


class MoreServersTest(unittest.TestCase):
    """--https-port, --legacy-port and --update-port: one stdout line each, in this
    order after the first."""

    def test_all_servers(self):
        import json
        import re
        import ssl
        import http.client
        with tempfile.TemporaryDirectory() as tmp:
            cert_dir = Path(tmp) / "pewny"
            proc = subprocess.Popen(
                [sys.executable, str(SERVER), "--db", ":memory:", "--port", "0",
                 "--https-port", "0", "--cert-dir", str(cert_dir), "--legacy-port", "0",
                 "--update-port", "0", "--client-version", "7.1.0", "--quiet"],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                heads = []
                for _ in range(4):
                    line = proc.stdout.readline()
                    m = re.fullmatch(r"katalog devserver (\w+) on 127\.0\.0\.1:(\d+)\n", line)
                    self.assertIsNotNone(m, line)
                    heads.append((m.group(1), int(m.group(2))))
                self.assertEqual([h for h, _ in heads], ["listening", "https", "legacy", "update"])
                ports = dict(heads)
                self.assertTrue((cert_dir / "cert.pem").is_file())

                context = ssl.create_default_context(cafile=str(cert_dir / "cert.pem"))
                conn = http.client.HTTPSConnection("localhost", ports["https"], context=context,
                                                   timeout=5)
                conn.request("GET", "/release/client/version.json")
                self.assertEqual(json.loads(conn.getresponse().read())["version"]["ver"],
                                 "7.1.0")
                conn.close()
                plain = http.client.HTTPConnection("127.0.0.1", ports["update"], timeout=5)
                plain.request("GET", "/configuration/z3950.ini",
                              headers={"User-Agent": "VESK client"})
                self.assertIn(b"[SERWER1]", plain.getresponse().read())
                plain.request("POST", "/", b"{}", headers={"Content-Length": "2"})
                self.assertEqual(plain.getresponse().status, 404)   # no catalogue here
                plain.close()

                c = RawClient(ports["legacy"])
                c.send(b"\x1e")
                self.assertTrue(c.string().startswith(b"VESK1&wersja=2006.01.20&"))
                c.close()
            finally:
                proc.send_signal(signal.SIGTERM)
                out, err = proc.communicate(timeout=10)
            self.assertEqual(proc.returncode, 0, err)
            self.assertEqual(out, "")
            self.assertTrue((cert_dir / "cert.pem").is_file())     # a given folder stays

    def test_client_config_is_written_once(self):
        import configparser
        import re
        with tempfile.TemporaryDirectory() as tmp:
            config = Path(tmp) / "demo" / "katalog.ini"
            args = [sys.executable, str(SERVER), "--db", ":memory:", "--port", "0",
                    "--https-port", "0", "--cert-dir", str(Path(tmp) / "cert"),
                    "--legacy-port", "0", "--client-config", str(config), "--quiet"]

            def run_once() -> tuple[dict[str, int], str]:
                proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
                try:
                    ports = {}
                    for _ in range(3):
                        m = re.fullmatch(r"katalog devserver (\w+) on 127\.0\.0\.1:(\d+)\n",
                                         proc.stdout.readline())
                        ports[m.group(1)] = int(m.group(2))
                    deadline = time.monotonic() + 10
                    while not config.exists() and time.monotonic() < deadline:
                        time.sleep(0.05)
                finally:
                    proc.send_signal(signal.SIGTERM)
                    out, err = proc.communicate(timeout=10)
                self.assertEqual(proc.returncode, 0, err)
                self.assertEqual(out, "")
                return ports, err

            ports, err = run_once()
            self.assertIn(f"wrote the client configuration {config}", err)
            self.assertIn(f"KATALOG_PASSWORD=katalog katalog {config} -login=katalog", err)
            ini = configparser.ConfigParser(interpolation=None)
            ini.read(config, encoding="utf-8")
            self.assertEqual(ini["HISTORIA"]["id"], "KATALOG1")
            self.assertEqual(ini["KATALOG1"]["port"], str(ports["listening"]))
            self.assertEqual(ini["KATALOG1"]["user"], "katalog")
            self.assertEqual(ini["KATALOG2HTTPS"]["ip"], f"https://127.0.0.1:{ports['https']}/")
            self.assertEqual(ini["KATALOG2HTTPS"]["certyfikat"],
                             str((Path(tmp) / "cert" / "cert.pem").resolve()))
            self.assertEqual(ini["KATALOG2STARY"]["port"], str(ports["legacy"]))
            self.assertEqual(ini["KOLEKCJA"]["ścieżka"], "%INI%praca")

            # The client's own settings in it survive the next start.
            config.write_text("[OKNO]\nwysokosc=500\n", encoding="utf-8")
            _, err = run_once()
            self.assertIn(f"kept the client configuration {config}", err)
            self.assertEqual(config.read_text(encoding="utf-8"), "[OKNO]\nwysokosc=500\n")

    def test_client_config_without_a_kept_certificate_leaves_https_out(self):
        with tempfile.TemporaryDirectory() as tmp:
            config = Path(tmp) / "katalog.ini"
            proc = subprocess.Popen([sys.executable, str(SERVER), "--db", ":memory:", "--port", "0",
                                     "--https-port", "0", "--client-config", str(config),
                                     "--quiet"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                proc.stdout.readline()
                proc.stdout.readline()
            finally:
                proc.send_signal(signal.SIGTERM)
                _, err = proc.communicate(timeout=10)
            text = config.read_text(encoding="utf-8")
            self.assertIn("[KATALOG1]", text)
            self.assertNotIn("HTTPS", text)
            self.assertIn("give --cert-dir", err)

    def test_temporary_certificate_folder_goes_at_exit(self):
        import re
        proc = subprocess.Popen([sys.executable, str(SERVER), "--db", ":memory:",
                                 "--https-port", "0"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            self.assertTrue(proc.stdout.readline().startswith(PREFIX))
            self.assertTrue(proc.stdout.readline().startswith("katalog devserver https on "))
        finally:
            proc.send_signal(signal.SIGTERM)
            _, err = proc.communicate(timeout=10)
        cert = Path(re.search(r"HTTPS certificate (\S+)", err).group(1))
        self.assertEqual(cert.name, "cert.pem")
        self.assertFalse(cert.parent.exists())

    def test_bad_new_options(self):
        for args in (["--https-fault", "nonsense"], ["--https-fault-on", "x"],
                     ["--legacy-port", "x"]):
            result = subprocess.run([sys.executable, str(SERVER), "--db", ":memory:", *args],
                                    capture_output=True, text=True, timeout=10)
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

    def test_start_with_more_servers(self):
        result = run_fixture("start", "--dir", str(self.dir), "--https-port", "0",
                             "--legacy-port", "0")
        self.assertEqual(result.returncode, 0, result.stderr)
        pid = int((self.dir / "pid").read_text())
        self.addCleanup(self._kill, pid)
        self.addCleanup(run_fixture, "stop", "--dir", str(self.dir))
        legacy = int((self.dir / "legacy_port").read_text())
        https_port = int((self.dir / "https_port").read_text())
        self.assertTrue((self.dir / "cert" / "cert.pem").is_file())
        self.assertFalse((self.dir / "update_port").exists())
        c = RawClient(legacy)
        c.send(b"\x1e")
        self.assertTrue(c.string().startswith(b"VESK1&"))
        c.close()
        self.assertGreater(https_port, 0)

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
