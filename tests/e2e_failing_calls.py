"""The failing_calls suite of e2e_test.py: system calls that fail on purpose."""

import fcntl
import os
import signal
import subprocess
import sys
import termios
import unittest

from e2e_support import acts, console_for, record_for, start
from test_support import (CARDS, HANG_LIMIT, NOT_A_NUMBER, READ_ERROR, SCREEN_LIMIT, WRITE_ERROR,
                          drain, eof_key, non_blocking, process_state, read_more, read_until,
                          scratch_folder, sjis, stop_and_resume, transcript, wait_for_delivery,
                          wait_for_sleep, wait_until)

# How many times a row's fault is made, as the library's record counts it.
ONCE = range(1, 2)
SOME = range(1, sys.maxsize)
NEVER = range(0, 1)


class FailingCalls(unittest.TestCase):
    """Run with tests/failing_calls.cc preloaded: one table of system calls that fail on
    purpose, each named by FARO_FAIL, and what faro must do then: the complaint and the
    status of a failure it cannot go on from, and the whole run, with nothing lost or
    written twice, where it can. Each row also says how many times its fault is made, as
    the library records them: where faro goes on as if nothing failed, only the record
    shows that the fault was there to go on from."""

    def test_failing_calls(self):
        eight_on_console = transcript(8, 1) + b"\r\n"
        rows = [
            # name, FARO_FAIL, times made, runner, status, standard error, output, whole
            # output
            ("poll for a full non-blocking stdout fails", "poll:1:ENOMEM", ONCE,
             lambda fail: self.full_pipe(fail, read=False), 1, WRITE_ERROR,
             transcript(1000, 1000), False),
            ("poll for a full non-blocking stdout interrupted", "poll:1:EINTR", ONCE,
             lambda fail: self.full_pipe(fail, read=True), 0, "", transcript(1000, 1000), True),
            ("poll for a silent non-blocking stdin fails", "poll:1:ENOMEM", ONCE,
             self.silent_pipe, 1, READ_ERROR, sjis(CARDS), True),
            ("ppoll at the console fails", "ppoll:1:ENOMEM", ONCE, self.console, 1, READ_ERROR,
             sjis(CARDS) + b"\r\n", True),
            ("read at the console not ready", "read:1:EAGAIN", ONCE, self.console, 0, "",
             eight_on_console, True),
            ("FIONREAD fails", "ioctl:1-:EIO", SOME, self.console, 0, "", eight_on_console,
             True),
            ("tcgetattr fails", "tcgetattr:1-:EIO", SOME, self.console, 0, "",
             eight_on_console, True),
            ("tcgetattr fails, a refused answer", "tcgetattr:1-:EIO", SOME,
             lambda fail: self.console(fail, keys=b"abc\r8 1\r"), 0, NOT_A_NUMBER,
             sjis(CARDS) + eight_on_console, True),
            # Where the echoed line feed leaves the cursor is not known: at the start of the
            # line, as most consoles have it, and so no carriage return before the prompt.
            ("tcgetattr fails after the echo is known", "tcgetattr:2:EIO", ONCE,
             lambda fail: self.console(fail, mode="echo"), 0, "",
             sjis(CARDS) + b"8 1\n" + eight_on_console[len(sjis(CARDS)):], True),
            ("fstat of stdin fails", "fstat:1:EIO", ONCE, self.console, 0, "",
             eight_on_console, True),
            ("fstat of stdout fails", "fstat:2:EIO", ONCE, self.console, 0, "",
             eight_on_console, True),
            ("fstat of a pipe fails: smaller blocks, the same bytes", "fstat:1-:EIO", SOME,
             lambda fail: self.full_pipe(fail, read=True), 0, "", transcript(1000, 1000), True),
            # Ctrl-Z at a terminal's first program, whose modes cannot be read: the line is
            # thrown away all the same, and the question comes again.
            ("tcgetattr fails, Ctrl-Z at a terminal's first program", "tcgetattr:1-:EIO", SOME,
             self.first_program, 0, "", sjis(CARDS + "\n") + transcript(3, 1) + b"\r\n",
             True),
            # Keys handed over as typed, Ctrl-Z echoed as ^Z at a terminal's first program,
            # standard output a file: the wait after it fails, and the complaint starts a
            # line of its own after the ^Z.
            ("ppoll fails after Ctrl-Z at a terminal's first program", "ppoll:2:ENOMEM", ONCE,
             self.first_program_then_an_error, 1, "", b"^Z" + sjis("\n" + READ_ERROR), True),
            # The stop signals cannot be set up: what was set up is put back, and faro goes
            # on without following stops, so a stop and a resume ask nothing again. The
            # first row, the control, fails no call of the few there are and asks again, as
            # the runner shows.
            ("the stop signals set up", "sigaction:99:EINVAL", NEVER, self.stopped_console, 0,
             "", sjis(CARDS + "\r") + eight_on_console, True),
            ("pthread_sigmask fails", "pthread_sigmask:1:EINVAL", ONCE, self.stopped_console,
             0, "", eight_on_console, True),
            ("the wake pipe cannot be made", "pipe2:1:EMFILE", ONCE, self.stopped_console, 0,
             "", eight_on_console, True),
            ("sigaction fails on the third signal", "sigaction:3:EINVAL", ONCE,
             self.stopped_console, 0, "", eight_on_console, True),
            ("sigaction fails catching an ignored SIGTSTP without stopping", "sigaction:2:EINVAL",
             ONCE,
             lambda fail: self.stopped_console(fail, ignored=signal.SIGTSTP), 0, "",
             eight_on_console, True),
            ("sigaction fails putting back an ignored SIGTTOU", "sigaction:4:EINVAL", ONCE,
             lambda fail: self.stopped_console(fail, ignored=signal.SIGTTOU), 0, "",
             eight_on_console, True),
            # No descriptor of its own for the console: faro reads the one it was given.
            ("opening the console anew fails", "open:1:EMFILE", ONCE, self.console, 0, "",
             eight_on_console, True),
            ("the console's name is not told", "ttyname_r:1:ENOTTY", ONCE, self.console, 0, "",
             eight_on_console, True),
            # The terminal that faro's own descriptor opened is not told: it may be another.
            ("the given console's terminal is not told", "ioctl:2:EIO", ONCE, self.console, 0,
             "", eight_on_console, True),
            # The console's character set cannot be converted to: the bytes as they are.
            ("iconv_open fails on a UTF-8 console", "iconv_open:1:EMFILE", ONCE,
             lambda fail: self.console(fail, "C.UTF-8"), 0, "", eight_on_console, True),
        ]
        for name, fail, made, runner, status, err, expected, whole in rows:
            with self.subTest(name):
                self.record = record_for(self)
                got_status, out, got_err = runner(fail)
                fault = "fault " + fail.partition(":")[0]
                self.assertIn(acts(self.record)[fault], made, f"how often {fault} was made")
                self.assertEqual(got_status, status)
                self.assertEqual(got_err, sjis(err))
                if whole:
                    self.assertEqual(out, expected)
                else:
                    self.assertTrue(out)
                    self.assertEqual(out, expected[:len(out)])

    def env(self, fail: str, locale: str = "C") -> dict:
        return dict(os.environ, FARO_FAIL=fail, FARO_RECORD=str(self.record), LC_ALL=locale)

    def wait_for_the_end(self, proc: subprocess.Popen, fail: str):
        """Waits until faro ends, where nothing but the fault that `fail` names can end it;
        fails at once where faro waits asleep without that fault made, as it then waits for
        good."""
        fault = "fault " + fail.partition(":")[0]
        def waits_for_good() -> bool:
            return process_state(proc.pid) == "S" and not acts(self.record)[fault]
        wait_until(lambda: proc.poll() is not None or waits_for_good(),
                   lambda: "faro neither ended nor waited", HANG_LIMIT)
        if proc.poll() is None:
            self.fail(f"faro waits for good: {fault} was not made")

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
            self.wait_for_the_end(proc, fail)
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
        self.wait_for_the_end(proc, fail)
        out = proc.stdout.read()
        return proc.wait(timeout=HANG_LIMIT), out, proc.stderr.read()

    def stopped_console(self, fail: str, ignored: int = 0) -> tuple[int, bytes, bytes]:
        """Standard input and output one console that echoes nothing, faro in a process
        group of its own, stopped and resumed at the first prompt (or, started with SIGTSTP
        ignored, sent it; started with another signal `ignored`, stopped and resumed all the
        same), then "8 1" and the end of input typed."""
        leader, follower = console_for(self)
        ignore = (lambda: signal.signal(ignored, signal.SIG_IGN)) if ignored else None
        proc = start(self, stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                     env=self.env(fail), process_group=0, preexec_fn=ignore)
        out = read_until(leader, sjis(CARDS), SCREEN_LIMIT)
        if ignored == signal.SIGTSTP:
            os.kill(proc.pid, signal.SIGTSTP)
            wait_for_delivery(proc.pid, signal.SIGTSTP)
        else:
            stop_and_resume(proc.pid)
            wait_for_delivery(proc.pid, signal.SIGCONT)
        # Typed once faro has taken the signal in and waits again.
        wait_for_sleep(proc.pid)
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

    def first_program_then_an_error(self, fail: str) -> tuple[int, bytes, bytes]:
        """faro the first program of a console that hands over keys as typed, echoes them
        and leaves Enter a carriage return, standard output a file and standard error the
        console: Ctrl-Z once the question is in the file, then nothing; the console's
        screen stands for standard output, the file holding the question alone."""
        leader, follower = console_for(self, "-icanon -icrnl isig")
        out_path = scratch_folder("failing", self.addCleanup) / "out"
        out = os.open(out_path, os.O_WRONLY | os.O_CREAT)
        proc = start(self, stdin=follower, stdout=out, stderr=follower, env=self.env(fail),
                     start_new_session=True,
                     preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(out)
        wait_until(lambda: out_path.read_bytes() == sjis(CARDS),
                   lambda: f"the file holds {out_path.read_bytes()!r}")
        wait_for_sleep(proc.pid)
        os.write(leader, bytes([termios.tcgetattr(follower)[6][termios.VSUSP][0]]))
        status = proc.wait(timeout=HANG_LIMIT)
        os.close(follower)
        self.assertEqual(out_path.read_bytes(), sjis(CARDS))
        return status, drain(leader), b""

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
