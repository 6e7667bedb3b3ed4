"""What e2e_test.py's suites share: the command that runs faro, faro started and killed
with the test, the test's consoles, the locales that a console is tried in, and the record
that the tests' libraries keep of what they did."""

import collections
import fcntl
import os
import pty
import signal
import struct
import subprocess
import termios
import time
import unittest
from pathlib import Path

from test_support import (CARDS, CONSOLE_COLUMNS, CONSOLE_ROWS, HANG_LIMIT, SCREEN_LIMIT,
                          assert_mode, cpu_seconds, cycle, drain, eof_key, make_locale, read_more, read_until,
                          scratch_folder, sjis, wait_for_state)

# How long a late writer or a stalled reader keeps faro waiting.
STALL = 0.5
# How long faro is left waiting for input while its processor time is measured.
IDLE = 1.0
# A status and a message that stand for a failure must come within this many seconds.
PROMPT_FAILURE_LIMIT = 10

SOURCE = Path(__file__).resolve().parent.parent
FIXTURES = SOURCE / "tests" / "fixtures"
COMMAND: list[str] = []


def record_for(test: unittest.TestCase) -> Path:
    """A new file, removed at the end of `test`, for FARO_RECORD: the preloaded libraries and
    the fault libraries append a line to it for each act they make (tests/act_record.h)."""
    return scratch_folder("record", test.addCleanup) / "record"


def acts(record: Path) -> collections.Counter:
    """How often each act was made, by the lines of `record`; none where it was never made."""
    if not record.exists():
        return collections.Counter()
    return collections.Counter(record.read_text().splitlines())


def emulated() -> bool:
    return len(COMMAND) > 1


def run(stdin: bytes, args=(), **kwargs) -> subprocess.CompletedProcess:
    return subprocess.run(COMMAND + list(args), input=stdin, capture_output=True,
                          timeout=HANG_LIMIT, **kwargs)


def start(test: unittest.TestCase, runner=(), **kwargs) -> subprocess.Popen:
    """Starts faro, by the command `runner` when it is given, followed by faro's; whatever
    way the test ends, a process still running is killed."""
    proc = subprocess.Popen([*runner, *COMMAND], **kwargs)

    def stop():
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        for stream in (proc.stdin, proc.stdout, proc.stderr):
            if stream is not None:
                stream.close()
    test.addCleanup(stop)
    return proc


def console_for(test: unittest.TestCase, mode: str = "-echo") -> tuple[int, int]:
    """A console of open_console() in `mode`, whose leader side `test` closes at its end."""
    leader, follower = open_console(mode)
    test.addCleanup(os.close, leader)
    return leader, follower


def open_console(mode: str = "-echo") -> tuple[int, int]:
    """A pseudo-terminal that passes output through unchanged, so what faro writes can be
    compared byte for byte, in `mode`, settings as stty names them: it hands over typed
    lines, makes the carriage return of Enter a line feed and echoes what is typed, unless
    the mode says otherwise ("-echo", "echonl", "-icanon", "-echoctl", "-icrnl"). Handing
    over keys as typed, Ctrl-Z is a byte like any other, which ends faro's input, unless
    "isig" keeps it the key that stops programs; "noflsh" keeps the line being typed when
    it is pressed. As output passes unchanged, an echoed line feed keeps the cursor's
    column."""
    leader, follower = pty.openpty()
    attrs = termios.tcgetattr(follower)
    attrs[1] &= ~termios.OPOST
    attrs[3] |= termios.ECHO | termios.ICANON | termios.ISIG | termios.ECHOCTL
    attrs[3] &= ~termios.ECHONL
    settings = mode.split()
    if "-echo" in settings:
        attrs[3] &= ~termios.ECHO
    if "echonl" in settings:
        attrs[3] |= termios.ECHONL
    if "-icanon" in settings:
        attrs[3] &= ~(termios.ICANON | termios.ISIG)
        attrs[6][termios.VMIN] = 1
        attrs[6][termios.VTIME] = 0
    if "-echoctl" in settings:
        attrs[3] &= ~termios.ECHOCTL
    attrs[0] |= termios.ICRNL
    if "-icrnl" in settings:
        attrs[0] &= ~termios.ICRNL
    if "isig" in settings:
        attrs[3] |= termios.ISIG
    if "noflsh" in settings:
        attrs[3] |= termios.NOFLSH
    termios.tcsetattr(follower, termios.TCSANOW, attrs)
    assert_mode(follower, console_settings(mode))
    fcntl.ioctl(follower, termios.TIOCSWINSZ,
                struct.pack("HHHH", CONSOLE_ROWS, CONSOLE_COLUMNS, 0, 0))
    return leader, follower


def console_settings(mode: str) -> list[str]:
    """Every setting, as stty names it, that a console of open_console(`mode`) is to have,
    by what open_console() says of its modes; a word it does not know fails."""
    words = mode.split()
    unknown = set(words) - {"echo", "-echo", "echonl", "-icanon", "-echoctl", "-icrnl", "isig",
                            "noflsh"}
    if unknown:
        raise ValueError(f"open_console() knows no mode {' '.join(sorted(unknown))}")
    as_typed = "-icanon" in words
    return (["-opost", "-echo" if "-echo" in words else "echo",
             "echonl" if "echonl" in words else "-echonl",
             "-icanon" if as_typed else "icanon",
             "isig" if "isig" in words or not as_typed else "-isig",
             "-echoctl" if "-echoctl" in words else "echoctl",
             "-icrnl" if "-icrnl" in words else "icrnl",
             "noflsh" if "noflsh" in words else "-noflsh"] +
            (["min 1", "time 0"] if as_typed else []))


# The locales a console is tried in: the locale, what the console receives faro's text in,
# and what the locale is made from for a test when the system may lack it.
LOCALES = [
    # UTF-8: the text is converted.
    ("C.UTF-8", "utf-8", None),
    # The C locale's ASCII cannot show the text: the bytes stay as they are.
    ("C", "cp932", None),
    # EUC-JP holds every character of the texts: converted.
    ("ja_JP.EUC-JP", "euc_jp", ("ja_JP", "EUC-JP")),
    # Shift_JIS is faro's own: as it stands.
    ("ja_JP.SHIFT_JIS", "cp932", ("ja_JP", "SHIFT_JIS")),
    # A character set without Japanese: as it stands.
    ("en_US.ISO-8859-1", "cp932", ("en_US", "ISO-8859-1")),
    # Some of faro's kanji but not all (no 数, 囲 or 読): converting would garble the
    # texts, so the bytes stay as they are.
    ("zh_HK.BIG5-HKSCS", "cp932", ("zh_HK", "BIG5-HKSCS")),
    # Windows-31J, the C library's name for Shift_JIS as Windows has it: as it stands.
    ("ja_JP.WINDOWS-31J", "cp932", ("ja_JP", "WINDOWS-31J")),
    # EBCDIC, whose digits and line ends are not ASCII's, and which has no Japanese: as it
    # stands.
    ("en_US.IBM037", "cp932", ("en_US", "IBM037")),
    # A locale that the system lacks leaves the C locale's ASCII: as it stands.
    ("xx_XX.UTF-8", "cp932", None),
]


def locale_folder(test_case: type) -> str:
    """Makes, once for `test_case`, every locale of LOCALES that is made for the tests, in
    a folder of their own that the class removes at its end; returns that folder."""
    folder = scratch_folder("locale", test_case.addClassCleanup)
    for locale, _, made_from in LOCALES:
        if made_from:
            make_locale(str(folder), locale, *made_from)
    return str(folder)


def assert_asleep(test: unittest.TestCase, pid: int, seconds: float, what: str):
    """Leaves faro, process `pid`, alone for `seconds`, and fails, saying that it spun
    `what`, if meanwhile it used a quarter of that in processor time: it was to wait
    asleep."""
    busy_before = cpu_seconds(pid)
    time.sleep(seconds)
    test.assertLess(cpu_seconds(pid) - busy_before, seconds / 4, f"faro spun {what}")


def check_resume_in_a_window(test: unittest.TestCase, stop: str, typed: bytes = b"",
                             preexec_fn=None):
    """faro on a console that echoes nothing, in a process group of its own, with a library
    preloaded that stops it at a moment of its wait, once `typed` has been typed at the first
    prompt, and records that as the act `stop`, once. Resumed, it asks again at the start of
    the line, as the console keeps the column on a line feed, and the wait goes on: "8 1"
    answers the question."""
    leader, follower = console_for(test)
    record = record_for(test)
    proc = start(test, stdin=follower, stdout=follower, stderr=follower, process_group=0,
                 env=dict(os.environ, LC_ALL="C", FARO_RECORD=str(record)),
                 preexec_fn=preexec_fn)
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
    test.assertEqual(acts(record), {stop: 1})
