"""The console suite of e2e_test.py, with e2e_arrangements.py: faro under a pseudo-terminal,
as a person at a console sees it."""

import os
import subprocess
import unittest

from e2e_support import COMMAND, LOCALES, console_for, locale_folder, open_console, start
from test_support import (BEFORE, CARDS, EIGHT_ONCE, END, HANG_LIMIT, NOT_A_NUMBER, SCREEN_LIMIT,
                          SHUFFLES, cycle, drain, eof_key, heading, on_console, read_until,
                          stop_and_resume, terminal_rows)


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
    # the first step), the step's keys are typed. END ends a pipe's input.
    INPUTS = [
        ("blank line", [("", "\n" + END)]),
        ("spaces", [("", "   \n" + END)]),
        ("abc", [("", "abc\n"), (NOT_A_NUMBER + CARDS, END)]),
        ("abc then end", [("", "abc" + END), (NOT_A_NUMBER, END)]),
        ("8 1", [("", "8 1\n"), (EIGHT_ONCE + CARDS, END)]),
        ("3 1 and a blank line", [("", "3 1\n"), ("   1   3   2\n" + CARDS, "\n" + END)]),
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
        keys = [typed.encode("ascii").replace(END.encode(), end) for _, typed in steps]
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
