#!/usr/bin/env python3
"""End-to-end tests of the built faro program.

Usage: e2e_test.py SUITE [--preload LIBRARY] -- COMMAND...

SUITE is one of:
  transcripts  whole runs on piped input, compared byte for byte with tests/fixtures/
  faults       unwritable output, a reader that goes away, huge and odd input
  console      runs under a pseudo-terminal, as a person at a console would
  stops        stops and resumes under a pseudo-terminal, as a shell's job control makes them
  streams      non-blocking descriptors, output that fails while input is silent, a small stack
  cmd          faro.exe redirected and piped by Wine's own cmd, from batch files
  zero_write   standard output whose writes take nothing (with zero_write.cc preloaded)
  stop_window  a stop and a resume just before the wait for input (stop_before_wait.cc)
  read_window  a stop between the wait for input and the read (stop_before_read.cc)
  failing_calls  system calls that fail on purpose (with failing_calls.cc preloaded)
  windows_faults  Windows calls that fail on purpose (faro_faults.exe, windows_faults.cc)
  slow         2147483647 shuffles of an empty deck (40 GB of output; not run by CTest)
COMMAND runs the program: the built binary, or an emulator followed by it (for cmd, wine
followed by faro.exe). With --preload, every program the tests start has LIBRARY preloaded.
"""

import fcntl
import os
import resource
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time
import unittest
from pathlib import Path

from e2e_arrangements import Arrangements
from e2e_support import (COMMAND, FIXTURES, LOCALES, SOURCE, console_for, emulated, locale_folder,
                         open_console, run, start)
from test_support import (BEFORE, CARDS, EIGHT, EIGHT_ONCE, HANG_LIMIT, NOT_A_NUMBER, READ_ERROR,
                          SCREEN_LIMIT, SHUFFLES, WRITE_ERROR, assert_same_text, cpu_seconds,
                          cycle, drain, eof_key, heading, non_blocking, on_console, read_more,
                          read_until, run_measured, run_tests, scratch_folder, terminal_rows, sjis,
                          stop_and_resume, transcript, wait_for_delivery, wait_for_read,
                          wait_for_size, wait_for_state)


class Transcripts(unittest.TestCase):
    """Every fixture NAME.in, fed on standard input, gives NAME.out and NAME.err exactly."""

    # What a failure says to do when faro's output was meant to change.
    REWRITE = ("if the change is meant, write the transcripts again and read the diff: "
               "python3 tests/regenerate_fixtures.py -- build/faro")

    def test_fixtures(self):
        names = sorted(p.stem for p in FIXTURES.glob("*.in"))
        self.assertIn("eight_cards", names)
        for name in names:
            with self.subTest(name):
                result = run((FIXTURES / f"{name}.in").read_bytes())
                self.assertEqual(result.returncode, 0)
                assert_same_text(self, result.stdout, (FIXTURES / f"{name}.out").read_bytes(),
                                 f"standard output, against tests/fixtures/{name}.out "
                                 f"({self.REWRITE})")
                err = FIXTURES / f"{name}.err"
                assert_same_text(self, result.stderr, err.read_bytes() if err.exists() else b"",
                                 f"standard error, against tests/fixtures/{name}.err "
                                 f"({self.REWRITE})")

    def test_guide_regenerates_a_changed_fixture_and_shows_the_change(self):
        # The developers' guide's command, run on a copy of the fixtures of which one is
        # out of date: that one is written again, and its change shown as text.
        [line] = [line for line in (SOURCE / "CONTRIBUTING.md").read_text().splitlines()
                  if line.startswith("python3 tests/regenerate_fixtures.py ")]
        words = shlex.split(line)
        self.assertEqual(words[2:], ["--", "build/faro"])
        scratch = scratch_folder("fixtures", self.addCleanup)
        copy = scratch / "fixtures"
        shutil.copytree(FIXTURES, copy)
        stale = copy / "eight_cards.out"
        stale.write_bytes(stale.read_bytes().replace(sjis(heading(1)), sjis("#1\n")))
        (copy / "eight_cards.err").write_bytes(sjis(NOT_A_NUMBER))
        env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        command = [sys.executable, str(SOURCE / words[1]), "--fixtures", str(copy), "--"]
        result = subprocess.run(command + COMMAND, capture_output=True, text=True,
                                env=env, timeout=HANG_LIMIT)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("--- eight_cards.out before\n+++ eight_cards.out now\n", result.stdout)
        self.assertIn("\n-#1\n+" + heading(1), result.stdout)
        self.assertIn("\n-" + NOT_A_NUMBER, result.stdout)
        for name in sorted(path.name for path in FIXTURES.iterdir()):
            self.assertEqual((copy / name).read_bytes(), (FIXTURES / name).read_bytes())
        self.assertFalse((copy / "eight_cards.err").exists())
        # Once up to date, nothing changes and the command says so by its status.
        again = subprocess.run(command + COMMAND, capture_output=True, text=True, env=env,
                               timeout=HANG_LIMIT)
        self.assertEqual((again.returncode, again.stdout), (0, ""), again.stderr)

    def test_eight_cards_reads_as_the_example(self):
        result = run(b"8\n1\n")
        self.assertEqual(result.stdout.decode("cp932"),
                         (CARDS + SHUFFLES + BEFORE + EIGHT + heading(1) + EIGHT_ONCE + CARDS)
                         .replace("\n", "\r\n"))

    def test_arguments_are_ignored(self):
        result = run(b"8 1\n", args=["--help", "-x", "12"])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, (FIXTURES / "eight_cards.out").read_bytes())

    def test_end_of_input_anywhere_ends_quietly(self):
        cases = [
            (b"", CARDS),
            (b"\n\n  ", CARDS),
            (b"-", CARDS),
            (b"8", CARDS + SHUFFLES),
            (b"8\n", CARDS + SHUFFLES),
            (b"8 +", CARDS + SHUFFLES),
            (b"8\n1", cycle(8, 1) + CARDS),
            (b"\x1a8 1\n", CARDS),
            (b"8 1\n\x1a3 1\n", cycle(8, 1) + CARDS),
        ]
        for stdin, out in cases:
            with self.subTest(stdin):
                result = run(stdin)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout, sjis(out))
                self.assertEqual(result.stderr, b"")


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

class Console(unittest.TestCase):
    """faro on a console that does not echo, in each locale of LOCALES: every check runs
    once in each, on a faro of its own."""

    @classmethod
    def setUpClass(cls):
        cls.locpath = locale_folder(cls)

    def test_every_check_in_every_locale(self):
        checks = [self.prompts_are_on_screen_before_any_input,
                  self.listings_arrive_while_the_shuffles_run,
                  self.refused_answer_and_end_of_input, self.stop_and_resume_asks_again,
                  self.end_of_input_after_a_line_not_echoed_closes_the_prompt_line]
        for locale, encoding, _ in LOCALES:
            for check in checks:
                with self.subTest(locale=locale, check=check.__name__):
                    self.start(locale, encoding)
                    try:
                        check()
                    finally:
                        self.stop()

    def start(self, locale: str, encoding: str):
        self.encoding = encoding
        self.leader, follower = open_console()
        # A process group of its own, whose parent is in another group of the same session,
        # as a shell's job is: the stop signals stop only such a group.
        self.proc = subprocess.Popen(COMMAND, stdin=follower, stdout=follower,
                                     stderr=follower, close_fds=True, process_group=0,
                                     env=dict(os.environ, LC_ALL=locale, LOCPATH=self.locpath))
        os.close(follower)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=HANG_LIMIT)
        os.close(self.leader)

    def text(self, text: str) -> bytes:
        """What the console receives for `text`: CR LF line ends, in its character set."""
        return on_console(text, self.encoding)

    def type(self, text: str):
        os.write(self.leader, text.encode(self.encoding))

    def prompts_are_on_screen_before_any_input(self):
        self.assertEqual(read_until(self.leader, self.text(CARDS)), self.text(CARDS))
        self.type("8\n")
        self.assertEqual(read_until(self.leader, self.text(SHUFFLES)), self.text(SHUFFLES))
        self.type("1\n")
        screen = read_until(self.leader, self.text(CARDS))
        self.assertEqual(screen, self.text(cycle(8, 1).removeprefix(CARDS + SHUFFLES) + CARDS))

    def listings_arrive_while_the_shuffles_run(self):
        read_until(self.leader, self.text(CARDS))
        self.type("10 2147483647\n")
        screen = read_until(self.leader, self.text(heading(3)))
        self.assertTrue(screen.startswith(self.text(SHUFFLES + BEFORE)))
        self.assertIn(self.text(heading(1) + "   1   6   2   7   3   8   4   9   5  10\n" + heading(2)),
                      screen)
        self.assertIsNone(self.proc.poll())

    def refused_answer_and_end_of_input(self):
        read_until(self.leader, self.text(CARDS))
        self.type("８\n")
        screen = read_until(self.leader, self.text(CARDS))
        # This console echoes nothing, so the cursor is still after the prompt: the
        # complaint starts a line of its own.
        self.assertEqual(screen, self.text("\n" + NOT_A_NUMBER + CARDS))
        # End of input at the prompt: the prompt's line is closed, and faro ends well.
        os.write(self.leader, eof_key(self.leader))
        self.assertEqual(read_until(self.leader, b"\r\n"), b"\r\n")
        self.assertEqual(self.proc.wait(timeout=HANG_LIMIT), 0)

    def stop_and_resume_asks_again(self):
        # Stopped at the prompt and resumed, as Ctrl-Z and fg do: the shell has moved the
        # cursor to a fresh line, where faro asks again. The end of input then closes
        # that line, once.
        read_until(self.leader, self.text(CARDS))
        stop_and_resume(self.proc.pid)
        # The console keeps the column on a line feed: the question starts with a CR.
        self.assertEqual(read_until(self.leader, self.text(CARDS)), b"\r" + self.text(CARDS))
        self.type("8 1\n")
        read_until(self.leader, self.text("   1   5   2   6   3   7   4   8\n" + CARDS))
        os.write(self.leader, eof_key(self.leader))
        self.assertEqual(self.proc.wait(timeout=HANG_LIMIT), 0)
        self.assertEqual(drain(self.leader), b"\r\n")

    def end_of_input_after_a_line_not_echoed_closes_the_prompt_line(self):
        read_until(self.leader, self.text(CARDS))
        self.type("\n")
        os.write(self.leader, eof_key(self.leader))
        self.assertEqual(self.proc.wait(timeout=HANG_LIMIT), 0)
        # Unechoed, the line feed typed did not move the cursor off the prompt's line.
        self.assertEqual(drain(self.leader), b"\r\n")


# The end-of-input key typed at a console, in the inputs of the screen table below.
EOF_KEY = "\x04"


class ConsoleScreen(unittest.TestCase):
    """One table of screens: faro's output and standard error on a console that echoes
    what is typed, the screen being all that reaches the console. Each row gives where
    standard input comes from, the input, and the locale. Whatever the row, the screen ends
    with the last prompt's line, closed by exactly one line end, and every complaint starts
    at the start of a line."""

    # Three of the locales: text converted, as it stands, and as it stands for want of
    # characters.
    LOCALES = [row for row in LOCALES if row[0] in ("C.UTF-8", "C", "zh_HK.BIG5-HKSCS")]
    # Each input is a list of steps: once the screen shows the step's text (nothing for
    # the first step), the step's keys are typed. EOF_KEY ends a pipe's input.
    INPUTS = [
        ("blank line", [("", "\n" + EOF_KEY)]),
        ("spaces", [("", "   \n" + EOF_KEY)]),
        ("abc", [("", "abc\n"), (NOT_A_NUMBER + CARDS, EOF_KEY)]),
        ("abc then end", [("", "abc" + EOF_KEY), (NOT_A_NUMBER, EOF_KEY)]),
        ("8 1", [("", "8 1\n"), (EIGHT_ONCE + CARDS, EOF_KEY)]),
        ("3 1 and a blank line", [("", "3 1\n"), ("   1   3   2\n" + CARDS, "\n" + EOF_KEY)]),
    ]
    STDIN = ["pipe", "typed after the prompt", "typed ahead"]

    @classmethod
    def setUpClass(cls):
        cls.locpath = locale_folder(cls)

    def test_screens(self):
        for locale, encoding, _ in self.LOCALES:
            for name, steps in self.INPUTS:
                for stdin in self.STDIN:
                    with self.subTest(locale=locale, input=name, stdin=stdin):
                        screen, status = self.screen(locale, encoding, steps, stdin)
                        self.assertEqual(status, 0)
                        # The last prompt on the row before the last, after it only what
                        # was typed on its row, and the cursor at the start of the next.
                        rows, column = terminal_rows(screen, encoding)
                        self.assertEqual((rows[-1], column), ("", 0), screen)
                        self.assertGreater(len(rows), 1, screen)
                        self.assertIn(CARDS, rows[-2], screen)
                        self.assertNotIn(SHUFFLES, rows[-2].rpartition(CARDS)[2], screen)
                        complaint = NOT_A_NUMBER.strip()
                        for row in rows:
                            if complaint in row:
                                self.assertTrue(row.startswith(complaint), screen)

    def screen(self, locale: str, encoding: str, steps, stdin: str) -> tuple[bytes, int]:
        """Runs faro on a console that echoes, fed as `stdin` says; returns all that
        reached the console and faro's exit status."""
        leader, follower = console_for(self, "echo")
        end = eof_key(follower)
        keys = [typed.encode("ascii").replace(EOF_KEY.encode(), end) for _, typed in steps]
        env = dict(os.environ, LC_ALL=locale, LOCPATH=self.locpath)
        if stdin == "pipe":
            piped = b"".join(keys).split(end)[0]
            proc = start(self, stdin=subprocess.PIPE, stdout=follower, stderr=follower, env=env)
            os.close(follower)
            proc.stdin.write(piped)
            proc.stdin.close()
        elif stdin == "typed ahead":
            os.write(leader, b"".join(keys))
            proc = start(self, stdin=follower, stdout=follower, stderr=follower, env=env)
            os.close(follower)
        else:
            proc = start(self, stdin=follower, stdout=follower, stderr=follower, env=env)
            os.close(follower)
            seen = b""
            for (shown, _), typed in zip(steps, keys):
                # Each step waits for its text after what the step before it saw.
                seen += read_until(leader, on_console(CARDS + shown, encoding)
                                   if not seen else on_console(shown, encoding),
                                   SCREEN_LIMIT)
                os.write(leader, typed)
            status = proc.wait(timeout=HANG_LIMIT)
            return seen + drain(leader), status
        status = proc.wait(timeout=HANG_LIMIT)
        return drain(leader), status


class StopAndResume(unittest.TestCase):
    """One table of stops and resumes, as a shell's job control makes them, on a console
    that echoes as its mode says: faro in a process group of its own, whose parent is in
    another group of the same session, as a shell's job is. Each row types keys after the
    first prompt, then stops faro with SIGTSTP and resumes it with SIGCONT ("stop"), or
    sends SIGCONT alone ("cont"), types more keys once the question is out again, ends the
    input, and compares the whole screen; the answer that counts is the one the screen
    shows. No shell runs here, so nothing stands between the stop and the resume."""

    # The end-of-file key in the rows' keys; Enter is typed as "\r". Once the screen shows
    # every prompt the row expects, the input is ended: by the end-of-file key, or by a
    # Ctrl-Z byte where keys are handed over as typed.
    END = "\x04"
    # name, mode, keys before, signals, how many prompts are out before the keys after are
    # typed, keys after, what the console shows (faro's text with "\n" as CR LF, echoes in
    # [ ]), where standard output goes. The console passes output through unchanged, as
    # under stty -opost, so the shell's fresh line after a resume keeps the cursor's column:
    # what must start a line there starts with a carriage return.
    ROWS = [
        # A blank line typed: the question awaited is still the one asked.
        ("blank line, then a stop", "echo", "\r", "stop", 2, "8 1\r",
         CARDS + "[\n]\r" + CARDS + "[8 1\n]" + cycle(8, 1)[len(CARDS):] + CARDS + "\n",
         "console"),
        # The refused "x" waits for the rest of its line, which the stop throws away with
        # it: no complaint, and "3 1" answers the question asked again.
        ("a refused answer thrown away by a stop, keys as typed", "-icanon", "x", "stop", 2,
         "3 1\r", CARDS + "[x]\r" + CARDS + "[3 1\n]" + cycle(3, 1)[len(CARDS):] + CARDS +
         "[^Z]\n", "console"),
        # faro as a terminal's first program: Ctrl-Z typed there stops nothing, but the
        # console throws the line away and echoes ^Z after it; the question comes again on
        # a line of its own. Where the console keeps the line, Ctrl-Z is as nothing typed,
        # and the answer is what the row shows.
        ("Ctrl-Z at a terminal's first program", "echo", "12", "ctrl-z", 2, "3 1\r",
         CARDS + "[12^Z]\n" + CARDS + "[3 1\n]" + cycle(3, 1)[len(CARDS):] + CARDS + "\n",
         "console"),
        ("Ctrl-Z at a terminal's first program, keys as typed", "-icanon isig", "12",
         "ctrl-z", 2, "3 1\r", CARDS + "[12^Z]\n" + CARDS + "[3 1\n]" +
         cycle(3, 1)[len(CARDS):] + CARDS + "[^Z]\n", "console"),
        ("Ctrl-Z at a terminal's first program that keeps the line", "echo noflsh", "12",
         "ctrl-z", 1, "3 1\r", CARDS + "[12^Z3 1\n]" + cycle(123, 1)[len(CARDS):] + CARDS +
         "\n", "console"),
        ("stop at the prompt", "echo", "", "stop", 2, "8 1\r",
         CARDS + "\r" + CARDS + "[8 1\n]" + cycle(8, 1)[len(CARDS):] + CARDS + "\n", "console"),
        ("half an answer typed, keys as typed", "-icanon", "12", "stop", 2, "3 1\r",
         CARDS + "[12]\r" + CARDS + "[3 1\n]" + cycle(3, 1)[len(CARDS):] + CARDS + "[^Z]\n",
         "console"),
        ("cont alone", "echo", "", "cont", 1, "8 1\r",
         CARDS + "[8 1\n]" + cycle(8, 1)[len(CARDS):] + CARDS + "\n", "console"),
        # faro in a session of its own, a process group that no shell controls (orphaned):
        # a stop signal stops nothing there, and nothing is asked again.
        ("stop signal to an orphaned group", "echo", "", "orphan", 1, "8 1\r",
         CARDS + "[8 1\n]" + cycle(8, 1)[len(CARDS):] + CARDS + "\n", "console"),
        ("cont alone, half an answer typed, keys as typed", "-icanon", "12", "cont", 1,
         "3 1\r", CARDS + "[123 1\n]" + cycle(123, 1)[len(CARDS):] + CARDS + "[^Z]\n",
         "console"),
        # The console is not read until after the signals, so faro is stopped while it
        # writes the listings; the prompt after them is written once, on the fresh line.
        ("stop while listings are written", "echo", "1000 40\r", "stop", 2, "",
         CARDS + "[1000 40\n]" + cycle(1000, 40)[len(CARDS):] + CARDS + "\n", "console"),
        # The end key after "3" hands it over without a line end; the stop drops it, and
        # the console's line is the shell's fresh one, which needs no line end at the end.
        ("stdout a file, an answer cut by the end key, then a stop", "echo", "3" + END, "stop",
         0, "", "[3]\r", "file"),
    ]

    def test_stops_and_resumes(self):
        for name, *row in self.ROWS:
            with self.subTest(name):
                self.check(*row)

    def out_file(self) -> Path:
        """Where a file for standard output goes, in a folder removed at the test's end."""
        return scratch_folder("stop", self.addCleanup) / "out"

    def test_resumed_with_stdout_a_file_waits_without_spinning(self):
        # Standard output a file, standard error the console: after the resume there is no
        # question to show again on the console, and faro waits for the answer, asleep.
        leader, follower = console_for(self, "echo")
        out_path = self.out_file()
        out = os.open(out_path, os.O_WRONLY | os.O_CREAT)
        proc = start(self, stdin=follower, stdout=out, stderr=follower, process_group=0)
        os.close(out)
        wait_for_size(out_path, len(sjis(CARDS)))
        stop_and_resume(proc.pid)
        wait_for_delivery(proc.pid, signal.SIGCONT)
        busy_before = cpu_seconds(proc.pid)
        time.sleep(IDLE)
        self.assertLess(cpu_seconds(proc.pid) - busy_before, IDLE / 4,
                        "faro spun after the resume")
        os.write(leader, b"8 1\r" + eof_key(follower))
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
        os.close(follower)
        self.assertEqual(out_path.read_bytes(), transcript(8, 1))
        # The echoed line feed kept the cursor's column: a carriage return brings it back.
        self.assertEqual(drain(leader), b"8 1\n\r")

    def test_console_gone_while_stopped_ends_the_run_with_the_write_complaint(self):
        # The console hangs up while faro is stopped, with SIGHUP ignored: resumed, faro
        # cannot ask again, reports so and ends, rather than wait for an answer.
        leader, follower = open_console("echo")
        proc = start(self, stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                     process_group=0, env=dict(os.environ, LC_ALL="C"),
                     preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        os.close(follower)
        read_until(leader, sjis(CARDS), SCREEN_LIMIT)
        os.kill(proc.pid, signal.SIGTSTP)
        wait_for_state(proc.pid, "T")
        os.close(leader)
        os.kill(proc.pid, signal.SIGCONT)
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 1)
        self.assertEqual(proc.stderr.read(), sjis(WRITE_ERROR))

    def test_stop_signal_ignored_from_the_start_stays_ignored(self):
        # Started with SIGTSTP ignored, as a program may start it, faro does not stop.
        leader, follower = console_for(self, "echo")
        proc = start(self, stdin=follower, stdout=follower, stderr=follower, process_group=0,
                     preexec_fn=lambda: signal.signal(signal.SIGTSTP, signal.SIG_IGN),
                     env=dict(os.environ, LC_ALL="C.UTF-8"))
        screen = read_until(leader, on_console(CARDS, "utf-8"), SCREEN_LIMIT)
        os.kill(proc.pid, signal.SIGTSTP)
        wait_for_delivery(proc.pid, signal.SIGTSTP)
        os.write(leader, b"8 1\r")
        screen = read_more(leader, screen, on_console(CARDS, "utf-8"), 2)
        self.assertEqual(screen, on_console(CARDS, "utf-8") + b"8 1\n" +
                         on_console(cycle(8, 1)[len(CARDS):] + CARDS, "utf-8"))
        os.write(leader, eof_key(follower))
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
        os.close(follower)

    def check(self, mode: str, before: str, signals: str, again: int, after: str, shown: str,
              stdout: str):
        leader, follower = console_for(self, mode)
        out_path = self.out_file()
        on_screen = stdout == "console"
        out = follower if on_screen else os.open(out_path, os.O_WRONLY | os.O_CREAT)
        typed_end = eof_key(follower)
        end = b"\x1a" if "-icanon" in mode.split() else typed_end

        def type_keys(text: str):
            os.write(leader, text.encode().replace(self.END.encode(), typed_end))
        group = {"start_new_session": True} if signals == "orphan" else {"process_group": 0}
        if signals == "ctrl-z":
            # A session of its own, whose controlling terminal the console is.
            group = {"start_new_session": True,
                     "preexec_fn": lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0)}
        proc = start(self, stdin=follower, stdout=out, stderr=follower,
                     env=dict(os.environ, LC_ALL="C.UTF-8"), **group)
        prompt = on_console(CARDS, "utf-8")
        screen = b""
        if on_screen:
            screen = read_until(leader, prompt, SCREEN_LIMIT)
        else:
            os.close(out)
            wait_for_size(out_path, len(sjis(CARDS)))
        type_keys(before)
        # faro has read what was typed before the signals come: the console has taken it
        # once it has echoed it, and faro has read it once nothing waits any more.
        echo = before.replace(self.END, "").replace("\r", "\n").encode()
        screen = read_more(leader, screen, echo) if echo else screen
        wait_for_read(follower)
        if signals == "stop":
            stop_and_resume(proc.pid)
        elif signals == "orphan":
            # Taken in, and so done with, before anything more is typed: Ctrl-Z's signal
            # and a background write's, neither sent by the console.
            for stop in (signal.SIGTSTP, signal.SIGTTOU):
                os.kill(proc.pid, stop)
                wait_for_delivery(proc.pid, stop)
        elif signals == "ctrl-z":
            os.write(leader, bytes([termios.tcgetattr(follower)[6][termios.VSUSP][0]]))
            screen = read_more(leader, screen, b"^Z")
            wait_for_delivery(proc.pid, signal.SIGTSTP)
        else:
            os.kill(proc.pid, signal.SIGCONT)
            # Taken in, in the wait for input, before anything more is typed.
            wait_for_delivery(proc.pid, signal.SIGCONT)
        if on_screen:
            # The question asked again, if it is, before the answer's echo.
            screen = read_more(leader, screen, prompt, again)
        type_keys(after)
        if on_screen:
            screen = read_more(leader, screen, prompt, shown.count(CARDS))
        if "isig" in mode.split():
            # Ctrl-Z as a byte again, to end the input.
            attrs = termios.tcgetattr(follower)
            attrs[3] &= ~termios.ISIG
            termios.tcsetattr(follower, termios.TCSANOW, attrs)
        os.write(leader, end)
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
        os.close(follower)
        screen += drain(leader)
        expected = b""
        for at, part in enumerate(shown.replace("]", "[").split("[")):
            expected += part.encode() if at % 2 else on_console(part, "utf-8")
        self.assertEqual(screen.decode("utf-8", "replace"), expected.decode("utf-8", "replace"))
        if not on_screen:
            self.assertEqual(out_path.read_bytes(), sjis(CARDS))


# How long a late writer or a stalled reader keeps faro waiting.
STALL = 0.5
# How long faro is left waiting for input while its processor time is measured.
IDLE = 1.0


# A status and a message that stand for a failure must come within this many seconds.
PROMPT_FAILURE_LIMIT = 10


class Streams(unittest.TestCase):
    """One table of stream conditions. Each row gives what faro's standard input and output
    are, and checks the exit status, standard error, and that standard output is an exact
    prefix of the whole transcript (all of it where the row says so)."""

    def test_stream_conditions(self):
        rows = [
            # name, runner, status, standard error, transcript, whole transcript
            ("non-blocking stdin, input late", self.late_input_on_non_blocking_pipe, 0, "",
             transcript(8, 1), True),
            ("non-blocking stdout, reader stalls", self.stalled_reader_on_non_blocking_pipe, 0,
             "", transcript(1000, 1000), True),
            ("non-blocking pty for both ends", self.non_blocking_pty, 0, "",
             transcript(1000, 30) + b"\r\n", True),
            ("stdout /dev/full, stdin silent", self.full_disk_while_input_is_silent, 1,
             WRITE_ERROR, transcript(8, 1), False),
            ("stdout pipe broken, SIGPIPE ignored, stdin silent",
             self.broken_pipe_while_input_is_silent, 1, WRITE_ERROR, transcript(8, 1), False),
            ("non-blocking stdin, driven a line at a time",
             self.driven_over_non_blocking_pipe, 0, "", transcript(8, 1), True),
            ("non-blocking pty stdin, idle", self.idle_on_non_blocking_pty, 0, "",
             sjis(CARDS) + b"\r\n", True),
            ("stdin a directory", self.directory_for_stdin, 1, READ_ERROR, sjis(CARDS), True),
            ("64 KiB stack", self.small_stack, 0, "", transcript(8, 1), True),
            ("lone - at the end", lambda: self.piped(b"-"), 0, "", sjis(CARDS), True),
            ("lone + at the end", lambda: self.piped(b"+"), 0, "", sjis(CARDS), True),
            ("8, lone - at the end", lambda: self.piped(b"8 -"), 0, "", sjis(CARDS + SHUFFLES),
             True),
            ("lone - before a line feed", lambda: self.piped(b"-\n"), 0, NOT_A_NUMBER,
             sjis(CARDS + CARDS), True),
            ("lone + before a line feed", lambda: self.piped(b"+\n8 1\n"), 0, NOT_A_NUMBER,
             sjis(CARDS) + transcript(8, 1), True),
            # The output fails as it is handed on before a complaint: the write error is
            # reported, alone.
            ("stdout a file capped by ulimit -f, a refused answer next", self.capped_file, 1,
             WRITE_ERROR, transcript(8, 1), False),
            # A complaint that cannot be written fails the run; the output stays whole.
            ("stderr closed", lambda: self.complaint_lost(None), 1, "", self.REFUSED, True),
            ("stderr /dev/full", lambda: self.complaint_lost(open("/dev/full", "wb")), 1, "",
             self.REFUSED, True),
            ("stderr a pipe whose reader has gone, SIGPIPE ignored",
             lambda: self.complaint_lost(self.broken_pipe()), 1, "", self.REFUSED, True),
            ("stdout a pipe: written in blocks", lambda: self.count_writes("pipe"), 0, "",
             transcript(1000, 3000), True),
            ("stdout a file: written in large blocks", lambda: self.count_writes("file"), 0, "",
             transcript(1000, 3000), True),
            ("stdout a socket: written in blocks", lambda: self.count_writes("socket"), 0, "",
             transcript(1000, 3000), True),
        ]
        for name, runner, status, err, expected, whole in rows:
            with self.subTest(name):
                got_status, out, got_err = runner()
                self.assertEqual(got_status, status)
                self.assertEqual(got_err, sjis(err))
                if whole:
                    self.assertEqual(out, expected)
                else:
                    self.assertEqual(out, expected[:len(out)])

    def piped(self, stdin: bytes) -> tuple[int, bytes, bytes]:
        result = run(stdin)
        return result.returncode, result.stdout, result.stderr

    def finish(self, proc: subprocess.Popen, out: bytes) -> tuple[int, bytes, bytes]:
        status = proc.wait(timeout=HANG_LIMIT)
        return status, out, proc.stderr.read()

    def late_input_on_non_blocking_pipe(self):
        read_end, write_end = os.pipe()
        non_blocking(read_end)
        proc = start(self, stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(read_end)
        time.sleep(STALL)
        self.assertIsNone(proc.poll(), "faro did not wait for its input")
        os.write(write_end, b"8 1\n")
        os.close(write_end)
        return self.finish(proc, proc.stdout.read())

    def driven_over_non_blocking_pipe(self):
        """A program that drives faro: it writes one line, waits for the listing it asked
        for while keeping its end open, and only then ends the input."""
        read_end, write_end = os.pipe()
        non_blocking(read_end)
        proc = start(self, stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(read_end)
        try:
            out = read_until(proc.stdout.fileno(), sjis(CARDS), PROMPT_FAILURE_LIMIT)
            time.sleep(STALL)
            os.write(write_end, b"8 1\n")
            out += read_until(proc.stdout.fileno(), sjis(EIGHT_ONCE + CARDS),
                              PROMPT_FAILURE_LIMIT)
        finally:
            os.close(write_end)
        return self.finish(proc, out + drain(proc.stdout.fileno()))

    def idle_on_non_blocking_pty(self):
        """faro waits on a non-blocking console for a while; the wait must sleep, not
        spin."""
        proc, leader, out = self.start_on_non_blocking_pty()
        busy_before = cpu_seconds(proc.pid)
        time.sleep(IDLE)
        self.assertLess(cpu_seconds(proc.pid) - busy_before, IDLE / 4,
                        "faro spun while it waited for input")
        os.write(leader, eof_key(leader))
        return self.finish(proc, out + drain(leader))

    def directory_for_stdin(self):
        """Standard input that opens but cannot be read: a real read error."""
        directory = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
        try:
            result = subprocess.run(COMMAND, stdin=directory, capture_output=True,
                                    timeout=PROMPT_FAILURE_LIMIT)
        finally:
            os.close(directory)
        return result.returncode, result.stdout, result.stderr

    def stalled_reader_on_non_blocking_pipe(self):
        read_end, write_end = os.pipe()
        non_blocking(write_end)
        proc = start(self, stdin=subprocess.PIPE, stdout=write_end, stderr=subprocess.PIPE)
        os.close(write_end)
        proc.stdin.write(b"1000 1000\n")
        proc.stdin.close()
        time.sleep(STALL)
        # faro waited for the reader, asleep: a retry at once would spin through the stall.
        self.assertLess(cpu_seconds(proc.pid), STALL / 2, "faro spun while the reader stalled")
        try:
            out = drain(read_end)
        finally:
            os.close(read_end)
        return self.finish(proc, out)

    def start_on_non_blocking_pty(self) -> tuple[subprocess.Popen, int, bytes]:
        """Starts faro on a non-blocking pty for standard input and output, in the C locale,
        and waits for its first prompt; returns faro, the pty's leader, and what came."""
        leader, follower = console_for(self)
        non_blocking(follower)
        proc = start(self, stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                     env=dict(os.environ, LC_ALL="C"))
        os.close(follower)
        return proc, leader, read_until(leader, sjis(CARDS))

    def non_blocking_pty(self):
        proc, leader, out = self.start_on_non_blocking_pty()
        time.sleep(STALL)
        os.write(leader, b"1000 30\n")
        # Stall while faro writes far more than the console holds.
        time.sleep(STALL)
        out += read_until(leader, transcript(1000, 30)[-200:])
        os.write(leader, eof_key(leader))
        return self.finish(proc, out + drain(leader))

    def full_disk_while_input_is_silent(self):
        return self.failing_output_while_input_is_silent(open("/dev/full", "wb"))

    def broken_pipe_while_input_is_silent(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        return self.failing_output_while_input_is_silent(os.fdopen(write_end, "wb"))

    def failing_output_while_input_is_silent(self, stdout):
        """Standard input stays open and sends nothing: faro must not wait for it."""
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, write_end)
        with stdout:
            proc = start(self, stdin=read_end, stdout=stdout, stderr=subprocess.PIPE,
                         preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        os.close(read_end)
        status = proc.wait(timeout=PROMPT_FAILURE_LIMIT)
        return status, b"", proc.stderr.read()

    # The input of the rows whose complaint is lost, and what standard output gets.
    REFUSED = sjis(CARDS) + transcript(8, 1)

    @staticmethod
    def broken_pipe():
        read_end, write_end = os.pipe()
        os.close(read_end)
        return os.fdopen(write_end, "wb")

    def complaint_lost(self, stderr):
        """Runs faro on a refused answer with `stderr` as standard error, or closed when it
        is None, and SIGPIPE ignored."""
        def ignore_sigpipe_and_close():
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)
            if stderr is None:
                os.close(2)
        result = subprocess.run(COMMAND, input=b"abc\n8 1\n", stdout=subprocess.PIPE,
                                stderr=stderr if stderr else subprocess.DEVNULL,
                                preexec_fn=ignore_sigpipe_and_close, timeout=HANG_LIMIT)
        if stderr:
            stderr.close()
        return result.returncode, result.stdout, b""

    def capped_file(self):
        """Standard output a file that may grow by 40 bytes, with SIGXFSZ ignored so that a
        write past it fails with EFBIG: the prompt goes out, the listings that follow do
        not, and the refused answer after them is not reported.

        The limit is on every file faro writes; it is set well above the files a coverage
        build writes as it exits, and faro starts writing 40 bytes below it."""
        limit = 1 << 20
        scratch = scratch_folder("capped", self.addCleanup)
        path = scratch / "out"
        path.write_bytes(bytes(limit - 40))

        def cap():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        with open(path, "ab") as out:
            result = subprocess.run(COMMAND, input=b"8 1\nabc\n", stdout=out,
                                    stderr=subprocess.PIPE, preexec_fn=cap,
                                    timeout=HANG_LIMIT)
        return result.returncode, path.read_bytes()[limit - 40:], result.stderr

    def count_writes(self, kind: str):
        """Runs 1000 cards and 3000 shuffles (12 MB) into a pipe, a socket or a file and
        counts the writes faro makes: one per block, 16 KiB into a pipe or a socket and
        256 KiB to a file, never one per line, and never smaller blocks. The count is read
        while faro waits for more input."""
        expected = transcript(1000, 3000)
        scratch = scratch_folder("writes", self.addCleanup)
        path = scratch / "out"
        if kind == "pipe":
            out_read, out_write = os.pipe()
        elif kind == "socket":
            out_read, out_write = (end.detach() for end in socket.socketpair())
        else:
            out_read, out_write = None, os.open(path, os.O_WRONLY | os.O_CREAT)
        proc = start(self, stdin=subprocess.PIPE, stdout=out_write, stderr=subprocess.PIPE)
        os.close(out_write)
        proc.stdin.write(b"1000 3000\n")
        proc.stdin.flush()
        if out_read is not None:
            out = read_more(out_read, b"", expected, limit=HANG_LIMIT)
        else:
            wait_for_size(path, len(expected), HANG_LIMIT)
            out = path.read_bytes()
        io = dict(line.split(": ") for line in
                  Path(f"/proc/{proc.pid}/io").read_text().splitlines())
        # No write is larger than a block, and a block goes out only when the next line, up
        # to 4 KB, no longer fits in it: a block half the size, or twice, is out of bounds.
        # The margin is for the prompt's write and a sanitizer's own.
        block = (256 if kind == "file" else 16) * 1024
        if not emulated():
            writes = int(io["syscw"])
            self.assertGreaterEqual(writes, len(expected) // block, io["syscw"])
            self.assertLessEqual(writes, len(expected) // (block - 4096) + 8, io["syscw"])
        proc.stdin.close()
        status = proc.wait(timeout=HANG_LIMIT)
        if out_read is not None:
            out += drain(out_read)
            os.close(out_read)
        else:
            out = path.read_bytes()
        return status, out, proc.stderr.read()

    def small_stack(self):
        def limit_stack():
            resource.setrlimit(resource.RLIMIT_STACK, (64 * 1024, 64 * 1024))
        result = run(b"8 1\n", preexec_fn=limit_stack)
        return result.returncode, result.stdout, result.stderr


class CommandPrompt(unittest.TestCase):
    """faro.exe as a Windows user runs it: one table of batch files run by Wine's cmd, each
    in a scratch folder with faro.exe beside it, redirecting and piping through cmd itself.
    Each batch file records faro's %errorlevel% on a line of its own in status.txt."""

    def test_redirections_and_pipes_made_by_cmd(self):
        eight = (FIXTURES / "eight_cards.in").read_bytes()
        bad = (FIXTURES / "bad_input.in").read_bytes()
        rows = [
            # name, command line, in.txt, status, {file: expected bytes}
            ("type | faro > file", "type in.txt | faro.exe > out.txt", eight, 0,
             {"out.txt": (FIXTURES / "eight_cards.out").read_bytes()}),
            ("type | faro > file, refused answers", "type in.txt | faro.exe > out.txt", bad, 0,
             {"out.txt": (FIXTURES / "bad_input.out").read_bytes()}),
            ("< file > NUL", "faro.exe < in.txt > NUL 2> err.txt", eight, 0, {"err.txt": b""}),
            ("< file > file 2> file", "faro.exe < in.txt > out.txt 2> err.txt", bad, 0,
             {"out.txt": (FIXTURES / "bad_input.out").read_bytes(),
              "err.txt": (FIXTURES / "bad_input.err").read_bytes()}),
        ]
        wine, exe = COMMAND[0], COMMAND[-1]
        for name, line, stdin, status, files in rows:
            with self.subTest(name):
                folder = scratch_folder("cmd", self.addCleanup)
                shutil.copy(exe, folder / "faro.exe")
                (folder / "in.txt").write_bytes(stdin)
                (folder / "run.bat").write_bytes(
                    f"@echo off\r\n{line}\r\n>status.txt echo %errorlevel%\r\n".encode())
                shown = self.run_in_own_group([wine, "cmd", "/c", "run.bat"], folder)
                self.assertEqual((folder / "status.txt").read_bytes(), f"{status}\r\n".encode(),
                                 shown)
                for file, expected in files.items():
                    self.assertEqual((folder / file).read_bytes(), expected, file)

    @staticmethod
    def run_in_own_group(command: list[str], folder: Path) -> bytes:
        """Runs `command` in `folder` in a process group of its own and returns what it
        wrote; kills the whole group, cmd and faro.exe with it, if it has not ended within
        HANG_LIMIT."""
        proc = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            output, _ = proc.communicate(timeout=HANG_LIMIT)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            raise
        return output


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


class WindowsFaults(unittest.TestCase):
    """Run on faro_faults.exe, faro.exe with the Windows calls that can fail routed through
    tests/windows_faults.cc: one table of calls made to fail by FARO_FAIL, and of the real
    arrangements that make them fail, each with the status, standard error and output
    faro must give. Input comes from a file, as faro may end before it would read all."""

    def test_failing_calls(self):
        rows = [
            # name, FARO_FAIL, standard input, what to close, status, standard error, output
            ("_write fails", "_write:1:EIO", b"8 1\n", None, 1, WRITE_ERROR, b""),
            ("_write takes nothing", "_write:1:none", b"8 1\n", None, 1, WRITE_ERROR, b""),
            # The output fails as it is handed on before a complaint: the write error is
            # reported, alone.
            ("_write fails before a complaint", "_write:2:EIO", b"8 1\nabc\n", None, 1,
             WRITE_ERROR, sjis(CARDS)),
            ("stdin opened for writing only", "", None, None, 1, READ_ERROR, sjis(CARDS)),
            ("no standard output", "", b"8 1\n", 1, 1, WRITE_ERROR, None),
            ("no standard error, a refused answer", "", b"abc\n8 1\n", 2, 1, None,
             sjis(CARDS) + transcript(8, 1)),
        ]
        for name, fail, stdin, closed, status, err, out in rows:
            with self.subTest(name):
                got_status, got_out, got_err = self.run_faro(fail, stdin, closed)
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
                 closed: int | None) -> tuple[int, bytes, bytes]:
        """Runs faro with FARO_FAIL=`fail` on `stdin` from a file, or on a file opened for
        writing only when it is None, and with the standard stream `closed` closed."""
        scratch = scratch_folder("faults", self.addCleanup)
        path = scratch / "in.txt"
        path.write_bytes(stdin or b"8 1\n")
        env = dict(os.environ, FARO_FAIL=fail) if fail else dict(os.environ)
        with open(path, "rb" if stdin is not None else "ab") as given:
            result = subprocess.run(
                COMMAND, stdin=given, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                preexec_fn=(lambda: os.close(closed)) if closed is not None else None,
                timeout=HANG_LIMIT)
        return result.returncode, result.stdout, result.stderr


def check_resume_in_a_window(test: unittest.TestCase, typed: bytes = b"", preexec_fn=None):
    """faro on a console that echoes nothing, in a process group of its own, with a library
    preloaded that stops it at a moment of its wait, once `typed` has been typed at the first
    prompt. Resumed, it asks again at the start of the line, as the console keeps the column
    on a line feed, and the wait goes on: "8 1" answers the question."""
    leader, follower = console_for(test)
    proc = start(test, stdin=follower, stdout=follower, stderr=follower, process_group=0,
                 env=dict(os.environ, LC_ALL="C"), preexec_fn=preexec_fn)
    os.close(follower)
    prompt = sjis(CARDS)
    screen = read_until(leader, prompt, SCREEN_LIMIT)
    os.write(leader, typed)
    wait_for_state(proc.pid, "T")
    os.kill(proc.pid, signal.SIGCONT)
    screen = read_more(leader, screen, prompt, 2)
    os.write(leader, b"8 1\n")
    screen = read_more(leader, screen, prompt, 3)
    os.write(leader, eof_key(leader))
    test.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
    test.assertEqual(screen + drain(leader), sjis(CARDS + "\r" + cycle(8, 1) + CARDS + "\n"))


class StopWindow(unittest.TestCase):
    """Run with tests/stop_before_wait.cc preloaded: faro stops itself at its first wait
    for input, after its last look for a resume and before the wait begins."""

    def test_resume_just_before_the_wait_asks_again(self):
        # Also started with SIGCONT held back by the mask it inherits: the wait still lets
        # it through.
        for blocked in (False, True):
            with self.subTest(blocked=blocked):
                hold = lambda: signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGCONT})
                check_resume_in_a_window(self, preexec_fn=hold if blocked else None)


class ReadWindow(unittest.TestCase):
    """Run with tests/stop_before_read.cc preloaded: at faro's first read of the console,
    after its wait found a line there, the console throws the line away and faro is
    stopped, as Ctrl-Z typed the moment after Enter does."""

    def test_resume_between_the_wait_and_the_read_asks_again(self):
        # No read waits past the resume: the thrown-away "5" answers nothing.
        check_resume_in_a_window(self, b"5\n")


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


SUITES = {"transcripts": [Transcripts], "faults": [Faults],
          "console": [Console, ConsoleScreen, Arrangements], "stops": [StopAndResume],
          "streams": [Streams], "cmd": [CommandPrompt], "zero_write": [ZeroWrite],
          "stop_window": [StopWindow], "read_window": [ReadWindow],
          "failing_calls": [FailingCalls],
          "windows_faults": [WindowsFaults],
          "slow": [Slow]}


def main() -> int:
    args = sys.argv[1:]
    suite = args.pop(0) if args else ""
    if args[:1] == ["--preload"] and len(args) >= 2:
        preload = os.path.abspath(args[1])
        del args[:2]
        os.environ["LD_PRELOAD"] = preload
        # A sanitized faro must then accept a library loaded before its runtime.
        os.environ["ASAN_OPTIONS"] = ":".join(
            filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    if suite not in SUITES or len(args) < 2 or args[0] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    COMMAND.extend(args[1:])
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return run_tests(SUITES[suite])


if __name__ == "__main__":
    sys.exit(main())
