"""The failing_calls suite of e2e_test.py: system calls that fail on purpose."""

import fcntl
import os
import signal
import subprocess
import termios
import unittest

from e2e_support import console_for, start
from test_support import (CARDS, HANG_LIMIT, NOT_A_NUMBER, READ_ERROR, SCREEN_LIMIT, WRITE_ERROR,
                          drain, eof_key, non_blocking, read_more, read_until, scratch_folder,
                          sjis, stop_and_resume, transcript, wait_for_delivery)


class FailingCalls(unittest.TestCase):
    """Run with tests/failing_calls.cc preloaded: one table of system calls that fail on
    purpose, each named by FARO_FAIL, and what faro must do then: the complaint and the
    status of a failure it cannot go on from, and the whole run, with nothing lost or
    written twice, where it can."""

    def test_failing_calls(self):
        eight_on_console = transcript(8, 1) + b"\r\n"
        rows = [
            # name, FARO_FAIL, runner, status, standard error, output, whole output
            ("poll for a full non-blocking stdout fails", "poll:1:ENOMEM",
             lambda fail: self.full_pipe(fail, read=False), 1, WRITE_ERROR,
             transcript(1000, 1000), False),
            ("poll for a full non-blocking stdout interrupted", "poll:1:EINTR",
             lambda fail: self.full_pipe(fail, read=True), 0, "", transcript(1000, 1000), True),
            ("poll for a silent non-blocking stdin fails", "poll:1:ENOMEM", self.silent_pipe, 1,
             READ_ERROR, sjis(CARDS), True),
            ("ppoll at the console fails", "ppoll:1:ENOMEM", self.console, 1, READ_ERROR,
             sjis(CARDS) + b"\r\n", True),
            ("read at the console not ready", "read:1:EAGAIN", self.console, 0, "",
             eight_on_console, True),
            ("FIONREAD fails", "ioctl:1-:EIO", self.console, 0, "", eight_on_console, True),
            ("tcgetattr fails", "tcgetattr:1-:EIO", self.console, 0, "", eight_on_console, True),
            ("tcgetattr fails, a refused answer", "tcgetattr:1-:EIO",
             lambda fail: self.console(fail, keys=b"abc\r8 1\r"), 0, NOT_A_NUMBER,
             sjis(CARDS) + eight_on_console, True),
            # Where the echoed line feed leaves the cursor is not known: at the start of the
            # line, as most consoles have it, and so no carriage return before the prompt.
            ("tcgetattr fails after the echo is known", "tcgetattr:2:EIO",
             lambda fail: self.console(fail, mode="echo"), 0, "",
             sjis(CARDS) + b"8 1\n" + eight_on_console[len(sjis(CARDS)):], True),
            ("fstat of stdin fails", "fstat:1:EIO", self.console, 0, "", eight_on_console, True),
            ("fstat of stdout fails", "fstat:2:EIO", self.console, 0, "", eight_on_console,
             True),
            ("fstat of a pipe fails: smaller blocks, the same bytes", "fstat:1-:EIO",
             lambda fail: self.full_pipe(fail, read=True), 0, "", transcript(1000, 1000), True),
            # Ctrl-Z at a terminal's first program, whose modes cannot be read: the console
            # is taken to have thrown the line away, and the question comes again.
            ("tcgetattr fails, Ctrl-Z at a terminal's first program", "tcgetattr:1-:EIO",
             self.first_program, 0, "", sjis(CARDS + "\n") + transcript(3, 1) + b"\r\n",
             True),
            # The stop signals cannot be set up: what was set up is put back, and faro goes
            # on without following stops, so a stop and a resume ask nothing again. The
            # first row sets them up and asks again, as the runner shows.
            ("the stop signals set up", "sigaction:99:EINVAL", self.stopped_console, 0, "",
             sjis(CARDS + "\r") + eight_on_console, True),
            ("pthread_sigmask fails", "pthread_sigmask:1:EINVAL", self.stopped_console, 0,
             "", eight_on_console, True),
            ("sigaction fails on the third signal", "sigaction:3:EINVAL", self.stopped_console,
             0, "", eight_on_console, True),
            ("sigaction fails putting back an ignored SIGTSTP", "sigaction:2:EINVAL",
             lambda fail: self.stopped_console(fail, ignored=True), 0, "", eight_on_console,
             True),
            # No descriptor of its own for the console: faro reads the one it was given.
            ("opening the console anew fails", "open:1:EMFILE", self.console, 0, "",
             eight_on_console, True),
            ("the console's name is not told", "ttyname_r:1:ENOTTY", self.console, 0, "",
             eight_on_console, True),
            # The console's character set cannot be converted to: the bytes as they are.
            ("iconv_open fails on a UTF-8 console", "iconv_open:1:EMFILE",
             lambda fail: self.console(fail, "C.UTF-8"), 0, "", eight_on_console, True),
        ]
        for name, fail, runner, status, err, expected, whole in rows:
            with self.subTest(name):
                got_status, out, got_err = runner(fail)
                self.assertEqual(got_status, status)
                self.assertEqual(got_err, sjis(err))
                if whole:
                    self.assertEqual(out, expected)
                else:
                    self.assertTrue(out)
                    self.assertEqual(out, expected[:len(out)])

    def env(self, fail: str, locale: str = "C") -> dict:
        return dict(os.environ, FARO_FAIL=fail, LC_ALL=locale)

    def input_file(self, text: bytes):
        scratch = scratch_folder("failing", self.addCleanup)
        path = scratch / "in"
        path.write_bytes(text)
        stdin = open(path, "rb")
        self.addCleanup(stdin.close)
        return stdin

    def full_pipe(self, fail: str, read: bool) -> tuple[int, bytes, bytes]:
        """Standard output a non-blocking pipe that fills: read along, or only once faro
        has ended."""
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, read_end)
        non_blocking(write_end)
        proc = start(self, stdin=self.input_file(b"1000 1000\n"), stdout=write_end,
                     stderr=subprocess.PIPE, env=self.env(fail))
        os.close(write_end)
        if not read:
            proc.wait(timeout=HANG_LIMIT)
        out = drain(read_end)
        return proc.wait(timeout=HANG_LIMIT), out, proc.stderr.read()

    def silent_pipe(self, fail: str) -> tuple[int, bytes, bytes]:
        """Standard input a non-blocking pipe that stays open and silent."""
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, write_end)
        non_blocking(read_end)
        proc = start(self, stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                     env=self.env(fail))
        os.close(read_end)
        out = proc.stdout.read()
        return proc.wait(timeout=HANG_LIMIT), out, proc.stderr.read()

    def stopped_console(self, fail: str, ignored: bool = False) -> tuple[int, bytes, bytes]:
        """Standard input and output one console that echoes nothing, faro in a process
        group of its own, stopped and resumed at the first prompt (or, started with SIGTSTP
        ignored, sent it), then "8 1" and the end of input typed."""
        leader, follower = console_for(self)
        ignore = (lambda: signal.signal(signal.SIGTSTP, signal.SIG_IGN)) if ignored else None
        proc = start(self, stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                     env=self.env(fail), process_group=0, preexec_fn=ignore)
        out = read_until(leader, sjis(CARDS), SCREEN_LIMIT)
        if ignored:
            os.kill(proc.pid, signal.SIGTSTP)
            wait_for_delivery(proc.pid, signal.SIGTSTP)
        else:
            stop_and_resume(proc.pid)
            wait_for_delivery(proc.pid, signal.SIGCONT)
        os.write(leader, b"8 1\r" + eof_key(follower))
        os.close(follower)
        out += drain(leader)
        return proc.wait(timeout=HANG_LIMIT), out, proc.stderr.read()

    def first_program(self, fail: str) -> tuple[int, bytes, bytes]:
        """faro the first program of a console that echoes nothing, whose controlling
        terminal it is: "12", Ctrl-Z, then "3 1" and the end of input typed after it."""
        leader, follower = console_for(self)
        proc = start(self, stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                     env=self.env(fail), start_new_session=True,
                     preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        out = read_until(leader, sjis(CARDS), SCREEN_LIMIT)
        os.write(leader, b"12" + bytes([termios.tcgetattr(follower)[6][termios.VSUSP][0]]))
        wait_for_delivery(proc.pid, signal.SIGTSTP)
        out = read_more(leader, out, sjis(CARDS), 2)
        os.write(leader, b"3 1\r" + eof_key(follower))
        os.close(follower)
        out += drain(leader)
        return proc.wait(timeout=HANG_LIMIT), out, proc.stderr.read()

    def console(self, fail: str, locale: str = "C", mode: str = "-echo",
                keys: bytes = b"8 1\r") -> tuple[int, bytes, bytes]:
        """Standard input and output one console in `mode`, with `keys` and the end of input
        typed after the first prompt (in the console's character set)."""
        leader, follower = console_for(self, mode)
        eof = eof_key(follower)
        proc = start(self, stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                     env=self.env(fail, locale))
        os.close(follower)
        out = read_until(leader, sjis(CARDS), SCREEN_LIMIT)
        os.write(leader, keys + eof)
        out += drain(leader)
        return proc.wait(timeout=HANG_LIMIT), out, proc.stderr.read()
