#!/usr/bin/env python3
"""Builds the program, the Debian package, faro.exe and the Windows zip twice, from two
clones of this checkout at paths of different lengths and with files of different times,
the second with another umask, time zone and locale, as the README tells a person to, with
no SOURCE_DATE_EPOCH in the environment; every artefact and every package's checksum file
must be the same byte for byte, and hold neither clone's path.

Usage: reproducible_test.py
"""

import hashlib
import os
import struct
import subprocess
import sys
import unittest
from pathlib import Path

from test_support import check_lintian, run_tests, scratch_folder

SOURCE = Path(__file__).resolve().parent.parent
# Each clone, build or package step ends within this many seconds.
LIMIT = 600
# What each build leaves for a person to download or run, under the clone.
PACKAGES = ["build/faro_1.0.0_amd64.deb", "build-windows/faro-1.0.0-win32.zip"]
ARTEFACTS = (["build/faro", "build-windows/faro.exe"] + PACKAGES +
             [package + ".sha256" for package in PACKAGES])
# The same builds as the README's, without the tests, which need not be built here.
STEPS = [
    (".", ["cmake", "--preset", "release", "-DBUILD_TESTING=OFF"]),
    (".", ["cmake", "--build", "--preset", "release"]),
    ("build", ["cpack", "-G", "DEB"]),
    (".", ["cmake", "--preset", "windows", "-DBUILD_TESTING=OFF"]),
    (".", ["cmake", "--build", "--preset", "windows"]),
    ("build-windows", ["cpack"]),
]


def run(command: list[str], cwd: Path, env: dict[str, str], umask: int):
    subprocess.run(command, cwd=cwd, env=env, check=True, timeout=LIMIT,
                   stdout=subprocess.DEVNULL, preexec_fn=lambda: os.umask(umask))


def pe_time_stamp(exe: bytes) -> int:
    """The link time in the COFF header of a PE file."""
    header = struct.unpack_from("<I", exe, 0x3C)[0]
    assert exe[header:header + 4] == b"PE\0\0"
    return struct.unpack_from("<I", exe, header + 8)[0]


class Reproducible(unittest.TestCase):
    def setUp(self):
        self.scratch = scratch_folder("repro", self.addCleanup)
        self.env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}

    def build(self, clone: Path, file_time: int | None, umask: int = 0o022,
              **env: str) -> dict[str, bytes]:
        """Clones this checkout to `clone`, sets every file's time to `file_time` when it is
        given, builds every artefact with `umask` and `env` added to the environment, and
        returns them."""
        env = dict(self.env, **env)
        run(["git", "clone", "-q", "--no-hardlinks", str(SOURCE), str(clone)], self.scratch,
            env, umask)
        if file_time is not None:
            for folder, _, files in os.walk(clone):
                for name in files:
                    os.utime(os.path.join(folder, name), (file_time, file_time))
        for where, command in STEPS:
            run(command, clone / where, env, umask)
        return {name: (clone / name).read_bytes() for name in ARTEFACTS}

    def test_two_builds_give_the_same_bytes(self):
        short = self.scratch / "a"
        long = self.scratch / ("a-much-longer-folder-name-" * 4) / "faro"
        first = self.build(short, None)
        # A zip stores local times; a umask of 077 would make every folder private; the C
        # locale's ASCII is a third set of names.
        second = self.build(long, 1_000_000_000, 0o077, TZ="Asia/Tokyo", LC_ALL="C")
        for name in ARTEFACTS:
            with self.subTest(artefact=name):
                self.assertEqual(hashlib.sha256(first[name]).hexdigest(),
                                 hashlib.sha256(second[name]).hexdigest())
                for clone in (short, long):
                    self.assertNotIn(os.fsencode(clone), second[name])
        # Each checksum file names its package and sums it, as `sha256sum -c` checks.
        for package in PACKAGES:
            with self.subTest(checksum=package):
                folder, name = (long / package).parent, (long / package).name
                self.assertTrue(second[package + ".sha256"].decode().endswith(f"  {name}\n"))
                subprocess.run(["sha256sum", "--check", "--strict", name + ".sha256"],
                               cwd=folder, check=True, timeout=LIMIT, stdout=subprocess.DEVNULL)
        # The package built with the private umask is the one that lintian passes: its
        # folders are 0755 and its members 0644, as Debian expects.
        check_lintian(self, long / PACKAGES[0])
        # faro.exe holds the time of the commit it was built from.
        commit_time = subprocess.run(["git", "log", "-1", "--format=%ct"], cwd=SOURCE,
                                     check=True, capture_output=True, text=True,
                                     timeout=LIMIT).stdout.strip()
        self.assertEqual(pe_time_stamp(first["build-windows/faro.exe"]), int(commit_time))


if __name__ == "__main__":
    if subprocess.run(["git", "-C", str(SOURCE), "rev-parse"], capture_output=True,
                      timeout=LIMIT).returncode != 0:
        print(f"set-up fault: {SOURCE} is not a git checkout to clone", file=sys.stderr)
        sys.exit(1)
    sys.exit(run_tests([Reproducible]))
