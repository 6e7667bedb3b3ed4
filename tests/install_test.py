#!/usr/bin/env python3
"""Installs faro and its manual page, builds and unpacks its Debian package, and runs the
installed program each time.

Usage: install_test.py BUILD_DIR
"""

import glob
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

FIXTURES = Path(__file__).resolve().parent / "fixtures"
DOC = Path(__file__).resolve().parent.parent / "doc"
MANUAL = DOC / "faro.1"
BUILD = Path()
UTF8 = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")


def check_runs(test: unittest.TestCase, program: Path):
    """The installed program gives the eight-card transcript."""
    result = subprocess.run([str(program)], input=(FIXTURES / "eight_cards.in").read_bytes(),
                            capture_output=True, timeout=60)
    test.assertEqual(result.returncode, 0)
    test.assertEqual(result.stdout, (FIXTURES / "eight_cards.out").read_bytes())


class Install(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="faro-install-"))

    def tearDown(self):
        shutil.rmtree(self.scratch)

    def test_cmake_install_puts_program_and_manual_in_place(self):
        prefix = self.scratch / "prefix"
        subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], check=True,
                       capture_output=True)
        check_runs(self, prefix / "bin" / "faro")
        manual = prefix / "share" / "man" / "man1" / "faro.1.gz"
        self.assertEqual(gzip.decompress(manual.read_bytes()), MANUAL.read_bytes())
        doc = prefix / "share" / "doc" / "faro"
        self.assertEqual((doc / "copyright").read_bytes(), (DOC / "copyright").read_bytes())
        self.assertEqual(gzip.decompress((doc / "changelog.gz").read_bytes()),
                         (DOC / "changelog").read_bytes())

    def test_debian_package_unpacks_and_runs(self):
        out = self.scratch / "package"
        subprocess.run(["cpack", "-G", "DEB", "-B", str(out), "--config",
                        str(BUILD / "CPackConfig.cmake")], check=True, capture_output=True)
        [deb] = glob.glob(str(out / "faro_*.deb"))
        info = subprocess.run(["dpkg-deb", "--field", deb, "Package", "Depends"], check=True,
                              capture_output=True, text=True).stdout
        self.assertIn("Package: faro", info)
        root = self.scratch / "root"
        subprocess.run(["dpkg-deb", "-x", deb, str(root)], check=True)
        check_runs(self, root / "usr" / "bin" / "faro")
        self.assertTrue((root / "usr" / "share" / "man" / "man1" / "faro.1.gz").is_file())
        # Debian's own checker finds nothing to report, not even a warning.
        lint = subprocess.run(["lintian", "--fail-on", "error,warning", deb],
                              capture_output=True, text=True, timeout=300)
        self.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)
        reports = [line for line in lint.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(reports, [])


class Manual(unittest.TestCase):
    def test_groff_finds_nothing_to_warn_about(self):
        result = subprocess.run(["groff", "-k", "-ww", "-man", "-Tutf8", "-z", str(MANUAL)],
                                capture_output=True, text=True, env=UTF8)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")

    def test_man_renders_it(self):
        result = subprocess.run(["man", "-l", str(MANUAL)], capture_output=True, text=True,
                                env=UTF8)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        for text in ["FARO(1)", "SYNOPSIS", "カードの枚数は？", "   1   5   2   6   3   7   4   8",
                     "数を半角数字で入力してください。", "EXIT STATUS", "LC_ALL=C luit -encoding SJIS"]:
            self.assertIn(text, result.stdout)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    BUILD = Path(sys.argv.pop()).resolve()
    unittest.main(verbosity=2)
