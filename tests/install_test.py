#!/usr/bin/env python3
"""Installs faro and its manual page, builds and unpacks its packages, and runs the
installed program each time.

Usage: install_test.py linux BUILD_DIR     cmake --install, the Debian package, the manual
       install_test.py windows BUILD_DIR   the Windows zip, unpacked and run under Wine
"""

import glob
import gzip
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

from test_support import check_lintian, run_tests

SOURCE = Path(__file__).resolve().parent.parent
FIXTURES = SOURCE / "tests" / "fixtures"
DOC = SOURCE / "doc"
MANUAL = DOC / "faro.1"
BUILD = Path()
UTF8 = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
# Everything a package step or a run of the program takes ends within this many seconds.
LIMIT = 300
# The opening and closing words of the MIT licence, which every copy of it must hold.
MIT_WORDS = ["Permission is hereby granted, free of charge, to any person obtaining a copy",
             "The above copyright notice and this permission notice shall be included in all",
             'THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR']


def check_runs(test: unittest.TestCase, command: list[str]):
    """The installed program gives the eight-card transcript."""
    result = subprocess.run(command, input=(FIXTURES / "eight_cards.in").read_bytes(),
                            capture_output=True, timeout=LIMIT)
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
                       capture_output=True, timeout=LIMIT)
        check_runs(self, [str(prefix / "bin" / "faro")])
        manual = prefix / "share" / "man" / "man1" / "faro.1.gz"
        self.assertEqual(gzip.decompress(manual.read_bytes()), MANUAL.read_bytes())
        doc = prefix / "share" / "doc" / "faro"
        self.assertEqual((doc / "copyright").read_bytes(), (DOC / "copyright").read_bytes())
        self.assertEqual(gzip.decompress((doc / "changelog.gz").read_bytes()),
                         (DOC / "changelog").read_bytes())

    def test_debian_package_unpacks_and_runs(self):
        out = self.scratch / "package"
        subprocess.run(["cpack", "-G", "DEB", "-B", str(out), "--config",
                        str(BUILD / "CPackConfig.cmake")], check=True, capture_output=True,
                       timeout=LIMIT)
        [deb] = glob.glob(str(out / "faro_*.deb"))
        info = subprocess.run(["dpkg-deb", "--field", deb, "Package", "Depends"], check=True,
                              capture_output=True, text=True, timeout=LIMIT).stdout
        self.assertIn("Package: faro", info)
        root = self.scratch / "root"
        subprocess.run(["dpkg-deb", "-x", deb, str(root)], check=True, timeout=LIMIT)
        check_runs(self, [str(root / "usr" / "bin" / "faro")])
        self.assertTrue((root / "usr" / "share" / "man" / "man1" / "faro.1.gz").is_file())
        # The package's copyright file grants the MIT (Expat) licence, in full.
        copyright_text = (root / "usr" / "share" / "doc" / "faro" / "copyright").read_text()
        self.assertIn("\nLicense: Expat\n", copyright_text)
        for words in MIT_WORDS:
            self.assertIn(" " + words, copyright_text)
        check_lintian(self, Path(deb))


def readme_uninstall(prefix: Path) -> str:
    """The README's uninstall command, for an install to `prefix` instead of ~/.local."""
    [line] = [line for line in (SOURCE / "README.md").read_text().splitlines()
              if line.startswith("(cd ~/.local && rm ")]
    return line.replace("~/.local", shlex.quote(str(prefix)))


class Uninstall(unittest.TestCase):
    def test_readme_uninstall_removes_what_the_install_put_there(self):
        with tempfile.TemporaryDirectory(prefix="faro-uninstall-") as scratch:
            prefix = Path(scratch) / "prefix"
            # Files of others in the same folders, which must be left alone.
            others = [prefix / "bin" / "other", prefix / "share" / "doc" / "other" / "copyright",
                      prefix / "share" / "man" / "man1" / "other.1.gz"]
            for other in others:
                other.parent.mkdir(parents=True, exist_ok=True)
                other.write_text("not faro's\n")
            subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)],
                           check=True, capture_output=True, timeout=LIMIT)
            # Packaging afterwards, as the README's next block does, must not change what
            # the uninstall removes.
            subprocess.run(["cpack", "-G", "DEB", "-B", str(Path(scratch) / "package"),
                            "--config", str(BUILD / "CPackConfig.cmake")], check=True,
                           capture_output=True, timeout=LIMIT)
            subprocess.run(["sh", "-c", readme_uninstall(prefix)], check=True,
                           capture_output=True, timeout=LIMIT)
            left = sorted(str(path.relative_to(prefix)) for path in prefix.rglob("*"))
            self.assertEqual(left, ["bin", "bin/other", "share", "share/doc", "share/doc/other",
                                    "share/doc/other/copyright", "share/man", "share/man/man1",
                                    "share/man/man1/other.1.gz"])


class Manual(unittest.TestCase):
    def test_groff_finds_nothing_to_warn_about(self):
        result = subprocess.run(["groff", "-k", "-ww", "-man", "-Tutf8", "-z", str(MANUAL)],
                                capture_output=True, text=True, env=UTF8,
                                timeout=LIMIT)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")

    def test_man_renders_it(self):
        result = subprocess.run(["man", "-l", str(MANUAL)], capture_output=True, text=True,
                                env=UTF8, timeout=LIMIT)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        for text in ["FARO(1)", "SYNOPSIS", "カードの枚数は？", "   1   5   2   6   3   7   4   8",
                     "数を半角数字で入力してください。", "EXIT STATUS", "LC_ALL=C luit -encoding SJIS",
                     "Ctrl-D", "130", "141", "COPYRIGHT", "MIT licence",
                     "printf '8 1\\n' | faro | iconv -f CP932 -t UTF-8"]:
            self.assertIn(text, result.stdout)


class WindowsPackage(unittest.TestCase):
    def test_zip_unpacks_to_the_files_the_readme_names_and_runs(self):
        with tempfile.TemporaryDirectory(prefix="faro-zip-") as scratch:
            out = Path(scratch) / "package"
            subprocess.run(["cpack", "-B", str(out), "--config",
                            str(BUILD / "CPackConfig.cmake")], check=True, capture_output=True,
                           timeout=LIMIT)
            archive = out / "faro-1.0.0-win32.zip"
            with zipfile.ZipFile(archive) as package:
                names = sorted(name for name in package.namelist() if not name.endswith("/"))
                self.assertEqual(names, ["faro-1.0.0-win32/LICENSE",
                                         "faro-1.0.0-win32/README.txt",
                                         "faro-1.0.0-win32/faro.exe"])
                root = Path(scratch) / "unpacked"
                package.extractall(root)
            folder = root / "faro-1.0.0-win32"
            self.assertEqual((folder / "LICENSE").read_bytes(), (SOURCE / "LICENSE").read_bytes())
            readme = (folder / "README.txt").read_bytes()
            # Every line ends in CR LF, and the text is the Windows readme's: it says how
            # to quit on Windows, and names no command of a Linux build.
            self.assertEqual(readme.count(b"\n"), readme.count(b"\r\n"))
            self.assertEqual(readme.replace(b"\r\n", b"\n"),
                             (DOC / "README-windows.txt").read_bytes())
            text = readme.decode("utf-8")
            self.assertIn("Ctrl-Z, then Enter", text)
            self.assertIn("type in.txt | faro.exe > out.txt", text)
            self.assertIn("MIT licence", text)
            for linux_only in ("apt-get", "cmake", "ctest", "wine", "sudo"):
                self.assertNotIn(linux_only, text.lower())
            check_runs(self, ["wine", str(folder / "faro.exe")])


SUITES = {"linux": [Install, Uninstall, Manual], "windows": [WindowsPackage]}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in SUITES:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    BUILD = Path(sys.argv[2]).resolve()
    sys.exit(run_tests(SUITES[sys.argv[1]]))
