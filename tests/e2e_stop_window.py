"""The stop_window suite of e2e_test.py: a stop and a resume just before the wait for input."""

import signal
import unittest

from e2e_support import check_resume_in_a_window


class StopWindow(unittest.TestCase):
    """Run with tests/stop_before_wait.cc preloaded: faro stops itself at its first wait
    for input, after its last look for a resume and before the wait begins."""

    def test_resume_just_before_the_wait_asks_again(self):
        # Also started with SIGCONT held back by the mask it inherits: the wait still lets
        # it through.
        for blocked in (False, True):
            with self.subTest(blocked=blocked):
                hold = lambda: signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGCONT})
                check_resume_in_a_window(self, "stopped before the wait",
                                         preexec_fn=hold if blocked else None)
