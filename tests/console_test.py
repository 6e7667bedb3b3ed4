#!/usr/bin/env python3
"""faro as a person sees it on a UTF-8 console, inside a tmux session that is typed into
with send-keys and read with capture-pane.

Usage: console_test.py linux FARO                plain faro, and faro's raw bytes under luit
       console_test.py wine FARO_EXE ECHO_OFF FAULTS UNIT_TESTS
                                                faro.exe on a Wine console of code page 437;
                                                ECHO_OFF is tests/echo_off.cc built for
                                                Windows, FAULTS faro_faults.exe, UNIT_TESTS
                                                the unit tests built for Windows

Before testing it checks that the tools are there and that luit works: x11-utils' old luit
dies at once under a console, and only Debian's luit package gives one that works.
"""

import os
import pty
import re
import shlex
import shutil
import subprocess
import sys
import termios
import time
import unittest

from test_support import (BEFORE, CARDS, NOT_A_NUMBER, READ_ERROR, SCREEN_LIMIT, SHUFFLES, WRITE_ERROR,
                          assert_mode, heading, read_until, run_tests, scratch_folder, sjis, transcript,
                          wait_for_state, wait_until)

PROGRAM = ""
# The Windows helper that runs a command with the console's echo of typed input off.
ECHO_OFF = ""
# faro.exe with its Windows calls made to fail as FARO_FAIL says (tests/windows_faults.cc).
FAULTS = ""
# The unit tests built for Windows, some of which need a console.
UNIT_TESTS = ""
UTF8 = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
# The complaint as its row on the screen shows it.
COMPLAINT = NOT_A_NUMBER.rstrip("\n")
# The before-shuffle heading and the first shuffle's, as their rows show them.
BEFORE_ROW = BEFORE.rstrip("\n")
FIRST_ROW = heading(1).rstrip("\n")

# The screen of "8 1" typed on one line, then "abc".
EIGHT_ONE = [
    CARDS + "8 1",
    SHUFFLES + BEFORE_ROW,
    "   1   2   3   4   5   6   7   8",
    FIRST_ROW,
    "   1   5   2   6   3   7   4   8",
]
ABC = [
    CARDS + "abc",
    COMPLAINT,
]


class Tmux:
    """One tmux server of its own, with one pane that runs `command` from a plain sh with no
    job control. When the command ends, the pane shows "[exit STATUS]" where the cursor
    was, so the screen tells whether the last line was left open."""

    def __init__(self, command: str, env: dict[str, str]):
        self.socket = f"faro-console-{os.getpid()}-{time.monotonic_ns()}"
        self.env = env
        # The pane is kept once its command ends, however soon: the option is set in the
        # same tmux command as the session, before the command can end.
        self.run("start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";",
                 "new-session", "-d", "-s", "t", "-x", "100", "-y", "30", "sh", "-c",
                 command + '; echo "[exit $?]"')

    def run(self, *args: str) -> str:
        return subprocess.run(["tmux", "-u", "-L", self.socket, *args], check=True,
                              capture_output=True, text=True, env=self.env,
                              timeout=SCREEN_LIMIT).stdout

    def kill(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True,
                       timeout=SCREEN_LIMIT)

    def type(self, *keys: str):
        self.run("send-keys", "-t", "t", *keys)

    def screen(self) -> list[str]:
        """Every line written so far, those scrolled away included, without the blank ones
        at the end and tmux's own note of a pane whose program has ended."""
        lines = [line.rstrip() for line in
                 self.run("capture-pane", "-p", "-S", "-", "-t", "t").splitlines()]
        while lines and (not lines[-1] or lines[-1].startswith("Pane is dead")):
            lines.pop()
        return lines

    def tty(self) -> int:
        """The pane's console, opened anew, without becoming anyone's, for reading its mode."""
        tty = self.run("display-message", "-p", "-t", "t", "#{pane_tty}").strip()
        return os.open(tty, os.O_RDONLY | os.O_NOCTTY)

    def tty_echoes(self) -> bool:
        """Whether the pane's console still echoes typed keys itself, as it does until a
        program takes the keys raw."""
        fd = self.tty()
        try:
            return bool(termios.tcgetattr(fd)[3] & termios.ECHO)
        finally:
            os.close(fd)

    def assert_stty(self, stty: str):
        """Fails unless the pane's console, read back, has the mode that `stty` gives it,
        "stty SETTINGS; " or nothing: a console left as it was hands over lines, adds the
        carriage return to a line feed and lets a background job write."""
        fd = self.tty()
        try:
            assert_mode(fd, stty.removeprefix("stty ").rstrip("; ").split() or
                        ["icanon", "onlcr", "-tostop"])
        finally:
            os.close(fd)

    def wait_for(self, lines: list[str]) -> list[str]:
        """Waits until the screen is `lines`, and returns it."""
        return self.wait_until(lambda screen: screen == lines, "\n".join(lines))

    def wait_until(self, shows, wanted: str = "") -> list[str]:
        """Waits until `shows` holds of the screen, and returns it."""
        last: list[str] = []
        def shown() -> bool:
            last[:] = self.screen()
            return shows(last)
        wait_until(shown, lambda: "screen:\n" + "\n".join(last) + "\nwanted:\n" + wanted,
                   every=0.05)
        return last

class ConsoleCase(unittest.TestCase):
    def start(self, command: str, env: dict[str, str] = UTF8) -> Tmux:
        """Starts `command` in tmux, whose server is killed when the test ends, or, with
        FARO_KEEP_TMUX=1 set, kept for a person to attach to, with the command to do so."""
        tmux = Tmux(command, env)
        if os.environ.get("FARO_KEEP_TMUX") == "1":
            self.addCleanup(print, f"\n{self.id()}: tmux -L {tmux.socket} attach", flush=True)
        else:
            self.addCleanup(tmux.kill)
        return tmux

    def start_wine(self, *command: str, redirect: str = "", env: dict[str, str] | None = None
                   ) -> Tmux:
        """Starts `command`, a Windows program and its arguments, under Wine on the console,
        with the shell's `redirect`. The console has no suspend key, so that a typed Ctrl-Z
        reaches Wine's console as its end-of-input key."""
        line = "stty susp undef && wine " + " ".join(shlex.quote(word) for word in command)
        return self.start(line + (" " + redirect if redirect else ""), env or self.env)


class LinuxConsole(ConsoleCase):
    def test_plain_faro_reads_as_japanese(self):
        tmux = self.start(shlex.quote(PROGRAM))
        tmux.wait_for([CARDS])
        tmux.type("8 1", "Enter")
        tmux.wait_for(EIGHT_ONE + [CARDS])
        tmux.type("abc", "Enter")
        screen = tmux.wait_for(EIGHT_ONE + ABC + [CARDS])
        print("\n".join(screen))
        # End of input at the prompt closes its line, and faro ends well.
        tmux.type("C-d")
        tmux.wait_for(screen + ["[exit 0]"])

    def test_stop_and_fg_in_a_shell_with_keys_as_typed(self):
        # A shell with job control: faro is handed keys as typed, "12" is typed, Ctrl-Z
        # stops faro, fg resumes it. The question comes again on the fresh line, without
        # the 12, and the answer typed there is the one used: three cards, as the screen
        # shows.
        tmux = self.start("env PS1='$ ' bash --norc --noprofile -i")
        tmux.wait_for(["$"])
        tmux.type(f"stty -icanon; {shlex.quote(PROGRAM)}", "Enter")
        started = [f"$ stty -icanon; {shlex.quote(PROGRAM)}"]
        tmux.wait_for(started + [CARDS])
        tmux.assert_stty("stty -icanon; ")
        tmux.type("12")
        tmux.wait_for(started + [CARDS + "12"])
        tmux.type("C-z")
        stopped = tmux.wait_until(lambda screen: screen[-1:] == ["$"])
        self.assertEqual(stopped[:2], started + [CARDS + "12^Z"])
        self.assertRegex(stopped[2], r"^\[1\]\+ +Stopped +")
        tmux.type("fg", "Enter")
        resumed = stopped[:-1] + ["$ fg", shlex.quote(PROGRAM), CARDS]
        tmux.wait_for(resumed)
        tmux.type("3 1", "Enter")
        tmux.wait_for(resumed[:-1] + [CARDS + "3 1", SHUFFLES + BEFORE_ROW,
                                      "   1   2   3", FIRST_ROW, "   1   3   2", CARDS])

    def test_started_in_the_background_it_stops_at_its_read_and_asks_again_after_fg(self):
        # Started with &, faro writes its prompt from the background and is stopped when
        # it reads, as job control has it; fg brings it back, and it asks again.
        tmux = self.start("env PS1='$ ' bash --norc --noprofile -i")
        tmux.wait_for(["$"])
        program = shlex.quote(PROGRAM)
        tmux.type(f"{program} &", "Enter")
        tmux.wait_until(lambda screen: any(CARDS in line for line in screen))
        # The shell tells of the stopped job before its next prompt.
        tmux.type("Enter")
        screen = tmux.wait_until(lambda screen: screen[-1:] == ["$"] and any(
            re.match(r"^\[1\]\+ +Stopped", line) for line in screen))
        tmux.type("fg", "Enter")
        tmux.wait_for(screen[:-1] + ["$ fg", program, CARDS])
        tmux.type("3 1", "Enter")
        tmux.wait_for(screen[:-1] + ["$ fg", program, CARDS + "3 1",
                                     SHUFFLES + BEFORE_ROW, "   1   2   3", FIRST_ROW,
                                     "   1   3   2", CARDS])

    def test_stopped_then_bg_it_stops_at_its_read_and_asks_again_after_fg(self):
        # Ctrl-Z, then bg: faro goes on in the background, asks nothing there, and its read
        # stops it again, as job control has it. fg brings it back, and it asks again.
        tmux = self.start("env PS1='$ ' bash --norc --noprofile -i")
        tmux.wait_for(["$"])
        program = shlex.quote(PROGRAM)
        tmux.type(program, "Enter")
        tmux.wait_for([f"$ {program}", CARDS])
        tmux.type("C-z")
        tmux.wait_until(lambda screen: screen[-1:] == ["$"])
        tmux.type("bg; echo pid=$!", "Enter")
        screen = tmux.wait_until(lambda screen: any(line.startswith("pid=") for line in screen))
        pid = int(next(line for line in screen if line.startswith("pid="))[4:])
        wait_for_state(pid, "T")
        tmux.type("fg", "Enter")
        screen = tmux.wait_until(lambda screen: screen[-1:] == [CARDS] and
                                 "$ fg" in screen)
        self.assertEqual(screen.count(CARDS), 1, screen)
        tmux.type("3 1", "Enter")
        tmux.wait_for(screen[:-1] + [CARDS + "3 1", SHUFFLES + BEFORE_ROW,
                                     "   1   2   3", FIRST_ROW, "   1   3   2", CARDS])

    def test_ctrl_z_at_a_terminals_first_program_asks_again(self):
        # faro as a terminal's first program (here run by a plain sh, whose process group
        # no shell controls): Ctrl-Z stops nothing, but the console throws away the "12"
        # being typed and shows ^Z. The question comes again on a line of its own, and the
        # answer typed there is the one used, handed over as lines or as keys alike.
        for stty in ("", "stty -icanon; "):
            with self.subTest(stty=stty):
                tmux = self.start(stty + shlex.quote(PROGRAM))
                tmux.wait_for([CARDS])
                tmux.assert_stty(stty)
                tmux.type("12")
                tmux.wait_for([CARDS + "12"])
                tmux.type("C-z")
                tmux.wait_for([CARDS + "12^Z", CARDS])
                tmux.type("3 1", "Enter")
                tmux.wait_for([CARDS + "12^Z", CARDS + "3 1", SHUFFLES + BEFORE_ROW,
                               "   1   2   3", FIRST_ROW, "   1   3   2", CARDS])

    def test_stop_in_a_shell_asks_again_where_the_question_is_needed(self):
        # Ctrl-Z and fg in a shell with job control: after a blank line, after a refused
        # "x" whose line the stop threw away (keys as typed: no complaint about it), and on
        # a console whose line feeds keep the column (the question starts at the row's
        # start). Each time the question stands once on the last row, and "3 1" answers it.
        for stty, typed in (("", "Enter"), ("stty -icanon; ", "x"), ("stty -onlcr; ", "")):
            with self.subTest(stty=stty, typed=typed):
                tmux = self.start("env PS1='$ ' bash --norc --noprofile -i")
                tmux.wait_for(["$"])
                tmux.type(stty + shlex.quote(PROGRAM), "Enter")
                tmux.wait_until(lambda screen: screen[-1:] == [CARDS])
                tmux.assert_stty(stty)
                # Typed keys, read by faro or thrown away by Ctrl-Z, answer nothing.
                if typed:
                    tmux.type(typed)
                tmux.type("C-z")
                # Where line feeds keep the column, the shell's rows start further right.
                tmux.wait_until(lambda screen: screen[-1:] != [] and screen[-1].strip() == "$")
                tmux.type("fg", "Enter")
                screen = tmux.wait_until(lambda screen: screen[-1:] != [] and
                                         screen[-1].endswith(CARDS) and
                                         any(row.strip() == "$ fg" for row in screen))
                fg = max(at for at, row in enumerate(screen) if row.strip() == "$ fg")
                self.assertEqual([row.strip() for row in screen[fg + 1:-1]],
                                 [shlex.quote(PROGRAM)])
                self.assertEqual(screen[-1], CARDS)
                self.assertNotIn(COMPLAINT, screen)
                tmux.type("3 1", "Enter")
                tmux.wait_until(lambda screen: screen[-2:] == ["   1   3   2", CARDS])

    def test_stopped_inside_its_first_write_shows_the_question_once(self):
        # With tostop, faro's first prompt, written from the background, stops it before
        # anything is shown; fg brings it back, and the question is written once.
        tmux = self.start("env PS1='$ ' bash --norc --noprofile -i")
        tmux.wait_for(["$"])
        program = shlex.quote(PROGRAM)
        tmux.type(f"stty tostop; {program} & echo pid=$!", "Enter")
        screen = tmux.wait_until(lambda screen: any(line.startswith("pid=") for line in screen))
        wait_for_state(int(next(line for line in screen if line.startswith("pid="))[4:]), "T")
        tmux.assert_stty("stty tostop; ")
        tmux.type("Enter")
        screen = tmux.wait_until(lambda screen: screen[-1:] == ["$"] and any(
            re.match(r"^\[1\]\+ +Stopped", line) for line in screen))
        self.assertFalse(any(CARDS in line for line in screen), screen)
        tmux.type("fg", "Enter")
        screen = tmux.wait_for(screen[:-1] + ["$ fg", program, CARDS])
        tmux.type("3 1", "Enter")
        tmux.wait_for(screen[:-1] + [CARDS + "3 1", SHUFFLES + BEFORE_ROW, "   1   2   3",
                                     FIRST_ROW, "   1   3   2", CARDS])

    def test_luit_translates_the_raw_bytes_of_the_c_locale(self):
        # In the C locale faro writes Shift_JIS as it stands, and luit translates it.
        tmux = self.start("LC_ALL=C luit -encoding SJIS " + shlex.quote(PROGRAM))
        tmux.wait_for([CARDS])
        tmux.type("8 1", "Enter")
        tmux.wait_for(EIGHT_ONE + [CARDS])


class WineConsole(ConsoleCase):
    """faro.exe on the console that Wine makes of the console: with LANG=C.UTF-8 its code
    page is 437, so only UTF-16 output reads as Japanese."""

    def setUp(self):
        self.env = dict(UTF8, WINEDEBUG="-all")

    def start_exe(self) -> Tmux:
        """Starts faro.exe and waits until its console takes the keys: Wine's console puts
        the console in raw mode only when faro first reads, and keys typed before that
        are the console's to echo and edit. Without a job-control shell and with no
        suspend key, a typed Ctrl-Z reaches the console as its end-of-input key."""
        tmux = self.start_wine(PROGRAM)
        tmux.wait_for([CARDS])
        self.wait_until_console_takes_keys(tmux)
        return tmux

    @staticmethod
    def wait_until_console_takes_keys(tmux: Tmux):
        wait_until(lambda: not tmux.tty_echoes(), lambda: "Wine's console never took the keys",
                   every=0.05)

    def test_console_reads_as_japanese_and_refuses_a_full_width_digit(self):
        tmux = self.start_exe()
        tmux.type("8 1", "Enter")
        tmux.wait_for(EIGHT_ONE + [CARDS])
        tmux.type("abc", "Enter")
        tmux.wait_for(EIGHT_ONE + ABC + [CARDS])
        tmux.type("８", "Enter")
        tmux.wait_for(EIGHT_ONE + ABC + [CARDS + "８", COMPLAINT,
                                         CARDS])
        # A superscript two has a best-fit 2 in code page 932; faro takes no best fit.
        tmux.type("²", "Enter")
        tmux.wait_for(EIGHT_ONE + ABC + [CARDS + "８", COMPLAINT,
                                         CARDS + "²", COMPLAINT,
                                         CARDS])

    def test_type_ahead_is_taken_in_order_and_ctrl_z_ends_it(self):
        tmux = self.start_exe()
        # Three lines typed at once, before faro has answered the first.
        tmux.type("x", "Enter", "3", "Enter", "1", "Enter")
        screen = [
            CARDS + "x",
            COMPLAINT,
            CARDS + "3",
            SHUFFLES + "1",
            BEFORE_ROW,
            "   1   2   3",
            FIRST_ROW,
            "   1   3   2",
            CARDS,
        ]
        tmux.wait_for(screen)
        # The console echoes ^Z and Enter, which ends the line; faro adds no blank line.
        tmux.type("C-z", "Enter")
        tmux.wait_for(screen[:-1] + [CARDS + "^Z", "[exit 0]"])

    def run_batch(self, line: bytes) -> Tmux:
        """Runs a batch file of `line` and then @echo END by Wine's cmd on the console, in a
        scratch folder with faro.exe beside it, which self.folder names."""
        self.folder = scratch_folder("batch", self.addCleanup)
        shutil.copy(PROGRAM, self.folder / "faro.exe")
        (self.folder / "run.bat").write_bytes(line + b"\r\n@echo END\r\n")
        return self.start(f"cd {shlex.quote(str(self.folder))} && wine cmd /c run.bat", self.env)

    def test_complaint_to_a_file_after_piped_input_stands_alone(self):
        # Standard error a file: the line end that the console's open line needs is the
        # console's, and the file gets the complaint alone.
        tmux = self.run_batch(b"@echo x| faro.exe 2> err.txt")
        tmux.wait_for([CARDS + CARDS, "END", "[exit 0]"])
        self.assertEqual((self.folder / "err.txt").read_bytes(),
                         sjis(NOT_A_NUMBER))

    def test_prompt_line_is_closed_when_stdin_is_a_pipe(self):
        # A pipe echoes nothing: the prompt's line is still open when the input ends, and
        # faro closes it before the batch file goes on.
        tmux = self.run_batch(b"@echo. | faro.exe")
        tmux.wait_for([CARDS, "END", "[exit 0]"])

    def test_complaint_after_piped_input_starts_a_line(self):
        # The pipe echoes nothing, so the cursor is still on the prompt's line when the
        # complaint comes: it goes on a line of its own.
        tmux = self.run_batch(b"@echo abc| faro.exe")
        tmux.wait_for([CARDS, COMPLAINT, CARDS,
                       "END", "[exit 0]"])

    def test_redirected_errors_leave_the_console_its_echo(self):
        # Standard error a file, standard output and input the console: the console shows
        # the prompts and the echo, the file gets the complaint.
        scratch = scratch_folder("console", self.addCleanup)
        err = scratch / "err"
        tmux = self.start_wine(PROGRAM, redirect=f"2> {err}")
        tmux.wait_for([CARDS])
        self.wait_until_console_takes_keys(tmux)
        tmux.type("abc", "Enter")
        tmux.wait_for([CARDS + "abc", CARDS])
        tmux.type("C-z", "Enter")
        tmux.wait_for([CARDS + "abc", CARDS + "^Z", "[exit 0]"])
        self.assertEqual(err.read_bytes(),
                         sjis(NOT_A_NUMBER))

    def test_echo_turned_off_by_the_program_that_starts_it(self):
        # The console shows nothing of what is typed: the prompt's line is still open when
        # the complaint comes, and when the input ends.
        tmux = self.start_wine(ECHO_OFF, PROGRAM)
        tmux.wait_for([CARDS])
        self.wait_until_console_takes_keys(tmux)
        tmux.type("abc", "Enter")
        tmux.wait_for([CARDS, COMPLAINT, CARDS])
        tmux.type("C-z", "Enter")
        tmux.wait_for([CARDS, COMPLAINT, CARDS,
                       "[exit 0]"])

    def test_console_calls_that_fail(self):
        # faro_faults.exe with one console call made to fail, as FARO_FAIL says: what the
        # console shows, and the exit status. The keys are typed once the console takes them.
        write_error = WRITE_ERROR.rstrip("\n")
        read_error = READ_ERROR.rstrip("\n")
        rows = [
            # FARO_FAIL, keys typed after the prompt, the screen, and optionally "keys" for
            # a console whose line input is off as well as its echo
            ("WriteConsoleW:1:EIO", None, [write_error, "[exit 1]"]),
            ("WriteConsoleW:1:none", None, [write_error, "[exit 1]"]),
            ("ReadConsoleW:1:EIO", None, [CARDS, read_error, "[exit 1]"]),
            ("ReadConsoleW:1:none", None, [CARDS, "[exit 0]"]),
            # The fourth call asks the echo, the fifth whether keys come as typed, once
            # the three streams are known for consoles. Without the echo, the answer's line
            # is taken for open, and the complaint starts a fresh one.
            ("GetConsoleMode:4:EIO", ("abc", "Enter", "C-z", "Enter"),
             [CARDS + "abc", "", COMPLAINT, CARDS + "^Z",
              "[exit 0]"]),
            ("GetConsoleMode:5:EIO", ("abc", "Enter", "C-z", "Enter"),
             [CARDS + "abc", COMPLAINT, CARDS + "^Z",
              "[exit 0]"]),
            # On a console whose line input is off, whether keys come as typed is not
            # known: they are taken for lines, and the complaint about "x" comes at once,
            # before the line's end.
            ("GetConsoleMode:5:EIO", ("x",), [CARDS, COMPLAINT], "keys"),
        ]
        for fail, keys, screen, *keys_as_typed in rows:
            with self.subTest(fail, keys=keys):
                # The library records each failure it makes: exactly the one named.
                record = scratch_folder("record", self.addCleanup) / "record"
                launcher = (ECHO_OFF, "--keys") if keys_as_typed else ()
                tmux = self.start_wine(*launcher, FAULTS, env=dict(self.env, FARO_FAIL=fail,
                                                                   FARO_RECORD=str(record)))
                if keys is not None:
                    tmux.wait_for([CARDS])
                    self.wait_until_console_takes_keys(tmux)
                    tmux.type(*keys)
                tmux.wait_for(screen)
                self.assertEqual(record.read_text(), f"fault {fail.partition(':')[0]}\n")

    def test_keys_as_typed_the_complaint_waits_for_the_line_end(self):
        # Line input off: "x" is read alone, and the complaint about it waits until the
        # line has ended. The second read, of the rest of the line, is recorded as it
        # begins; standard error, a file, holds nothing then, and the complaint only once
        # Ctrl-J has ended the line.
        err = scratch_folder("console", self.addCleanup) / "err"
        record = scratch_folder("record", self.addCleanup) / "record"
        tmux = self.start_wine(ECHO_OFF, "--keys", FAULTS, redirect=f"2> {err}",
                               env=dict(self.env, FARO_FAIL="ReadConsoleW:2:pass",
                                        FARO_RECORD=str(record)))
        tmux.wait_for([CARDS])
        self.wait_until_console_takes_keys(tmux)
        tmux.type("x")
        wait_until(lambda: record.exists() and record.read_text() == "fault ReadConsoleW\n",
                   lambda: "the second read never began")
        self.assertEqual(err.read_bytes(), b"")
        tmux.type("C-j")
        wait_until(lambda: err.read_bytes() == sjis(NOT_A_NUMBER),
                   lambda: f"standard error holds {err.read_bytes()!r}")
        tmux.type("C-z")
        tmux.wait_until(lambda rows: bool(rows) and rows[-1].endswith("[exit 0]"), "[exit 0]")

    def test_unit_tests_that_need_a_console(self):
        # The held-back lead byte goes out with its trail byte, "1カ2" on a row of its own;
        # the last write, after the test lets go of the console, must fail. Its verdict is
        # the exit status, as its own report cannot reach a console it has let go of.
        tmux = self.start_wine(UNIT_TESTS, "--gtest_filter=FdSinkOnAConsole.*")
        screen = tmux.wait_until(lambda rows: bool(rows) and rows[-1].startswith("[exit "))
        self.assertIn("1カ2", screen)
        self.assertEqual(screen[-1], "[exit 0]", "\n".join(screen))

    def test_keys_as_typed_by_the_program_that_starts_it(self):
        # Line input off too: each key comes as it is typed, Enter as a lone carriage
        # return, which text input drops, so Ctrl-J ends the answer. Nothing is echoed: the
        # complaint starts a line of its own once the answer has ended, and Ctrl-Z, a byte
        # like any other here, ends the input.
        tmux = self.start_wine(ECHO_OFF, "--keys", PROGRAM)
        tmux.wait_for([CARDS])
        self.wait_until_console_takes_keys(tmux)
        tmux.type("abc", "C-j")
        tmux.wait_for([CARDS, COMPLAINT, CARDS])
        tmux.type("C-z")
        tmux.wait_for([CARDS, COMPLAINT, CARDS,
                       "[exit 0]"])

    def test_redirected_output_is_the_shift_jis_transcript(self):
        scratch = scratch_folder("console", self.addCleanup)
        out = scratch / "out"
        tmux = self.start(f'printf "x\\n3\\n1\\n" | wine {shlex.quote(PROGRAM)} > {out}',
                          self.env)
        # Standard error is still the console, which shows the refusal.
        tmux.wait_for([COMPLAINT, "[exit 0]"])
        self.assertEqual(out.read_bytes(), sjis(CARDS) + transcript(3, 1))


def luit_fault() -> str:
    """Why luit cannot translate for the test, or "" when it works: under a console of its
    own it must run a command and pass on what the command wrote."""
    if shutil.which("luit") is None:
        return "luit is not installed"
    leader, follower = pty.openpty()
    try:
        proc = subprocess.Popen(["luit", "-encoding", "SJIS", "--", "echo", "luit-works"],
                                stdin=follower, stdout=follower, stderr=follower,
                                close_fds=True, env=UTF8)
    finally:
        os.close(follower)
    try:
        read_until(leader, b"luit-works", 10)
        status = proc.wait(timeout=10)
    except AssertionError as fault:
        proc.kill()
        proc.wait()
        return f"{shutil.which('luit')} does not work: {fault}"
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return "luit did not end"
    finally:
        os.close(leader)
    if status != 0:
        return f"{shutil.which('luit')} does not work (exit status {status})"
    return ""


SUITES = {"linux": (LinuxConsole, ["tmux", "luit"]), "wine": (WineConsole, ["tmux", "wine"])}

if __name__ == "__main__":
    # Each suite's count of arguments, the script's name among them.
    arguments = {"linux": 3, "wine": 6}
    if len(sys.argv) < 2 or len(sys.argv) != arguments.get(sys.argv[1]):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    suite, tools = SUITES[sys.argv[1]]
    PROGRAM = os.path.abspath(sys.argv[2])
    ECHO_OFF = os.path.abspath(sys.argv[3]) if len(sys.argv) == 6 else ""
    FAULTS = os.path.abspath(sys.argv[4]) if len(sys.argv) == 6 else ""
    UNIT_TESTS = os.path.abspath(sys.argv[5]) if len(sys.argv) == 6 else ""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    fault = f"{' and '.join(missing)} not installed" if missing else ""
    if not fault and "luit" in tools:
        fault = luit_fault()
    if fault:
        print(f"set-up fault: {fault}. Debian's packages give working ones; install them "
              "with: bash scripts/setup.sh", file=sys.stderr)
        sys.exit(1)
    sys.exit(run_tests([suite]))
