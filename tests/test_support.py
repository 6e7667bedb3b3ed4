"""What faro's Python suites share: its texts as a person reads them, the transcripts they
make, waits with deadlines on descriptors, files and processes, locales made for a test, and
the runner that each script's main calls."""

import fcntl
import os
import select
import signal
import struct
import subprocess
import tempfile
import termios
import time
import sys
import unittest
from pathlib import Path

# faro's texts, spelled by src/messages.py, which the suites take from here.
sys.path.append(str(Path(__file__).resolve().parent.parent / "src"))
from messages import (BEFORE, CARDS, HEADING_WORD, NOT_A_NUMBER, OUT_OF_RANGE,  # noqa: E402
                      READ_ERROR, SHUFFLES, TEXTS, TOO_MANY_CARDS, WRITE_ERROR, heading)

# A run that has not ended by then is taken to hang.
HANG_LIMIT = 60
# A screen, or a state, that has not come by then never will: Wine's console, the
# slowest, starts within it on a loaded machine.
SCREEN_LIMIT = 30

# Stands, in the keys that a console table types, for the key that ends the input at that
# console: each row types its console's eof_key() in its place.
END = "\x04"

EIGHT = "   1   2   3   4   5   6   7   8\n"
EIGHT_ONCE = "   1   5   2   6   3   7   4   8\n"


def on_console(text: str, encoding: str) -> bytes:
    """What a console receives for faro's `text`: CR LF line ends, in `encoding`."""
    return text.replace("\n", "\r\n").encode(encoding)


def sjis(text: str) -> bytes:
    """The bytes faro writes for `text`: Shift_JIS with CR LF line ends."""
    return on_console(text, "cp932")


def out_shuffled(deck: list[int]) -> list[int]:
    """The perfect out-shuffle of `deck`: its top half, the larger one for an odd count,
    takes the even places."""
    top = (len(deck) + 1) // 2
    shuffled = [0] * len(deck)
    shuffled[0::2] = deck[:top]
    shuffled[1::2] = deck[top:]
    return shuffled


def cycle(cards: int, shuffles: int) -> str:
    """The text of one cycle with the answers `cards` and `shuffles`: both prompts, the
    starting order under its heading and each shuffle under its own."""
    deck = list(range(1, cards + 1))
    text = CARDS + SHUFFLES + BEFORE + "".join(f"{card:4d}" for card in deck) + "\n"
    for number in range(1, shuffles + 1):
        deck = out_shuffled(deck)
        text += heading(number) + "".join(f"{card:4d}" for card in deck) + "\n"
    return text


def transcript(cards: int, shuffles: int) -> bytes:
    """All that faro writes for the answers `cards` and `shuffles` and then the end of input."""
    return sjis(cycle(cards, shuffles) + CARDS)


def first_difference(got: bytes, wanted: bytes) -> str:
    """Where `got` first departs from `wanted`, in two short lines: the bytes of each from a
    little before that point, decoded from Shift_JIS."""
    at = next((i for i, (a, b) in enumerate(zip(got, wanted)) if a != b),
              min(len(got), len(wanted)))
    start = max(0, at - 24)
    def near(data: bytes) -> str:
        if at >= len(data):
            return f"(ends, after {len(data)} bytes)"
        return repr(data[start:at + 24].decode("cp932", "backslashreplace"))
    return (f"differs at byte {at} of {len(wanted)}, from byte {start}:\n"
            f"  got:    {near(got)}\n  wanted: {near(wanted)}")


def assert_same_text(test: unittest.TestCase, got: bytes, wanted: bytes, what: str):
    """`got` is exactly `wanted`, byte for byte; when it is not, the failure names `what`
    and shows, decoded from Shift_JIS, the line where the two first differ, and around the
    first difference only, where that line is long."""
    if got == wanted:
        return
    got_lines = got.decode("cp932", "backslashreplace").split("\n")
    wanted_lines = wanted.decode("cp932", "backslashreplace").split("\n")
    line = next((i for i, (a, b) in enumerate(zip(got_lines, wanted_lines)) if a != b),
                min(len(got_lines), len(wanted_lines)))
    pair = [lines[line] if line < len(lines) else None for lines in (got_lines, wanted_lines)]
    column = 0
    if None not in pair:
        column = next((i for i, (a, b) in enumerate(zip(*pair)) if a != b),
                      min(map(len, pair)))
    start = max(0, column - 40)
    def at(text) -> str:
        if text is None:
            return "(nothing)"
        return ("…" if start else "") + repr(text[start:column + 40])
    test.fail(f"{what} differs at line {line + 1} of {len(wanted_lines)}, column {column + 1}:\n"
              f"  got:    {at(pair[0])}\n  wanted: {at(pair[1])}")


def eof_key(console: int) -> bytes:
    """The byte that ends the input at `console`, as its mode says (Ctrl-D by default)."""
    return termios.tcgetattr(console)[6][termios.VEOF]


def wait_until(done, failure, limit: float = SCREEN_LIMIT, every: float = 0.01):
    """Asks `done()` every `every` seconds until it is true; past `limit` seconds, fails
    with the text that `failure()` gives then."""
    deadline = time.monotonic() + limit
    while not done():
        if time.monotonic() > deadline:
            raise AssertionError(failure())
        time.sleep(every)


# The consoles' size: the window size the tests' pseudo-terminals are given, and the
# emulated terminal's width.
CONSOLE_COLUMNS = 80
CONSOLE_ROWS = 24


def terminal_rows(screen: bytes, encoding: str = "utf-8") -> tuple[list[str], int]:
    """The rows that `screen` leaves on a VT100 terminal (Debian's python3-pyte) as wide
    as the tests' consoles, with room for every row: double-width characters take two
    columns, a line wraps at the last column, and a line feed keeps the column, as on the
    tests' consoles, which pass output through unchanged. Returns the rows up to the
    cursor's, without the spaces that end them, and the cursor's column."""
    import pyte  # Only the console suites need it: see the developers' guide.
    text = screen.decode(encoding, "replace")
    terminal = pyte.Screen(CONSOLE_COLUMNS, text.count("\n") + len(text) // CONSOLE_COLUMNS + 2)
    pyte.Stream(terminal).feed(text)
    rows = [row.rstrip() for row in terminal.display[:terminal.cursor.y + 1]]
    return rows, terminal.cursor.x


def brief(data: bytes, size: int = 60) -> str:
    """`data` as a repr of at most `size` bytes of its end, for a failure's message."""
    return (f"…{data[-size:]!r} ({len(data)} bytes)" if len(data) > size else repr(data))


def read_until(fd: int, expected: bytes, limit: float = HANG_LIMIT, whole: bytes = None) -> bytes:
    """Reads from `fd` until `expected` has arrived, and returns all that arrived. Where the
    reader knows `whole`, all that should arrive, it stops as soon as what arrived is no
    longer the start of it, and shows where the two first differ."""
    return read_more(fd, b"", expected, limit=limit, whole=whole)


def read_more(fd: int, seen: bytes, expected: bytes, times: int = 1,
              limit: float = SCREEN_LIMIT, whole: bytes = None) -> bytes:
    """Reads from `fd` after what was `seen` until all of it holds `expected` `times` times,
    and returns all of it. Where the reader knows `whole`, all that should arrive after
    `seen`, it stops as soon as what arrived is no longer the start of it. It stops, too,
    when `fd` ends: every writer has gone."""
    start = len(seen)
    deadline = time.monotonic() + limit
    while seen.count(expected) < times:
        if whole is not None and not whole.startswith(seen[start:]):
            raise AssertionError(f"waiting for {brief(expected)}, the output "
                                 + first_difference(seen[start:], whole))
        # The deadline holds even while output keeps arriving that is not the one awaited.
        left = deadline - time.monotonic()
        ready, _, _ = select.select([fd], [], [], max(0.0, left))
        if not ready or left <= 0:
            raise AssertionError(f"waited {limit} s for {brief(expected)}; got {brief(seen)}")
        try:
            chunk = os.read(fd, 65536)
        except BlockingIOError:
            continue
        except OSError:
            chunk = b""
        if not chunk:
            raise AssertionError(f"the output ended before {brief(expected)}; got {brief(seen)}")
        seen += chunk
    return seen


def drain(fd: int, limit: float = HANG_LIMIT) -> bytes:
    """Reads `fd` until its writers have all gone, within `limit` seconds."""
    seen = b""
    deadline = time.monotonic() + limit
    while True:
        left = deadline - time.monotonic()
        ready, _, _ = select.select([fd], [], [], max(0.0, left))
        if left <= 0 or not ready:
            raise AssertionError(f"output did not end; got {len(seen)} bytes")
        try:
            chunk = os.read(fd, 1 << 20)
        except BlockingIOError:
            continue
        except OSError:
            return seen
        if not chunk:
            return seen
        seen += chunk


def non_blocking(fd: int) -> int:
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)
    return fd


def run_measured(command: list[str], stdin, stdout=subprocess.PIPE,
                 timeout: float = HANG_LIMIT) -> tuple[subprocess.CompletedProcess, int]:
    """Runs `command`, with `stdin` (an open file) as its standard input, and returns how it
    ended, its standard error captured, and its peak resident memory in bytes.

    GNU time starts it from a small process of its own, with no shell between: a child of
    this Python process would inherit Python's own peak as its starting figure."""
    with tempfile.TemporaryDirectory(prefix="faro-peak-") as folder:
        report = Path(folder) / "peak"
        result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report), *command],
                                stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                                timeout=timeout)
        # A command that fails has GNU time's note of its status first.
        return result, int(report.read_text().split()[-1]) * 1024


def cpu_seconds(pid: int) -> float:
    """The processor time, user and system, that process `pid` has used so far."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# What each stty setting that a test gives a console means: the index of its flags in
# termios.tcgetattr()'s list, the flag, and whether the setting has it on.
STTY_FLAGS = {
    "opost": (1, termios.OPOST, True), "-opost": (1, termios.OPOST, False),
    "onlcr": (1, termios.ONLCR, True), "-onlcr": (1, termios.ONLCR, False),
    "icrnl": (0, termios.ICRNL, True), "-icrnl": (0, termios.ICRNL, False),
    "echo": (3, termios.ECHO, True), "-echo": (3, termios.ECHO, False),
    "echonl": (3, termios.ECHONL, True), "-echonl": (3, termios.ECHONL, False),
    "echoctl": (3, termios.ECHOCTL, True), "-echoctl": (3, termios.ECHOCTL, False),
    "icanon": (3, termios.ICANON, True), "-icanon": (3, termios.ICANON, False),
    "isig": (3, termios.ISIG, True), "-isig": (3, termios.ISIG, False),
    "noflsh": (3, termios.NOFLSH, True), "-noflsh": (3, termios.NOFLSH, False),
    "tostop": (3, termios.TOSTOP, True), "-tostop": (3, termios.TOSTOP, False),
}


def mode_differences(console: int, settings: list[str]) -> list[str]:
    """The settings of `settings`, as stty names them ("-icanon", "min 1", "time 0"), that
    `console`'s mode, read back, does not have: none where the mode is what they say."""
    attrs = termios.tcgetattr(console)
    differences = []
    for setting in settings:
        name, _, value = setting.partition(" ")
        if name in ("min", "time"):
            index = termios.VMIN if name == "min" else termios.VTIME
            have = attrs[6][index]
            have = have[0] if isinstance(have, bytes) else have
            if have != int(value):
                differences.append(f"{setting} (it is {name} {have})")
            continue
        index, flag, on = STTY_FLAGS[setting]
        if bool(attrs[index] & flag) != on:
            differences.append(setting)
    return differences


def assert_mode(console: int, settings: list[str]):
    """Fails, naming what differs, unless `console`'s mode, read back, is what `settings`
    say, as stty names them: a test whose console's mode was not set proves nothing."""
    differences = mode_differences(console, settings)
    if differences:
        raise AssertionError(f"the console's mode was to be {' '.join(settings)}; "
                             f"it is not {', '.join(differences)}")


def typed_waiting(console: int) -> int:
    """How many bytes typed at `console` wait to be read."""
    return struct.unpack("i", fcntl.ioctl(console, termios.FIONREAD, b"\0" * 4))[0]


def wait_for_waiting(console: int, size: int, limit: float = SCREEN_LIMIT):
    """Waits until at least `size` bytes typed at `console` wait to be read."""
    wait_until(lambda: typed_waiting(console) >= size,
               lambda: f"{typed_waiting(console)} bytes typed wait to be read, not {size}", limit)


def process_state(pid: int) -> str:
    """The state of process `pid`, as /proc shows it (S: asleep, T: stopped, Z: ended)."""
    return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]


def wait_for_state(pid: int, state: str, limit: float = SCREEN_LIMIT):
    """Waits until process `pid` is in `state`, as /proc shows it (T: stopped)."""
    wait_until(lambda: process_state(pid) == state,
               lambda: f"process {pid} is in state {process_state(pid)}, not {state}", limit)


def wait_for_sleep(pid: int, limit: float = SCREEN_LIMIT):
    """Waits until process `pid` sleeps in a system call, as in its wait for input: after a
    signal it has taken in, it has done all that the signal makes it do before it waits."""
    def now() -> tuple[str, str]:
        return process_state(pid), Path(f"/proc/{pid}/syscall").read_text().split()[0]
    wait_until(lambda: now()[0] == "S" and now()[1] != "running",
               lambda: f"process {pid} does not sleep in a system call: {now()}", limit)


def wait_for_read(console: int, limit: float = SCREEN_LIMIT):
    """Waits until nothing typed at `console` waits to be read any more."""
    wait_until(lambda: typed_waiting(console) == 0,
               lambda: f"{typed_waiting(console)} bytes typed still wait to be read", limit)


def stop_and_resume(pid: int):
    """Stops process `pid` as Ctrl-Z does, and once it has stopped, resumes it as fg does."""
    os.kill(pid, signal.SIGTSTP)
    wait_for_state(pid, "T")
    os.kill(pid, signal.SIGCONT)


def wait_for_delivery(pid: int, signal_number: int, limit: float = SCREEN_LIMIT):
    """Waits until process `pid` has no `signal_number` pending: it has taken it in."""
    bit = 1 << (signal_number - 1)
    def taken() -> bool:
        fields = dict(line.split(":\t", 1) for line in
                      Path(f"/proc/{pid}/status").read_text().splitlines() if ":\t" in line)
        return not (int(fields["SigPnd"], 16) | int(fields["ShdPnd"], 16)) & bit
    wait_until(taken, lambda: f"process {pid} still has signal {signal_number} pending", limit)


def wait_for_size(path: Path, size: int, limit: float = SCREEN_LIMIT):
    """Waits until the file at `path` holds at least `size` bytes."""
    wait_until(lambda: path.stat().st_size >= size,
               lambda: f"{path} holds {path.stat().st_size} bytes, not {size}", limit)


def scratch_folder(name: str, add_cleanup) -> Path:
    """A new folder of its own, faro-NAME-..., that `add_cleanup` (a test's addCleanup or
    addClassCleanup) has removed, with all it holds, when the test or the class ends."""
    folder = tempfile.TemporaryDirectory(prefix=f"faro-{name}-")
    add_cleanup(folder.cleanup)
    return Path(folder.name)


def make_locale(folder: str, name: str, source: str, charmap: str):
    """Makes the locale `name` in `folder`, for LOCPATH, from the locale `source` and the
    character map `charmap`, for a test that needs a locale the system may lack."""
    subprocess.run(["localedef", "--no-warnings=ascii", "-i", source, "-f", charmap,
                    os.path.join(folder, name)], check=True, timeout=HANG_LIMIT)


def check_lintian(test: unittest.TestCase, deb: Path):
    """Debian's own checker finds nothing to report in the package `deb`, not even a
    warning."""
    lint = subprocess.run(["lintian", "--fail-on", "error,warning", str(deb)],
                          capture_output=True, text=True, timeout=HANG_LIMIT * 5)
    test.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)
    test.assertEqual([line for line in lint.stdout.splitlines() if line[:2] in ("E:", "W:")], [])


def run_tests(cases) -> int:
    """Runs the tests of the test case classes `cases`: every one, or when FARO_TESTS is
    set, those whose names match one of its space-separated patterns, as unittest's -k
    takes them (a part of the name, or a pattern with *). Returns the exit status, 0 when
    all passed."""
    loader = unittest.TestLoader()
    loader.testNamePatterns = [f"*{pattern}*" if "*" not in pattern else pattern
                               for pattern in os.environ.get("FARO_TESTS", "").split()] or None
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(case) for case in cases)
    if suite.countTestCases() == 0:
        print(f"no test matches FARO_TESTS={os.environ.get('FARO_TESTS')!r}")
        return 1
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1
