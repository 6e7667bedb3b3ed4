#!/usr/bin/env python3
"""Installs faro and its manual page, builds and unpacks its packages, and runs the
installed program each time.

Usage: install_test.py linux BUILD_DIR CONFIG     cmake --install, the Debian package, the
                                                 manual
       install_test.py windows BUILD_DIR CONFIG   the Windows zip, unpacked and run under Wine

CONFIG is the build's configuration that is installed and packaged (Release, or any other
that a multi-configuration generator built).
"""

import glob
import gzip
import os
import re
import shlex
import subprocess
import sys
import unittest
import zipfile
from pathlib import Path

from test_support import (CARDS, EIGHT_ONCE, NOT_A_NUMBER, OUT_OF_RANGE, READ_ERROR,
                          TOO_MANY_CARDS, WRITE_ERROR, check_lintian, run_tests, scratch_folder)

SOURCE = Path(__file__).resolve().parent.parent
FIXTURES = SOURCE / "tests" / "fixtures"
DOC = SOURCE / "doc"
MANUAL = DOC / "faro.1"
JAPANESE_MANUAL = DOC / "faro.ja.1"
BUILD = Path()
CONFIG = ""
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
        self.scratch = scratch_folder("install", self.addCleanup)

    def test_cmake_install_puts_program_and_manual_in_place(self):
        prefix = self.scratch / "prefix"
        subprocess.run(["cmake", "--install", str(BUILD), "--config", CONFIG, "--prefix",
                        str(prefix)], check=True, capture_output=True, timeout=LIMIT)
        check_runs(self, [str(prefix / "bin" / "faro")])
        for manual, source in ((prefix / "share" / "man" / "man1" / "faro.1.gz", MANUAL),
                               (prefix / "share" / "man" / "ja" / "man1" / "faro.1.gz",
                                JAPANESE_MANUAL)):
            self.assertEqual(gzip.decompress(manual.read_bytes()), source.read_bytes())
        # man finds the pages from the program's folder on PATH, as the README says: the
        # Japanese one in a Japanese locale, the English one elsewhere.
        env = dict(UTF8, PATH=f"{prefix / 'bin'}{os.pathsep}{os.environ['PATH']}")
        env.pop("MANPATH", None)
        for language, page in (("ja", "ja/man1/faro.1.gz"), ("C", "man1/faro.1.gz")):
            found = subprocess.run(["man", "-L", language, "-w", "faro"], capture_output=True,
                                   text=True, env=env, timeout=LIMIT, check=True).stdout
            self.assertEqual(found, f"{prefix / 'share' / 'man' / page}\n")
        doc = prefix / "share" / "doc" / "faro"
        self.assertEqual((doc / "copyright").read_bytes(), (DOC / "copyright").read_bytes())
        self.assertEqual(gzip.decompress((doc / "changelog.gz").read_bytes()),
                         (DOC / "changelog").read_bytes())

    def test_debian_package_unpacks_and_runs(self):
        out = self.scratch / "package"
        subprocess.run(["cpack", "-G", "DEB", "-B", str(out), "-C", CONFIG, "--config",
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
        self.assertEqual(gzip.decompress(
            (root / "usr" / "share" / "man" / "ja" / "man1" / "faro.1.gz").read_bytes()),
            JAPANESE_MANUAL.read_bytes())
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
        scratch = scratch_folder("uninstall", self.addCleanup)
        prefix = scratch / "prefix"
        # Files of others in the same folders, which must be left alone.
        others = [prefix / "bin" / "other", prefix / "share" / "doc" / "other" / "copyright",
                  prefix / "share" / "man" / "man1" / "other.1.gz",
                  prefix / "share" / "man" / "ja" / "man1" / "other.1.gz"]
        for other in others:
            other.parent.mkdir(parents=True, exist_ok=True)
            other.write_text("not faro's\n")
        subprocess.run(["cmake", "--install", str(BUILD), "--config", CONFIG, "--prefix",
                        str(prefix)], check=True, capture_output=True, timeout=LIMIT)
        # Packaging afterwards, as the README's next block does, must not change what
        # the uninstall removes.
        subprocess.run(["cpack", "-G", "DEB", "-B", str(scratch / "package"), "-C", CONFIG,
                        "--config", str(BUILD / "CPackConfig.cmake")], check=True,
                       capture_output=True, timeout=LIMIT)
        subprocess.run(["sh", "-c", readme_uninstall(prefix)], check=True,
                       capture_output=True, timeout=LIMIT)
        left = sorted(str(path.relative_to(prefix)) for path in prefix.rglob("*"))
        self.assertEqual(left, ["bin", "bin/other", "share", "share/doc", "share/doc/other",
                                "share/doc/other/copyright", "share/man", "share/man/ja",
                                "share/man/ja/man1", "share/man/ja/man1/other.1.gz",
                                "share/man/man1", "share/man/man1/other.1.gz"])


class Manual(unittest.TestCase):
    """The English page and the Japanese one: each renders without a warning and holds
    what a reader looks for, and both say the same things."""

    # Each page, and texts that its rendering must hold.
    PAGES = [
        (MANUAL, ["FARO(1)", "SYNOPSIS", "EXIT STATUS", "COPYRIGHT", "MIT licence"]),
        (JAPANESE_MANUAL, ["FARO(1)", "書式", "終了ステータス", "著作権", "MIT ライセンス",
                           "Ctrl-Z で停止してから fg で再開すると"]),
    ]
    # Texts that both renderings hold as they stand: the examples, which are not filled.
    EXAMPLES = [CARDS + "8", EIGHT_ONCE.rstrip("\n"),
                "LC_ALL=C luit -encoding SJIS faro",
                "printf '8 1\\n' | faro | iconv -f CP932 -t UTF-8"]
    # Texts that both renderings hold wherever their lines are broken: faro's messages, the
    # keys, the statuses and the copyright file.
    TERMS = [message.rstrip("\n") for message in (NOT_A_NUMBER, OUT_OF_RANGE, TOO_MANY_CARDS,
                                                   WRITE_ERROR, READ_ERROR)] + [
        "Ctrl-D", "130", "141", "/usr/share/doc/faro/copyright"]

    def test_groff_finds_nothing_to_warn_about(self):
        for page, _ in self.PAGES:
            with self.subTest(page.name):
                result = subprocess.run(["groff", "-k", "-ww", "-man", "-Tutf8", "-z", str(page)],
                                        capture_output=True, text=True, env=UTF8, timeout=LIMIT)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr, "")

    def test_man_renders_it(self):
        for page, texts in self.PAGES:
            with self.subTest(page.name):
                result = subprocess.run(["man", "--warnings", "-l", str(page)],
                                        capture_output=True, text=True, env=UTF8, timeout=LIMIT)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr, "")
                for text in texts + self.EXAMPLES:
                    self.assertIn(text, result.stdout)
                unbroken = re.sub(r"\s+", "", result.stdout)
                for term in self.TERMS:
                    self.assertIn(term, unbroken)

    def test_both_pages_say_the_same_things(self):
        # The same sections, the same examples word for word, and the same terms under
        # the exit statuses and the complaints, in the same order.
        def outline(page: Path) -> tuple[int, list[str], list[str]]:
            lines = page.read_text().splitlines()
            examples, in_example = [], False
            for line in lines:
                in_example = line == ".EX" or (in_example and line != ".EE")
                if in_example:
                    examples.append(line)
            tagged = [lines[at + 1] for at, line in enumerate(lines) if line == ".TP"]
            return sum(line.startswith(".SH ") for line in lines), examples, tagged
        self.assertEqual(outline(JAPANESE_MANUAL), outline(MANUAL))


class WindowsPackage(unittest.TestCase):
    def test_zip_unpacks_to_the_files_the_readme_names_and_runs(self):
        scratch = scratch_folder("zip", self.addCleanup)
        out = scratch / "package"
        subprocess.run(["cpack", "-B", str(out), "-C", CONFIG, "--config",
                        str(BUILD / "CPackConfig.cmake")], check=True, capture_output=True,
                       timeout=LIMIT)
        archive = out / "faro-1.0.0-win32.zip"
        with zipfile.ZipFile(archive) as package:
            names = sorted(name for name in package.namelist() if not name.endswith("/"))
            self.assertEqual(names, ["faro-1.0.0-win32/LICENSE.txt",
                                     "faro-1.0.0-win32/README-ja.txt",
                                     "faro-1.0.0-win32/README.txt",
                                     "faro-1.0.0-win32/faro.exe"])
            root = scratch / "unpacked"
            package.extractall(root)
        folder = root / "faro-1.0.0-win32"
        # Every text file is its source with CR LF line ends, which Notepad shows as lines
        # however old it is; the readmes, which both hold Japanese, start with UTF-8's
        # byte-order mark, without which an older Notepad reads them as the ANSI code page.
        bom = b"\xef\xbb\xbf"
        for name, source, start in (("LICENSE.txt", SOURCE / "LICENSE", b""),
                                    ("README.txt", DOC / "README-windows.txt", bom),
                                    ("README-ja.txt", DOC / "README-windows.ja.txt", bom)):
            with self.subTest(name):
                data = (folder / name).read_bytes()
                self.assertTrue(data.startswith(start))
                self.assertNotIn(bom, data[len(start):])
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"))
                self.assertEqual(data.count(b"\r"), data.count(b"\r\n"))
                self.assertEqual(data[len(start):].replace(b"\r\n", b"\n"),
                                 source.read_bytes())
        # The English readme says how to quit on Windows, and names no command of a
        # Linux build; the Japanese one says the same: how to quit, the same commands and
        # the same example, and the licence.
        text = (folder / "README.txt").read_bytes()[len(bom):].decode("utf-8")
        self.assertIn("Ctrl-Z, then Enter", text)
        self.assertIn("type in.txt | faro.exe > out.txt", text)
        self.assertIn("MIT licence", text)
        self.assertIn("LICENSE.txt", text)
        for linux_only in ("apt-get", "cmake", "ctest", "wine", "sudo"):
            self.assertNotIn(linux_only, text.lower())
        japanese_text = (folder / "README-ja.txt").read_bytes()[len(bom):].decode("utf-8")
        for words in ("Ctrl+Z を押してから Enter", "Ctrl+C", "MIT ライセンス", "LICENSE.txt",
                      "終了コード 0", "%errorlevel%"):
            self.assertIn(words, japanese_text)
        def indented(readme: str) -> list[str]:
            return [line for line in readme.splitlines() if line.startswith("    ")]
        self.assertEqual(indented(japanese_text), indented(text))
        check_runs(self, ["wine", str(folder / "faro.exe")])


SUITES = {"linux": [Install, Uninstall, Manual], "windows": [WindowsPackage]}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in SUITES:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    BUILD = Path(sys.argv[2]).resolve()
    CONFIG = sys.argv[3]
    sys.exit(run_tests(SUITES[sys.argv[1]]))
