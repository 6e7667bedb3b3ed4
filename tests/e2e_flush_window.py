"""The flush_window suite of e2e_test.py: Ctrl-Z just before the wait for input."""

import fcntl
import os
import termios
import unittest

from e2e_support import acts, console_for, record_for, start
from test_support import (CARDS, HANG_LIMIT, SCREEN_LIMIT, cycle, drain, eof_key, on_console,
                          read_more, read_until, wait_until)


class FlushWindow(unittest.TestCase):
    """Run with tests/hold_before_wait.cc preloaded: faro, a terminal's first program, is
    held at its first wait for input, after its last look for a break and before the wait
    begins, until Ctrl-Z, which stops nothing there but throws away the "12" being typed,
    has been handled. The wait must end for it, and the question come again."""

    def test_ctrl_z_just_before_the_wait_asks_again(self):
        # "12" and Ctrl-Z typed apart, and in one piece, as a paste sends them.
        for keys in ([b"12", b"\x1a"], [b"12\x1a"]):
            with self.subTest(keys=keys):
                self.check(keys)

    def check(self, keys: list[bytes]):
        leader, follower = console_for(self, "echo")
        record = record_for(self)
        proc = start(self, stdin=follower, stdout=follower, stderr=follower,
                     start_new_session=True,
                     preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0),
                     env=dict(os.environ, LC_ALL="C.UTF-8", FARO_RECORD=str(record)))
        prompt = on_console(CARDS, "utf-8")
        screen = read_until(leader, prompt, SCREEN_LIMIT)
        wait_until(lambda: acts(record) == {"held before the wait": 1},
                   lambda: f"faro was not held before its wait: {acts(record)}")
        # Ctrl-Z also throws away the echo that the console has not handed on yet: "12"
        # typed apart is shown first, typed with Ctrl-Z it may be lost.
        for typed in keys:
            os.write(leader, typed)
            screen = read_more(leader, screen, typed.replace(b"12\x1a", b"^Z").replace(
                b"\x1a", b"^Z"))
        echoed = b"12" if b"12^Z" in screen else b""
        wait_until(lambda: acts(record)["signal while held"] == 1,
                   lambda: f"no signal was handled while faro was held: {acts(record)}")
        screen = read_more(leader, screen, prompt, 2)
        os.write(leader, b"3 1\r")
        screen = read_more(leader, screen, prompt, 3)
        os.write(leader, eof_key(follower))
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
        os.close(follower)
        screen += drain(leader)
        expected = (on_console(CARDS, "utf-8") + echoed + b"^Z" +
                    on_console("\n" + CARDS, "utf-8") + b"3 1\n\r" +
                    on_console(cycle(3, 1)[len(CARDS):] + CARDS + "\n", "utf-8"))
        self.assertEqual(screen.decode("utf-8", "replace"), expected.decode("utf-8", "replace"))
