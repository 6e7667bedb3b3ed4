"""The stop_in_write suite of e2e_test.py: stops inside a write to the console."""

import os
import signal
import unittest

from e2e_support import acts, console_for, record_for, start
from test_support import (CARDS, HANG_LIMIT, SCREEN_LIMIT, SHUFFLES, assert_same_text, cycle,
                          drain, eof_key, read_more, read_until, sjis, wait_for_sleep,
                          wait_for_state)


class StopInWrite(unittest.TestCase):
    """Run with tests/stop_in_write.cc preloaded: faro, on a console that echoes nothing and
    keeps the column on a line feed, in a process group of its own, is stopped inside its
    writes as each row's FARO_STOP_WRITES says, and resumed. A write stopped before its
    first byte wrote it all after the resume, on the shell's fresh line: its question is
    not asked again. One stopped after some of its bytes, or after all, left them on the
    line before the stop: the question is asked again."""

    def test_stops_inside_a_write(self):
        eight = cycle(8, 1)[len(CARDS):]
        rows = [
            # name, FARO_STOP_WRITES (a write tried again after EINTR counts again),
            # stopped at the first prompt, the screen, the record. Nothing typed is echoed,
            # so both questions stand on one line, and both are asked again.
            ("the first question before its first byte, then the second after all of it",
             "1:before,3:after-all", True, CARDS + SHUFFLES + "\r" + CARDS + eight,
             ["stopped write before its first byte: 1", "stopped write after all its bytes: 3"]),
            ("the second question before its first byte", "2:before", False, CARDS + eight,
             ["stopped write before its first byte: 2"]),
            ("the second question after half of it", "2:after-half", False,
             CARDS + SHUFFLES + "\r" + CARDS + eight, ["stopped write after half its bytes: 2"]),
        ]
        for name, stops, at_first, screen, record in rows:
            with self.subTest(name):
                got, status, made = self.run_stopped(stops, at_first)
                self.assertEqual(status, 0)
                assert_same_text(self, got, sjis(screen + CARDS + "\n"), "the screen")
                self.assertEqual(made, {act: 1 for act in record})

    def run_stopped(self, stops: str, at_first: bool):
        """faro with FARO_STOP_WRITES=`stops`: stopped at its first prompt when `at_first`
        says so, and at the second always, and resumed each time; "8", "1" and the end of
        input typed once each question is out. Returns the screen, the status and the
        record."""
        leader, follower = console_for(self)
        record = record_for(self)
        proc = start(self, stdin=follower, stdout=follower, stderr=follower, process_group=0,
                     env=dict(os.environ, LC_ALL="C", FARO_STOP_WRITES=stops,
                              FARO_RECORD=str(record)))
        os.close(follower)
        if at_first:
            self.resume(proc)
        screen = read_until(leader, sjis(CARDS), SCREEN_LIMIT)
        os.write(leader, b"8\n")
        self.resume(proc)
        # The question asked last, whether once or twice, is out once the screen ends with it.
        screen = read_more(leader, screen, sjis(SHUFFLES))
        while not screen.endswith(sjis(SHUFFLES)):
            screen = read_more(leader, screen, sjis(SHUFFLES), screen.count(sjis(SHUFFLES)) + 1)
        os.write(leader, b"1\n")
        screen = read_more(leader, screen, sjis(CARDS), screen.count(sjis(CARDS)) + 1)
        os.write(leader, eof_key(leader))
        status = proc.wait(timeout=HANG_LIMIT)
        return screen + drain(leader), status, acts(record)

    def resume(self, proc):
        # What is typed counts once faro has taken the resume in and waits again: the line
        # being typed until then is thrown away with the break.
        wait_for_state(proc.pid, "T")
        os.kill(proc.pid, signal.SIGCONT)
        wait_for_sleep(proc.pid)
