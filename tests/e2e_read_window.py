"""The read_window suite of e2e_test.py: a stop between the wait for input and the read."""

import unittest

from e2e_support import check_resume_in_a_window


class ReadWindow(unittest.TestCase):
    """Run with tests/stop_before_read.cc preloaded: at faro's first read of the console,
    after its wait found a line there, the console throws the line away and faro is
    stopped, as Ctrl-Z typed the moment after Enter does."""

    def test_resume_between_the_wait_and_the_read_asks_again(self):
        # No read waits past the resume: the thrown-away "5" answers nothing.
        check_resume_in_a_window(self, "stopped before the read", b"5\n")
