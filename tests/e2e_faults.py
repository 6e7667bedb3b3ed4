"""The faults suite of e2e_test.py: unwritable output, a reader that goes away, huge and odd
input."""

import os
import signal
import subprocess
import unittest
from pathlib import Path

from e2e_support import COMMAND, emulated, start
from test_support import (CARDS, HANG_LIMIT, NOT_A_NUMBER, WRITE_ERROR, run_measured, sjis,
                          transcript)


class Faults(unittest.TestCase):
    def test_full_disk(self):
        # The refused answer must not be reached: the prompt before it could not be written.
        with open("/dev/full", "wb") as full:
            result = subprocess.run(COMMAND, input=b"x\n1000 100\n", stdout=full,
                                    stderr=subprocess.PIPE, timeout=HANG_LIMIT)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, sjis(WRITE_ERROR))

    def test_reader_goes_away_with_sigpipe_ignored(self):
        proc = start(self, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                     preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        proc.stdin.write(b"1000 2147483647\n")
        proc.stdin.close()
        self.assertTrue(proc.stdout.read(100000))
        proc.stdout.close()
        # A run that kept on would take hours; this one must stop as soon as it sees.
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 1)
        self.assertEqual(proc.stderr.read(), sjis(WRITE_ERROR))

    def test_reader_goes_away_with_sigpipe_default(self):
        proc = start(self, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        proc.stdin.write(b"1000 2147483647\n")
        proc.stdin.close()
        self.assertTrue(proc.stdout.read(100000))
        proc.stdout.close()
        if emulated():
            # Windows has no SIGPIPE: the failed write is reported as any other.
            self.assertEqual(proc.wait(timeout=HANG_LIMIT), 1)
            self.assertEqual(proc.stderr.read(), sjis(WRITE_ERROR))
        else:
            self.assertEqual(proc.wait(timeout=HANG_LIMIT), -signal.SIGPIPE)
            self.assertEqual(proc.stderr.read(), b"")

    def test_long_and_odd_input_is_read_in_bounded_memory(self):
        tmp = Path(os.environ.get("TMPDIR", "/tmp"))
        cases = [
            # name, standard input, refused answers
            ("letters", b"x" * 100_000_000 + b"\n8 1\n", 1),
            ("nul bytes", b"\0" * 100_000_000 + b"\n8 1\n", 1),
            ("blank lines", b"\n" * 1_000_000 + b"8\r\n" + b"\r\n" * 1_000_000 + b"1\n", 0),
            ("leading zeros", b"0" * 1_000_000 + b"8 " + b"0" * 1_000_000 + b"1\n", 0),
        ]
        for name, stdin, errors in cases:
            with self.subTest(name):
                path = tmp / f"faro-e2e-{os.getpid()}.in"
                path.write_bytes(stdin)
                try:
                    with open(path, "rb") as source:
                        result, peak = run_measured(COMMAND, source)
                finally:
                    path.unlink()
                # A failing run says why, in faro's words or its runner's.
                self.assertEqual(result.returncode, 0,
                                 result.stderr.decode("cp932", "backslashreplace"))
                self.assertEqual(result.stderr, sjis(NOT_A_NUMBER * errors))
                self.assertEqual(result.stdout, sjis(CARDS * errors) + transcript(8, 1))
                # Under Wine the figure is Wine's; a sanitizer's shadow memory is its own.
                if not emulated() and os.environ.get("FARO_E2E_SANITIZED") != "1":
                    self.assertLess(peak, 8 * 1024 * 1024)
