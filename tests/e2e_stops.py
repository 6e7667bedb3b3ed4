"""The stops suite of e2e_test.py: stops and resumes under a pseudo-terminal, as a shell's
job control makes them."""

import fcntl
import os
import signal
import subprocess
import sys
import termios
import unittest
from pathlib import Path

from e2e_support import IDLE, assert_asleep, console_for, open_console, start
from test_support import (CARDS, END, HANG_LIMIT, SCREEN_LIMIT, SHUFFLES, WRITE_ERROR, cycle, drain,
                          eof_key, on_console, read_more, read_until, scratch_folder, sjis,
                          stop_and_resume, transcript, wait_for_delivery, wait_for_read,
                          wait_for_size, wait_for_sleep, wait_for_state)

# TIOCSIG, the ioctl of a pseudo-terminal's master side that sends a signal to the
# foreground of its terminal, as Linux numbers it: Python's termios lacks it.
TIOCSIG = 0x40045436


class StopAndResume(unittest.TestCase):
    """One table of stops and resumes, as a shell's job control makes them, on a console
    that echoes as its mode says: faro in a process group of its own, whose parent is in
    another group of the same session, as a shell's job is. Each row types keys after the
    first prompt, then stops faro with SIGTSTP and resumes it with SIGCONT ("stop"), or
    sends SIGCONT alone ("cont"), types more keys once the question is out again, ends the
    input, and compares the whole screen; the answer that counts is the one the screen
    shows. No shell runs here, so nothing stands between the stop and the resume."""

    # Enter is typed as "\r", END as the console's end-of-file key; "|" in the keys before
    # waits for the shuffle question before the rest is typed. Once the screen shows
    # every prompt the row expects, the input is ended: by the end-of-file key, or by a
    # Ctrl-Z byte where keys are handed over as typed.
    # name, mode, keys before, signals ("ctrl-z, ignored" and "ctrl-z, blocked" with faro
    # started with SIGTSTP so, "stop, twice" one stop after another), how many card
    # questions (or, as a pair, which question how many times) are out before the keys
    # after are typed, keys after, what the console shows (faro's text with "\n" as CR LF,
    # echoes in [ ]), where standard output goes.
    # The console passes output through unchanged, as under stty -opost, so an echoed line
    # feed and the shell's fresh line after a resume keep the cursor's column: what is
    # written there starts with a carriage return.
    ROWS = [
        # A blank line typed: the question awaited is still the one asked.
        ("blank line, then a stop", "echo", "\r", "stop", 2, "8 1\r",
         CARDS + "[\n]\r" + CARDS + "[8 1\n]\r" + cycle(8, 1)[len(CARDS):] + CARDS + "\n",
         "console"),
        # The refused "x" waits for the rest of its line, which the stop throws away with
        # it: no complaint, and "3 1" answers the question asked again.
        ("a refused answer thrown away by a stop, keys as typed", "-icanon", "x", "stop", 2,
         "3 1\r", CARDS + "[x]\r" + CARDS + "[3 1\n]\r" + cycle(3, 1)[len(CARDS):] + CARDS +
         "[^Z]\n", "console"),
        # faro as a terminal's first program: Ctrl-Z typed there stops nothing, but the
        # console throws the line away and echoes ^Z after it; the question comes again on
        # a line of its own. Where the console would keep the line (noflsh), faro throws it
        # away itself: the answer is what is typed after the question asked again.
        ("Ctrl-Z at a terminal's first program", "echo", "12", "ctrl-z", 2, "3 1\r",
         CARDS + "[12^Z]\n" + CARDS + "[3 1\n]\r" + cycle(3, 1)[len(CARDS):] + CARDS + "\n",
         "console"),
        ("Ctrl-Z at a terminal's first program, keys as typed", "-icanon isig", "12",
         "ctrl-z", 2, "3 1\r", CARDS + "[12^Z]\n" + CARDS + "[3 1\n]\r" +
         cycle(3, 1)[len(CARDS):] + CARDS + "[^Z]\n", "console"),
        ("Ctrl-Z at a terminal's first program that keeps the line", "echo noflsh", "12",
         "ctrl-z", 2, "3 1\r", CARDS + "[12^Z]\n" + CARDS + "[3 1\n]\r" +
         cycle(3, 1)[len(CARDS):] + CARDS + "\n", "console"),
        # Started with SIGTSTP ignored, or held back by the mask, faro is not stopped, but
        # Ctrl-Z throws the line away all the same, and the question comes again.
        ("Ctrl-Z at a first program started with SIGTSTP ignored", "echo", "12",
         "ctrl-z, ignored", 2, "3 1\r", CARDS + "[12^Z]\n" + CARDS + "[3 1\n]\r" +
         cycle(3, 1)[len(CARDS):] + CARDS + "\n", "console"),
        ("Ctrl-Z at a first program started with SIGTSTP ignored, keys as typed",
         "-icanon isig", "12", "ctrl-z, ignored", 2, "3 1\r", CARDS + "[12^Z]\n" + CARDS +
         "[3 1\n]\r" + cycle(3, 1)[len(CARDS):] + CARDS + "[^Z]\n", "console"),
        ("Ctrl-Z at a first program started with SIGTSTP blocked", "echo", "12",
         "ctrl-z, blocked", 2, "3 1\r", CARDS + "[12^Z]\n" + CARDS + "[3 1\n]\r" +
         cycle(3, 1)[len(CARDS):] + CARDS + "\n", "console"),
        ("Ctrl-Z at a first program started with SIGTSTP blocked, keys as typed",
         "-icanon isig", "12", "ctrl-z, blocked", 2, "3 1\r", CARDS + "[12^Z]\n" + CARDS +
         "[3 1\n]\r" + cycle(3, 1)[len(CARDS):] + CARDS + "[^Z]\n", "console"),
        # SIGTSTP sent through the console's master side (TIOCSIG), as a terminal
        # emulator's suspend does: the console marks it as its own but throws nothing
        # away, and nothing echoes; faro throws the line away itself.
        ("SIGTSTP through the master at a terminal's first program", "echo", "12", "master",
         2, "3 1\r", CARDS + "[12]\n" + CARDS + "[3 1\n]\r" + cycle(3, 1)[len(CARDS):] +
         CARDS + "\n", "console"),
        ("SIGTSTP through the master at the shuffle question", "echo", "5\r|1", "master",
         (SHUFFLES, 2), "2\r", CARDS + "[5\n]\r" + SHUFFLES + "[1]\n" + SHUFFLES +
         "[2\n]\r" + cycle(5, 2)[len(CARDS + SHUFFLES):] + CARDS + "\n", "console"),
        # A stop once the first answer is read and the shuffle question is out: only that
        # question is asked again, not the card question before it on the screen.
        ("stop at the shuffle question", "echo", "5\r|", "stop", (SHUFFLES, 2), "2\r",
         CARDS + "[5\n]\r" + SHUFFLES + "\r" + SHUFFLES + "[2\n]\r" +
         cycle(5, 2)[len(CARDS + SHUFFLES):] + CARDS + "\n", "console"),
        ("stop at the shuffle question, line feeds echoed only", "-echo echonl", "5\r|", "stop",
         (SHUFFLES, 2), "2\r", CARDS + "[\n]\r" + SHUFFLES + "\r" + SHUFFLES + "[\n]\r" +
         cycle(5, 2)[len(CARDS + SHUFFLES):] + CARDS + "\n", "console"),
        # Two stops at one question: it is asked again after each.
        ("two stops at the prompt", "echo", "", "stop, twice", 3, "8 1\r",
         CARDS + "\r" + CARDS + "\r" + CARDS + "[8 1\n]\r" + cycle(8, 1)[len(CARDS):] + CARDS +
         "\n", "console"),
        ("stop at the prompt", "echo", "", "stop", 2, "8 1\r",
         CARDS + "\r" + CARDS + "[8 1\n]\r" + cycle(8, 1)[len(CARDS):] + CARDS + "\n",
         "console"),
        ("half an answer typed, keys as typed", "-icanon", "12", "stop", 2, "3 1\r",
         CARDS + "[12]\r" + CARDS + "[3 1\n]\r" + cycle(3, 1)[len(CARDS):] + CARDS +
         "[^Z]\n", "console"),
        # A count refused as too large, the rest of its line awaited: the stop throws the
        # line away, and the question asked again is the only one before "3 1".
        ("a count too large thrown away by a stop, keys as typed", "-icanon", "2000 ", "stop",
         2, "3 1\r", CARDS + "[2000 ]\r" + CARDS + "[3 1\n]\r" + cycle(3, 1)[len(CARDS):] +
         CARDS + "[^Z]\n", "console"),
        # Stopped and resumed with "12" still in the console's line, as a stop signal that
        # a program sends leaves it, and Ctrl-Z where the console keeps the line (noflsh):
        # faro throws it away itself.
        ("half an answer typed, a stop that the console did not flush", "echo", "12", "stop",
         2, "3 1\r", CARDS + "[12]\r" + CARDS + "[3 1\n]\r" + cycle(3, 1)[len(CARDS):] +
         CARDS + "\n", "console"),
        ("cont alone", "echo", "", "cont", 1, "8 1\r",
         CARDS + "[8 1\n]\r" + cycle(8, 1)[len(CARDS):] + CARDS + "\n", "console"),
        # faro in a session of its own, a process group that no shell controls (orphaned):
        # a stop signal stops nothing there, and nothing is asked again.
        ("stop signal to an orphaned group", "echo", "", "orphan", 1, "8 1\r",
         CARDS + "[8 1\n]\r" + cycle(8, 1)[len(CARDS):] + CARDS + "\n", "console"),
        ("cont alone, half an answer typed, keys as typed", "-icanon", "12", "cont", 1,
         "3 1\r", CARDS + "[123 1\n]\r" + cycle(123, 1)[len(CARDS):] + CARDS + "[^Z]\n",
         "console"),
        # The console is not read until after the signals, so faro is stopped while it
        # writes the listings; the prompt after them is written once, on the fresh line.
        ("stop while listings are written", "echo", "1000 40\r", "stop", 2, "",
         CARDS + "[1000 40\n]\r" + cycle(1000, 40)[len(CARDS):] + CARDS + "\n", "console"),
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
        wait_for_sleep(proc.pid)
        assert_asleep(self, proc.pid, IDLE, "after the resume")
        os.write(leader, b"8 1\r" + eof_key(follower))
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
        os.close(follower)
        self.assertEqual(out_path.read_bytes(), transcript(8, 1))
        # The echoed line feed kept the cursor's column: a carriage return brings it back.
        self.assertEqual(drain(leader), b"8 1\n\r")

    def test_console_gone_while_stopped_ends_the_run_with_the_write_complaint(self):
        # The console hangs up while faro is stopped, with SIGHUP ignored: resumed, faro
        # cannot ask again, reports so and ends, rather than wait for an answer, whether
        # its input is typed there or comes through a pipe that stays silent.
        for stdin in ("console", "pipe"):
            with self.subTest(stdin=stdin):
                leader, follower = open_console("echo")
                read_end, write_end = os.pipe()
                proc = start(self, stdin=follower if stdin == "console" else read_end,
                             stdout=follower, stderr=subprocess.PIPE, process_group=0,
                             env=dict(os.environ, LC_ALL="C"),
                             preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
                os.close(follower)
                os.close(read_end)
                self.addCleanup(os.close, write_end)
                read_until(leader, sjis(CARDS), SCREEN_LIMIT)
                os.kill(proc.pid, signal.SIGTSTP)
                wait_for_state(proc.pid, "T")
                os.close(leader)
                os.kill(proc.pid, signal.SIGCONT)
                self.assertEqual(proc.wait(timeout=HANG_LIMIT), 1)
                self.assertEqual(proc.stderr.read(), sjis(WRITE_ERROR))

    def test_stdin_the_only_console_a_stop_throws_the_answer_begun_away(self):
        # Standard input the console, handing over keys as typed, standard output a file and
        # standard error elsewhere: "12" is read, a stop and a resume throw it away with the
        # line, and the answer is the "3 1" typed after them, as the shell's fresh line
        # shows it.
        leader, follower = console_for(self, "-icanon")
        out_path = self.out_file()
        out = os.open(out_path, os.O_WRONLY | os.O_CREAT)
        proc = start(self, stdin=follower, stdout=out, stderr=subprocess.DEVNULL,
                     process_group=0)
        os.close(out)
        wait_for_size(out_path, len(sjis(CARDS)))
        os.write(leader, b"12")
        read_until(leader, b"12", SCREEN_LIMIT)
        wait_for_read(follower)
        stop_and_resume(proc.pid)
        wait_for_delivery(proc.pid, signal.SIGCONT)
        wait_for_sleep(proc.pid)
        os.write(leader, b"3 1\r\x1a")
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
        os.close(follower)
        self.assertEqual(out_path.read_bytes(), transcript(3, 1))

    def test_stdout_another_console_asks_again_on_a_line_of_its_own(self):
        # Typed at the shell's console, shown on another: the shell's fresh line after the
        # resume is on the first, so the question asked again on the second starts a line
        # of its own there.
        leader, follower = console_for(self, "echo")
        other_leader, other_follower = console_for(self, "echo")
        proc = start(self, stdin=follower, stdout=other_follower, stderr=follower,
                     process_group=0, env=dict(os.environ, LC_ALL="C.UTF-8"))
        os.close(other_follower)
        screen = read_until(other_leader, on_console(CARDS, "utf-8"), SCREEN_LIMIT)
        stop_and_resume(proc.pid)
        screen = read_more(other_leader, screen, on_console(CARDS, "utf-8"), 2)
        os.write(leader, b"3 1\r")
        screen = read_more(other_leader, screen, on_console(CARDS, "utf-8"), 3)
        os.write(leader, eof_key(follower))
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
        os.close(follower)
        screen += drain(other_leader)
        self.assertEqual(screen, on_console(CARDS + "\n" + cycle(3, 1) + CARDS + "\n", "utf-8"))

    def test_stdin_a_pipe_a_stop_asks_again(self):
        # Standard input a pipe, as `cat | faro` reads what is typed at the console, and
        # standard output the console: resumed, faro asks again where the shell's fresh
        # line would be (no shell runs here, so it follows the question on its row), and
        # what came through the pipe of the answer before the stop is dropped, as the
        # console no longer shows it after the question: the answer is what comes after.
        # name, bytes before the stop, the question it stops at, bytes after, the text.
        rows = [
            ("at the card question", "", CARDS, "3 1\n", CARDS + cycle(3, 1)),
            ("half an answer", "12", CARDS, "3 1\n", CARDS + cycle(3, 1)),
            ("half an answer at the shuffle question", "5\n1", SHUFFLES, "2\n",
             CARDS + SHUFFLES + cycle(5, 2)),
        ]
        for name, before, question, after, text in rows:
            with self.subTest(name):
                leader, follower = console_for(self, "echo")
                read_end, write_end = os.pipe()
                proc = start(self, stdin=read_end, stdout=follower, stderr=follower,
                             process_group=0, env=dict(os.environ, LC_ALL="C.UTF-8"))
                os.close(read_end)
                os.write(write_end, before.encode())
                screen = read_until(leader, on_console(question, "utf-8"), SCREEN_LIMIT)
                # faro has read all of it, and waits again.
                wait_for_read(write_end)
                wait_for_sleep(proc.pid)
                stop_and_resume(proc.pid)
                screen = read_more(leader, screen, on_console(question, "utf-8"), 2)
                os.write(write_end, after.encode())
                os.close(write_end)
                self.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
                os.close(follower)
                screen += drain(leader)
                self.assertEqual(screen.decode("utf-8", "replace"),
                                 on_console(text + CARDS + "\n", "utf-8").decode("utf-8"))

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
        self.assertEqual(screen, on_console(CARDS, "utf-8") + b"8 1\n\r" +
                         on_console(cycle(8, 1)[len(CARDS):] + CARDS, "utf-8"))
        os.write(leader, eof_key(follower))
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
        os.close(follower)

    def check(self, mode: str, before: str, signals: str, again, after: str, shown: str,
              stdout: str):
        leader, follower = console_for(self, mode)
        out_path = self.out_file()
        on_screen = stdout == "console"
        out = follower if on_screen else os.open(out_path, os.O_WRONLY | os.O_CREAT)
        typed_end = eof_key(follower)
        end = b"\x1a" if "-icanon" in mode.split() else typed_end
        signals, _, started = signals.partition(", ")

        def type_keys(text: str):
            os.write(leader, text.encode().replace(END.encode(), typed_end))
        group = {"start_new_session": True} if signals == "orphan" else {"process_group": 0}
        if signals in ("ctrl-z", "master"):
            # A session of its own, whose controlling terminal the console is, started
            # with SIGTSTP as the row says.
            # faro is started so: a failed check here fails the start.
            def first_program():
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
                if started == "ignored":
                    signal.signal(signal.SIGTSTP, signal.SIG_IGN)
                    assert signal.getsignal(signal.SIGTSTP) == signal.SIG_IGN
                elif started == "blocked":
                    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTSTP})
                    assert signal.SIGTSTP in signal.pthread_sigmask(signal.SIG_BLOCK, [])
            group = {"start_new_session": True, "preexec_fn": first_program}
        proc = start(self, stdin=follower, stdout=out, stderr=follower,
                     env=dict(os.environ, LC_ALL="C.UTF-8"), **group)
        prompt = on_console(CARDS, "utf-8")
        screen = b""
        if on_screen:
            screen = read_until(leader, prompt, SCREEN_LIMIT)
        else:
            os.close(out)
            wait_for_size(out_path, len(sjis(CARDS)))
        for at, part in enumerate(before.split("|")):
            if at:
                screen = read_more(leader, screen, on_console(SHUFFLES, "utf-8"))
            type_keys(part)
            # faro has read what was typed before the signals come: the console has taken
            # it once it has echoed it, and faro has read it once nothing waits any more.
            echo = part.replace(END, "").replace("\r", "\n").encode()
            if "-echo" in mode.split():
                echo = b"\n" * echo.count(b"\n") if "echonl" in mode.split() else b""
            screen = read_more(leader, screen, echo) if echo else screen
            wait_for_read(follower)
        if signals == "stop" and started == "twice":
            # The second once the question is out again after the first.
            stop_and_resume(proc.pid)
            screen = read_more(leader, screen, prompt, 2)
            stop_and_resume(proc.pid)
        elif signals == "stop":
            stop_and_resume(proc.pid)
            if not on_screen:
                # Typed keys count from the moment faro has taken the resume in, which the
                # question asked again shows where there is one.
                wait_for_delivery(proc.pid, signal.SIGCONT)
                wait_for_sleep(proc.pid)
        elif signals == "orphan":
            # Taken in, and so done with, before anything more is typed: Ctrl-Z's signal
            # and a background write's, neither sent by the console.
            for stop in (signal.SIGTSTP, signal.SIGTTOU):
                os.kill(proc.pid, stop)
                wait_for_delivery(proc.pid, stop)
        elif signals == "ctrl-z":
            os.write(leader, bytes([termios.tcgetattr(follower)[6][termios.VSUSP][0]]))
            screen = read_more(leader, screen, b"^Z")
            if started != "blocked":
                wait_for_delivery(proc.pid, signal.SIGTSTP)
        elif signals == "master":
            # The ioctl fails unless the signal was sent.
            fcntl.ioctl(leader, TIOCSIG, signal.SIGTSTP)
            wait_for_delivery(proc.pid, signal.SIGTSTP)
        else:
            os.kill(proc.pid, signal.SIGCONT)
            # Taken in, in the wait for input, before anything more is typed.
            wait_for_delivery(proc.pid, signal.SIGCONT)
        if on_screen:
            # The question asked again, if it is, before the answer's echo.
            asked, times = again if isinstance(again, tuple) else (CARDS, again)
            screen = read_more(leader, screen, on_console(asked, "utf-8"), times)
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
        if signals == "stop" and not after:
            # Stopped while the listings are written, faro goes on at the start of the
            # row that the resume left, wherever in the listings that came.
            screen = screen.replace(b"\r\n\r", b"\r\n")
        self.assertEqual(screen.decode("utf-8", "replace"), expected.decode("utf-8", "replace"))
        if not on_screen:
            self.assertEqual(out_path.read_bytes(), sjis(CARDS))
