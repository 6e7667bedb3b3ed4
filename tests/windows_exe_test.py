#!/usr/bin/env python3
"""faro.exe is a 32-bit Windows console program that imports exactly the two DLLs the
README names, which every Windows has.

Usage: windows_exe_test.py OBJDUMP FARO_EXE
"""

import re
import subprocess
import sys
import unittest
from pathlib import Path

from test_support import run_tests

OBJDUMP = ""
EXE = ""
# The DLLs that the README says faro.exe needs, and no others.
IMPORTED_DLLS = {"kernel32.dll", "msvcrt.dll"}


class WindowsExecutable(unittest.TestCase):
    def test_is_a_pe32_console_program_for_i386(self):
        kind = subprocess.run(["file", "-b", EXE], check=True, capture_output=True,
                              text=True).stdout
        self.assertTrue(kind.startswith("PE32 executable (console) Intel 80386"), kind)

    def test_imports_only_the_dlls_the_readme_names(self):
        headers = subprocess.run([OBJDUMP, "-p", EXE], check=True, capture_output=True,
                                 text=True).stdout
        dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
        self.assertEqual(dlls, IMPORTED_DLLS)
        readme = (Path(__file__).resolve().parent.parent / "README.md").read_text()
        self.assertIn("`faro.exe` needs only KERNEL32.dll and msvcrt.dll.",
                      " ".join(readme.split()))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    EXE = sys.argv.pop()
    OBJDUMP = sys.argv.pop()
    sys.exit(run_tests([WindowsExecutable]))
