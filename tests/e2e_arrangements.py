"""The arrangements of faro's three standard streams, one table of them, as a person or a
program can make them: part of e2e_test.py's console suite."""

import fcntl
import os
import signal
import struct
import subprocess
import sys
import termios
import unittest
from pathlib import Path

from e2e_support import console_for, start
from test_support import (CARDS, END, HANG_LIMIT, NOT_A_NUMBER, SCREEN_LIMIT, SHUFFLES, WRITE_ERROR,
                          cycle, drain, on_console, read_more, read_until, scratch_folder,
                          terminal_rows, sjis, wait_for_size, wait_for_waiting)


class Arrangements(unittest.TestCase):
    """One table over the arrangements of the three streams that a person or a program can
    make: each on the console, on the same console by its other name /dev/tty, on another
    console, a pipe or a file; the console echoing everything, nothing, or line feeds only,
    handing over lines or single keys; the answers typed after each prompt, typed ahead, or
    both in one run. In every row each console that faro writes to shows no blank line and
    every question it was given, every complaint starts a line, and the last line is closed,
    once; each pipe and file gets exactly its bytes."""

    # Each input: its answers, END standing for the key that ends the input, which also
    # follows the last answer; how many prompts are out before each answer is typed after
    # them; what standard output and standard error then get; and what standard output
    # shows before that last end is typed, when the answers end their lines.
    END = END.encode()
    INPUTS = {
        "lines": ([b"abc\n", b"3 1\n"], [1, 2], CARDS + cycle(3, 1) + CARDS, NOT_A_NUMBER,
                  "   1   3   2\n" + CARDS),
        "blank lines": ([b"\n", b"\n"], [1, 1], CARDS, "", None),
        "answers typed ahead, then a blank line": ([b"3 1\n\n", b"\n"], [1, 2],
                                                   CARDS + cycle(3, 1) + CARDS, "", None),
        "3, end": ([b"3" + END], [1], CARDS + SHUFFLES, "", None),
        "abc, end": ([b"abc" + END], [1], CARDS + CARDS, NOT_A_NUMBER, None),
        "blank, then ab, end": ([b"\nab" + END], [1], CARDS + CARDS, NOT_A_NUMBER, None),
    }
    # name, stdin, stdout, stderr, console mode, when the answers are typed, input, and
    # optionally "no controlling terminal" for faro in a session without one
    ROWS = [
        ("all on the console", "console", "console", "console", "echo", "after", "lines"),
        ("typed ahead", "console", "console", "console", "echo", "ahead", "lines"),
        ("typed ahead, then after", "console", "console", "console", "echo", "both", "lines"),
        ("blank line typed ahead, then after", "console", "console", "console", "echo", "both",
         "blank lines"),
        ("cut answer", "console", "console", "console", "echo", "after", "3, end"),
        ("cut refused answer", "console", "console", "console", "echo", "after", "abc, end"),
        ("echo off", "console", "console", "console", "-echo", "after", "lines"),
        ("echo off, typed ahead", "console", "console", "console", "-echo", "ahead", "lines"),
        ("line feeds echoed", "console", "console", "console", "-echo echonl", "after",
         "lines"),
        ("line feeds echoed, typed ahead", "console", "console", "console", "-echo echonl",
         "ahead", "lines"),
        ("keys as typed", "console", "console", "console", "-icanon", "after", "lines"),
        ("keys as typed, typed ahead", "console", "console", "console", "-icanon", "ahead",
         "lines"),
        ("keys as typed, echoed raw", "console", "console", "console", "-icanon -echoctl",
         "after", "blank, then ab, end"),
        ("keys as typed, echoed raw, lines", "console", "console", "console",
         "-icanon -echoctl", "after", "lines"),
        # Enter's carriage return is not made a line feed: the line feed is Ctrl-J, which
        # is echoed as ^J and leaves the cursor on its line.
        ("keys as typed, line feeds as Ctrl-J", "console", "console", "console",
         "-icanon -icrnl", "after", "lines"),
        # Echoed raw, Ctrl-J is a bare line feed: the cursor is on the next line already.
        ("keys as typed, echoed raw, line feeds as Ctrl-J", "console", "console", "console",
         "-icanon -echoctl -icrnl", "after", "lines"),
        # Lines handed over, Ctrl-J ends a line whatever Enter is made into.
        ("line feeds as Ctrl-J", "console", "console", "console", "echo -icrnl", "after",
         "lines"),
        # Handing over keys as typed, the console echoes no line feed at all.
        ("keys as typed, line feeds echoed only for lines", "console", "console", "console",
         "-echo -icanon echonl", "after", "lines"),
        ("answers typed ahead, then a blank line after", "console", "console", "console",
         "echo", "both", "answers typed ahead, then a blank line"),
        ("stdin /dev/tty", "tty", "console", "console", "echo", "after", "lines"),
        ("stdout /dev/tty", "console", "tty", "console", "echo", "after", "lines"),
        ("stderr /dev/tty", "console", "console", "tty", "echo", "after", "lines"),
        ("stdin a pipe, stderr /dev/tty", "pipe", "console", "tty", "echo", "after", "lines"),
        ("stdout a file", "console", "file", "console", "echo", "after", "lines"),
        ("stdout a file, cut answer", "console", "file", "console", "echo", "after", "3, end"),
        ("stdout a file, cut refused answer", "console", "file", "console", "echo", "after",
         "abc, end"),
        ("stdout a file, typed ahead", "console", "file", "console", "echo", "ahead", "lines"),
        ("stdout a file, echo off", "console", "file", "console", "-echo", "after", "lines"),
        ("stdout a file, keys as typed", "console", "file", "console", "-icanon", "after",
         "lines"),
        ("stdout a pipe", "console", "pipe", "console", "echo", "after", "lines"),
        ("stdout and stderr files", "console", "file", "file", "echo", "after", "lines"),
        ("stdin a pipe", "pipe", "console", "console", "echo", "after", "lines"),
        ("stdin a pipe, cut refused answer", "pipe", "console", "console", "echo", "after",
         "abc, end"),
        ("stdin a file", "file", "console", "console", "echo", "ahead", "lines"),
        ("stdin a pipe, stdout a file", "pipe", "file", "console", "echo", "after", "lines"),
        ("stderr a pipe", "console", "console", "pipe", "echo", "after", "lines"),
        ("stderr another console", "console", "console", "other", "echo", "after", "lines"),
        ("stdin another console", "other", "console", "console", "echo", "after", "lines"),
        # Typed at faro's own console, shown on one that no session controls.
        ("stdout and stderr another console", "console", "other", "other", "echo", "after",
         "lines"),
        # Two consoles of one file system (one st_dev, two st_rdev), and neither faro's
        # controlling terminal (each tells no session): still two consoles, the echo on the
        # first moves nothing on the second.
        ("stdout and stderr another console, neither controlling", "console", "other",
         "other", "echo", "after", "lines", "no controlling terminal"),
        ("stdout and stderr another console, neither controlling, blank lines", "console",
         "other", "other", "echo", "after", "blank lines", "no controlling terminal"),
    ]

    def test_arrangements(self):
        for name, *row in self.ROWS:
            with self.subTest(name):
                ArrangedRun(self, *row).check()

    def test_stdin_the_master_side_of_another_sessions_terminal(self):
        # The master side of another session's terminal tells that session, as faro's own
        # terminal tells faro's: two sessions, two consoles. What comes in there is not
        # typed at faro's console, so the complaint starts a line of its own.
        leader, follower = console_for(self, "echo")
        other_leader, other_follower = console_for(self, "echo")
        self.session_of(other_leader, other_follower)

        def take_console():
            fcntl.ioctl(follower, termios.TIOCSCTTY, 0)
        proc = start(self, stdin=other_leader, stdout=follower, stderr=follower,
                     start_new_session=True, preexec_fn=take_console, pass_fds=(follower,),
                     env=dict(os.environ, LC_ALL="C.UTF-8"))
        os.close(follower)
        screen = read_until(leader, on_console(CARDS, "utf-8"), SCREEN_LIMIT)
        os.write(other_follower, b"abc\n")
        screen = read_more(leader, screen, on_console(CARDS, "utf-8"), 2)
        self.assertEqual(screen, on_console(CARDS + "\n" + NOT_A_NUMBER + CARDS, "utf-8"))

    def test_dev_tty_of_another_terminal_than_the_controlling_one(self):
        # All three streams a /dev/tty descriptor of the console, opened while the console
        # controlled faro's session, which the other console controls now: /dev/tty names
        # the other one, but faro reads the console it was given, where "3 1" is typed.
        leader, follower = console_for(self, "echo")
        other_leader, other_follower = console_for(self, "echo")

        def given_then_other():
            fcntl.ioctl(follower, termios.TIOCSCTTY, 0)
            tty = os.open("/dev/tty", os.O_RDWR)
            # Giving the console up sends its foreground, faro's group, SIGHUP.
            signal.signal(signal.SIGHUP, signal.SIG_IGN)
            fcntl.ioctl(tty, termios.TIOCNOTTY)
            signal.signal(signal.SIGHUP, signal.SIG_DFL)
            fcntl.ioctl(other_follower, termios.TIOCSCTTY, 0)
            for n in range(3):
                os.dup2(tty, n)
            os.close(tty)
        proc = start(self, start_new_session=True, preexec_fn=given_then_other,
                     pass_fds=(follower, other_follower), env=dict(os.environ, LC_ALL="C.UTF-8"))
        screen = read_until(leader, on_console(CARDS, "utf-8"), SCREEN_LIMIT)
        # faro's streams are /dev/tty, and its controlling terminal is the other console.
        self.assertEqual([os.readlink(f"/proc/{proc.pid}/fd/{n}") for n in range(3)],
                         ["/dev/tty"] * 3)
        tty_nr = int(Path(f"/proc/{proc.pid}/stat").read_text().rsplit(")", 1)[1].split()[4])
        self.assertEqual(tty_nr, os.fstat(other_follower).st_rdev)
        os.write(leader, b"3 1\r")
        screen = read_more(leader, screen, on_console(CARDS, "utf-8"), 2)
        os.write(leader, b"\x04")
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 0)
        os.close(follower)
        os.close(other_follower)
        screen += drain(leader)
        self.assertEqual(screen.decode("utf-8", "replace"), (
            on_console(CARDS, "utf-8") + b"3 1\n\r" +
            on_console(cycle(3, 1)[len(CARDS):] + CARDS + "\n", "utf-8")).decode("utf-8"))
        self.assertEqual(drain(other_leader), b"")

    def test_unwritable_console_output(self):
        # Standard output the console opened for reading only, standard error the console:
        # the first prompt fails, and the write complaint is all the console shows, at the
        # start of its first line, with nothing handed on after the failure.
        leader, follower = console_for(self, "echo")
        read_only = os.open(os.ttyname(follower), os.O_RDONLY | os.O_NOCTTY)
        proc = start(self, stdin=follower, stdout=read_only, stderr=follower)
        os.close(read_only)
        os.close(follower)
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 1)
        self.assertEqual(drain(leader), on_console(WRITE_ERROR, "utf-8"))

    def session_of(self, leader: int, follower: int):
        """Makes the console `leader`, `follower` the controlling terminal of a session of
        its own, led by a process that waits until the test ends."""
        holder = subprocess.Popen(
            [sys.executable, "-c", "import sys; sys.stdin.read()"], stdin=subprocess.PIPE,
            start_new_session=True, pass_fds=(follower,),
            preexec_fn=lambda: fcntl.ioctl(follower, termios.TIOCSCTTY, 0))

        def end():
            holder.stdin.close()
            holder.wait(timeout=HANG_LIMIT)
        self.addCleanup(end)
        # The master side tells the session of its terminal (TIOCGSID, which Python's
        # termios lacks).
        session = struct.unpack("i", fcntl.ioctl(leader, 0x5429, b"\0" * 4))[0]
        self.assertEqual(session, holder.pid)


class ArrangedRun:
    """One row of Arrangements, step by step: the three streams made as the row says, the
    answers typed ahead, faro started on the streams, the rest of the answers typed as
    their prompts come out, and then what each stream got, checked."""

    def __init__(self, test: Arrangements, stdin: str, stdout: str, stderr: str, mode: str,
                 typed: str, given: str, session: str = "controlling terminal"):
        self.test = test
        self.controlled = session == "controlling terminal"
        self.mode = mode
        self.kinds = {"stdin": stdin, "stdout": stdout, "stderr": stderr}
        answers, self.prompts, self.out_text, self.err_text, self.shown_before_end = (
            Arrangements.INPUTS[given])
        self.consoles = {"console": console_for(test, mode), "other": console_for(test, "echo")}
        # The key that ends the input: the console's end-of-file key, or a Ctrl-Z byte when
        # the console hands over keys as typed and so knows no end of file. A pipe ends
        # when it is closed.
        self.end = b"\x1a" if "-icanon" in mode.split() else Arrangements.END
        self.steps = [keys.replace(Arrangements.END, self.end) for keys in answers]
        self.blank_typed = any(keys.startswith(b"\n") or b"\n\n" in keys for keys in answers)
        # The descriptors faro gets, the test's ends of the pipes, and the files, by stream.
        self.fds: dict[str, int] = {}
        self.ends: dict[str, int] = {}
        self.files: dict[str, Path] = {}
        # The console that the input is typed at, when it is one.
        self.typed_at = self.consoles["console" if stdin == "tty" else stdin] if stdin in (
            "console", "tty", "other") else None
        self.type_keys = None
        self.ahead = 0
        self.typed = typed
        self.screens = {kind: b"" for kind in self.consoles}
        self.piped = b""

    def check(self):
        self.open_streams()
        self.make_typist()
        self.type_ahead()
        proc = self.start_faro()
        self.type_after_prompts()
        status = proc.wait(timeout=HANG_LIMIT)
        for kind, (leader, follower) in self.consoles.items():
            os.close(follower)
            self.screens[kind] += drain(leader)
        self.test.assertEqual(status, 0)
        self.check_pipes_and_files()
        self.check_screens()

    def open_streams(self):
        """Makes each stream what the row says: a console's follower side, a pipe, or a
        file in a scratch folder, standard input's holding the answers."""
        scratch = scratch_folder("arrange", self.test.addCleanup)
        for stream, kind in self.kinds.items():
            if kind in ("console", "other"):
                self.fds[stream] = self.consoles[kind][1]
            elif kind == "tty":
                self.fds[stream] = self.consoles["console"][1]  # replaced by /dev/tty in faro
            elif kind == "pipe":
                read_end, write_end = os.pipe()
                self.fds[stream] = read_end if stream == "stdin" else write_end
                self.ends[stream] = write_end if stream == "stdin" else read_end
            else:
                path = scratch / stream
                if stream == "stdin":
                    path.write_bytes(b"".join(self.steps).split(self.end)[0])
                self.fds[stream] = os.open(path, os.O_RDONLY if stream == "stdin"
                                           else os.O_WRONLY | os.O_CREAT)
                self.files[stream] = path

    def make_typist(self):
        """Sets what types the answers, into a pipe or at a console, and how many of them
        are typed before faro starts; a file's answers are all in it already."""
        if self.kinds["stdin"] == "pipe":
            self.type_keys = self.piped_keys(self.ends["stdin"], self.end)
        elif self.typed_at is not None:
            leader = self.typed_at[0]
            # A console's Enter key sends a carriage return, which the console makes a line
            # feed.
            raw = "-icrnl" in self.mode.split()

            def type_keys(keys: bytes):
                os.write(leader, keys if raw else keys.replace(b"\n", b"\r"))
            self.type_keys = type_keys
        if self.type_keys is not None:
            self.ahead = {"after": 0, "ahead": len(self.steps), "both": 1}[self.typed]

    @staticmethod
    def piped_keys(pipe: int, end: bytes):
        """What types into `pipe`: the end key closes it, and keys after that are dropped."""
        left = [pipe]

        def type_keys(keys: bytes):
            if not left:
                return
            before, found, _ = keys.partition(end)
            if before:
                os.write(left[0], before)
            if found:
                os.close(left.pop())
        return type_keys

    def type_ahead(self):
        """Types the answers that come before faro starts, and waits until the console
        has taken them and echoed them."""
        for keys in self.steps[:self.ahead]:
            self.type_keys(keys)
        if self.ahead and self.typed_at is not None:
            # The console takes the keys, and echoes them, before faro can write anything.
            # That echo is the typist's own, blank lines and all, and is left out of the
            # screen.
            keys = b"".join(self.steps[:self.ahead])
            wait_for_waiting(self.typed_at[1], len(keys))
            echo = keys if self.kinds["stdin"] == "other" else {
                "echo": keys, "-echo": b"", "-echo echonl": b"\n" * keys.count(b"\n"),
                "-icanon": keys, "-icanon -echoctl": keys,
                "-icanon -icrnl": keys.replace(b"\n", b"^J")}[self.mode]
            if echo:
                read_until(self.typed_at[0], echo, SCREEN_LIMIT)
        if self.ahead == len(self.steps) and self.type_keys:
            self.type_keys(self.end)

    def start_faro(self) -> subprocess.Popen:
        """Starts faro on the streams, in a session of its own whose controlling terminal
        is the console, so that /dev/tty names it, unless the row gives it none."""
        follower = self.consoles["console"][1]
        on_tty = [n for n, stream in enumerate(self.kinds) if self.kinds[stream] == "tty"]

        def take_console():
            if not self.controlled:
                return
            fcntl.ioctl(follower, termios.TIOCSCTTY, 0)
            for n in on_tty:
                tty = os.open("/dev/tty", os.O_RDWR)
                os.dup2(tty, n)
                os.close(tty)

        proc = start(self.test, stdin=self.fds["stdin"], stdout=self.fds["stdout"],
                     stderr=self.fds["stderr"], start_new_session=True,
                     preexec_fn=take_console, pass_fds=(follower,))
        for fd in set(self.fds.values()) - {self.consoles["console"][1],
                                             self.consoles["other"][1]}:
            os.close(fd)
        if not self.controlled:
            # No controlling terminal, and two consoles that only their devices tell apart.
            stat = Path(f"/proc/{proc.pid}/stat").read_text().rsplit(")", 1)[1].split()
            self.test.assertEqual(int(stat[4]), 0)
            one, two = (os.fstat(self.consoles[kind][1]) for kind in ("console", "other"))
            self.test.assertEqual(one.st_dev, two.st_dev)
            self.test.assertNotEqual(one.st_rdev, two.st_rdev)
        return proc

    def output_shown(self) -> bool:
        """Whether standard output is on a console."""
        return self.kinds["stdout"] in self.consoles or self.kinds["stdout"] == "tty"

    def wait_for_output(self, text: str, times: int = 1):
        """Waits until standard output, wherever it goes, holds `text`, `times` times on a
        console, and as all it holds in a pipe or a file."""
        stdout = self.kinds["stdout"]
        if self.output_shown():
            shown_at = "other" if stdout == "other" else "console"
            self.screens[shown_at] = read_more(self.consoles[shown_at][0],
                                               self.screens[shown_at],
                                               on_console(text, "utf-8"), times)
        elif stdout == "pipe":
            self.piped = read_more(self.ends["stdout"], self.piped, sjis(text))
        else:
            wait_for_size(self.files["stdout"], len(sjis(text)))

    def type_after_prompts(self):
        """Types each answer not typed ahead once its own prompt is out, then the end."""
        if self.ahead == len(self.steps) or not self.type_keys:
            return
        for keys, shown in zip(self.steps[self.ahead:], self.prompts[self.ahead:]):
            if self.output_shown():
                self.wait_for_output(CARDS, shown)
            else:
                self.wait_for_output(CARDS * shown)
            self.type_keys(keys)
        if self.shown_before_end is not None:
            self.wait_for_output(self.shown_before_end if self.output_shown()
                                 else self.out_text)
        self.type_keys(self.end)

    def check_pipes_and_files(self):
        """Each output file and pipe got exactly its stream's bytes."""
        for stream, path in self.files.items():
            if stream != "stdin":
                self.test.assertEqual(
                    path.read_bytes(),
                    sjis(self.out_text if stream == "stdout" else self.err_text), stream)
        if self.kinds["stdout"] == "pipe":
            self.test.assertEqual(self.piped + drain(self.ends["stdout"]), sjis(self.out_text))
        if self.kinds["stderr"] == "pipe":
            self.test.assertEqual(drain(self.ends["stderr"]), sjis(self.err_text))

    def check_screens(self):
        """Each console's screen, with the complaints of the streams shown on it."""
        for kind, screen in self.screens.items():
            on_it = [stream for stream in ("stdout", "stderr")
                     if self.kinds[stream] == kind or
                     kind == "console" and self.kinds[stream] == "tty"]
            self.check_screen(kind, screen, self.err_text if "stderr" in on_it else "",
                              bool(on_it))
            if "stdout" in on_it and not self.blank_typed:
                # Every question is still on the screen: nothing was written over one. (A
                # blank line typed leaves the question awaited where it stands.)
                rows, _ = terminal_rows(screen.replace(b"\x1a", b""))
                self.test.assertEqual(sum(row.count(CARDS) for row in rows),
                                      self.out_text.count(CARDS), screen)

    def check_screen(self, kind: str, screen: bytes, complaints: str, written: bool):
        """A console's screen, from its first byte to its last: no blank line, every
        complaint at the start of a line, and the last line closed, with the cursor at its
        start when faro writes to this console (`written`): it is then faro's to leave so."""
        if not screen:
            self.test.assertFalse(written, f"faro wrote nothing that {kind} shows")
            return
        rows, column = terminal_rows(screen.replace(b"\x1a", b""))
        self.test.assertEqual(rows[-1], "", f"{kind} left its last line open: {screen!r}")
        if written:
            self.test.assertEqual(column, 0, f"{kind} left the cursor in mid-line: {screen!r}")
        # A console that faro does not write to shows only what was typed there.
        if written:
            self.test.assertNotIn("", [row.strip() for row in rows[:-1]],
                                  f"{kind} shows a blank line: {screen!r}")
        complaint = NOT_A_NUMBER.strip()
        self.test.assertEqual(sum(row.count(complaint) for row in rows), complaints.count(complaint),
                         screen)
        for row in rows:
            if complaint in row:
                self.test.assertTrue(row.startswith(complaint),
                                f"{kind} shows a complaint in mid-line: {screen!r}")
