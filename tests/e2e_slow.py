"""The slow suite of e2e_test.py: 2147483647 shuffles of an empty deck, not run by CTest."""

import subprocess
import unittest

from e2e_support import start
from test_support import CARDS, heading, sjis


class Slow(unittest.TestCase):
    """Left out of the normal run: it writes 40 GB."""

    def test_largest_shuffle_count_ends_after_exactly_that_many(self):
        proc = start(self, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        proc.stdin.write(b"0 2147483647\n")
        proc.stdin.close()
        # Keep only the end of the 40 GB the run writes.
        tail = b""
        while chunk := proc.stdout.read(1 << 20):
            tail = (tail + chunk)[-64:]
        self.assertEqual(proc.wait(), 0)
        self.assertTrue(tail.endswith(sjis(heading(2147483646) + "\n" + heading(2147483647) + "\n" + CARDS)))
