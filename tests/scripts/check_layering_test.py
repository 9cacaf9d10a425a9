"""scripts/check-layering.py over layering_fixture/, a CMake tree whose every include is known."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
FIXTURE = HERE / "layering_fixture"
CHECKER = HERE.parent.parent / "scripts" / "check-layering.py"
TIME_LIMIT = 60

# What the checker must say about the fixture as it is, one line per violation, in its order.
EXPECTED = [
    'app/main.cpp (through helpers/Helper.h): includes "leaky/Leaky.h" (leaky/Leaky.h), a header '
    'of leaky, which target app does not link',
    'app/main.cpp: includes "hidden/Hidden.h" (hidden/Hidden.h), a header of hidden, which target '
    'app does not link',
    'app/main.cpp: includes "pair/PairA.h" (pair/PairA.h), a header of pair_a, which target app '
    'does not link',
    'app/main.cpp: includes "pair/PairB.h" (pair/PairB.h), a header of pair_b, which target app '
    'does not link',
    'iface/Iface.cpp: includes "base/Base.h" (base/Base.h), a header of base, which target iface '
    'links only INTERFACE, for its users: link it PUBLIC or PRIVATE',
    'leaky/Leaky.h: includes "hidden/Hidden.h" (hidden/Hidden.h), a header of hidden, which leaky '
    'links only PRIVATE, but its headers are read by its users: link it PUBLIC',
    'middle/Middle.h: includes "pair/PairA.h" (pair/PairA.h), a header of pair_a, which middle '
    'does not link PUBLIC',
]


def run(arguments, cwd=None):
    return subprocess.run(arguments, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=TIME_LIMIT)


class CheckLayeringTest(unittest.TestCase):
    def configure(self, *definitions):
        build = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="layering-")))
        done = run(["cmake", "-S", str(FIXTURE), "-B", str(build)] + list(definitions))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return build

    def check(self, build, *options):
        return run([sys.executable, str(CHECKER), str(build)] + list(options))

    def test_each_violation_of_the_fixture_is_named(self):
        done = self.check(self.configure())
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertEqual(done.stdout.splitlines(), EXPECTED)
        self.assertIn("7 include(s)", done.stderr)

    def test_mended_links_pass(self):
        done = self.check(self.configure("-DFIXED=ON"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("every include is linked", done.stdout)

    def test_an_earlier_run_is_read_again_without_configuring(self):
        build = self.configure()
        self.assertEqual(self.check(build).returncode, 1)
        done = self.check(build, "--no-configure")
        self.assertEqual(done.stdout.splitlines(), EXPECTED)

    def test_a_folder_that_was_never_configured_is_refused(self):
        empty = self.enterContext(tempfile.TemporaryDirectory(prefix="layering-empty-"))
        done = self.check(empty, "--no-configure")
        self.assertEqual(done.returncode, 2)
        self.assertIn("no CMake File API reply", done.stderr)
        self.assertEqual(done.stdout, "")


if __name__ == "__main__":
    unittest.main()
