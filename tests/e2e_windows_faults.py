"""The windows_faults suite of e2e_test.py: Windows calls that fail on purpose."""

import os
import subprocess
import unittest
from pathlib import Path

from e2e_support import COMMAND, acts, record_for
from test_support import (CARDS, HANG_LIMIT, READ_ERROR, WRITE_ERROR, scratch_folder, sjis,
                          transcript)


class WindowsFaults(unittest.TestCase):
    """Run on faro_faults.exe, faro.exe with the Windows calls that can fail routed through
    tests/windows_faults.cc: one table of calls made to fail by FARO_FAIL, and of the real
    arrangements that make them fail, each with the status, standard error and output
    faro must give, and how many failures the library made, as it records them (none for
    a real arrangement). Input comes from a file, as faro may end before it would read
    all."""

    def test_failing_calls(self):
        rows = [
            # name, FARO_FAIL, failures made, standard input, what to close, status,
            # standard error, output
            ("_write fails", "_write:1:EIO", 1, b"8 1\n", None, 1, WRITE_ERROR, b""),
            ("_write takes nothing", "_write:1:none", 1, b"8 1\n", None, 1, WRITE_ERROR,
             b""),
            # The output fails as it is handed on before a complaint: the write error is
            # reported, alone.
            ("_write fails before a complaint", "_write:2:EIO", 1, b"8 1\nabc\n", None, 1,
             WRITE_ERROR, sjis(CARDS)),
            ("stdin opened for writing only", "", 0, None, None, 1, READ_ERROR, sjis(CARDS)),
            ("no standard output", "", 0, b"8 1\n", 1, 1, WRITE_ERROR, None),
            ("no standard error, a refused answer", "", 0, b"abc\n8 1\n", 2, 1, None,
             sjis(CARDS) + transcript(8, 1)),
        ]
        for name, fail, made, stdin, closed, status, err, out in rows:
            with self.subTest(name):
                got_status, got_out, got_err, record = self.run_faro(fail, stdin, closed)
                failures = sum(count for act, count in acts(record).items()
                               if act.startswith("fault "))
                self.assertEqual(failures, made, f"failures made: {acts(record)}")
                if fail:
                    self.assertEqual(acts(record)["fault " + fail.partition(":")[0]], made)
                self.assertEqual(got_status, status)
                if err is not None:
                    self.assertEqual(got_err, sjis(err))
                if out is not None:
                    self.assertEqual(got_out, out)

    def test_blocks_by_kind(self):
        # 1000 cards and 3000 shuffles (12 MB) into a pipe and into a file: the prompt goes
        # out alone before the answer is read, then each write is a whole block, 16 KiB
        # into a pipe and 256 KiB to a file, short of it by less than a line of up to 4 KB;
        # the last may be shorter.
        expected = transcript(1000, 3000)
        for kind, block in (("pipe", 16 * 1024), ("file", 256 * 1024)):
            with self.subTest(kind):
                folder = scratch_folder("blocks", self.addCleanup)
                (folder / "in.txt").write_bytes(b"1000 3000\n")
                env = dict(os.environ, FARO_WRITES=str(folder / "writes"))
                with open(folder / "in.txt", "rb") as given, open(folder / "out", "wb") as out:
                    result = subprocess.run(COMMAND, stdin=given,
                                            stdout=subprocess.PIPE if kind == "pipe" else out,
                                            stderr=subprocess.PIPE, env=env,
                                            timeout=HANG_LIMIT)
                self.assertEqual(result.returncode, 0)
                got = result.stdout if kind == "pipe" else (folder / "out").read_bytes()
                self.assertEqual(got, expected)
                sizes = [int(line) for line in (folder / "writes").read_text().split()]
                self.assertEqual(sum(sizes), len(expected))
                self.assertEqual(sizes[0], len(sjis(CARDS)))
                for size in sizes[1:-1]:
                    self.assertGreater(size, block - 4096)
                    self.assertLessEqual(size, block)

    def run_faro(self, fail: str, stdin: bytes | None,
                 closed: int | None) -> tuple[int, bytes, bytes, Path]:
        """Runs faro with FARO_FAIL=`fail` on `stdin` from a file, or on a file opened for
        writing only when it is None, and with the standard stream `closed` closed; returns
        its status, output, standard error and the library's record."""
        scratch = scratch_folder("faults", self.addCleanup)
        path = scratch / "in.txt"
        path.write_bytes(stdin or b"8 1\n")
        record = record_for(self)
        env = dict(os.environ, FARO_RECORD=str(record))
        if fail:
            env["FARO_FAIL"] = fail
        with open(path, "rb" if stdin is not None else "ab") as given:
            result = subprocess.run(
                COMMAND, stdin=given, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                preexec_fn=(lambda: os.close(closed)) if closed is not None else None,
                timeout=HANG_LIMIT)
        return result.returncode, result.stdout, result.stderr, record
