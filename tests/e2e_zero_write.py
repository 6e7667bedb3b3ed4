"""The zero_write suite of e2e_test.py: standard output whose writes take nothing."""

import subprocess
import tempfile
import unittest

from e2e_support import PROMPT_FAILURE_LIMIT, start
from test_support import WRITE_ERROR, sjis


class ZeroWrite(unittest.TestCase):
    """Run with tests/zero_write.cc preloaded: every write to standard output returns 0."""

    def test_write_that_takes_nothing_fails_at_once(self):
        # A write that takes nothing is a failed write, not one to try again forever. faro
        # ends at its first prompt, so its input is a file: a pipe written after that
        # would be broken.
        with tempfile.TemporaryFile() as stdin:
            stdin.write(b"8 1\n")
            stdin.seek(0)
            proc = start(self, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            self.assertEqual(proc.wait(timeout=PROMPT_FAILURE_LIMIT), 1)
        self.assertEqual(proc.stderr.read(), sjis(WRITE_ERROR))
