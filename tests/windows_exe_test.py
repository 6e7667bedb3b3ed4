#!/usr/bin/env python3
"""faro.exe is a 32-bit Windows console program that needs no DLL a bare Windows lacks.

Usage: windows_exe_test.py OBJDUMP FARO_EXE
"""

import re
import subprocess
import sys
import unittest

from test_support import run_tests

OBJDUMP = ""
EXE = ""
# DLLs that every Windows has.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ntdll.dll"}


class WindowsExecutable(unittest.TestCase):
    def test_is_a_pe32_console_program_for_i386(self):
        kind = subprocess.run(["file", "-b", EXE], check=True, capture_output=True,
                              text=True).stdout
        self.assertTrue(kind.startswith("PE32 executable (console) Intel 80386"), kind)

    def test_imports_only_system_dlls(self):
        headers = subprocess.run([OBJDUMP, "-p", EXE], check=True, capture_output=True,
                                 text=True).stdout
        dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
        self.assertIn("kernel32.dll", dlls)
        self.assertLessEqual(dlls, SYSTEM_DLLS)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    EXE = sys.argv.pop()
    OBJDUMP = sys.argv.pop()
    sys.exit(run_tests([WindowsExecutable]))
