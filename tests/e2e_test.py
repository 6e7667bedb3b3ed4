#!/usr/bin/env python3
"""End-to-end tests of the built faro program.

Usage: e2e_test.py SUITE -- COMMAND...

SUITE is one of:
  transcripts  whole runs on piped input, compared byte for byte with tests/fixtures/
  faults       unwritable output, a reader that goes away, huge and odd input
  console      runs under a pseudo-terminal, as a person at a console would
  slow         2147483647 shuffles of an empty deck (40 GB of output; not run by CTest)
COMMAND runs the program: the built binary, or an emulator followed by it.
"""

import os
import pty
import resource
import select
import signal
import subprocess
import sys
import termios
import time
import unittest
from pathlib import Path

FIXTURES = Path(__file__).resolve().parent / "fixtures"
COMMAND: list[str] = []
# A run that has not ended by then is taken to hang.
HANG_LIMIT = 60


def sjis(text: str) -> bytes:
    """The bytes faro writes for `text`: Shift_JIS with CR LF line ends."""
    return text.replace("\n", "\r\n").encode("cp932")


CARDS = "カードの枚数は？"
SHUFFLES = "シャッフルの回数は？"
BEFORE = "シャッフル前\n"
WRITE_ERROR = "標準出力に書き込めません。\n"
EIGHT = "   1   2   3   4   5   6   7   8\n"
EIGHT_ONCE = "   1   5   2   6   3   7   4   8\n"


def emulated() -> bool:
    return len(COMMAND) > 1


def run(stdin: bytes, args=(), **kwargs) -> subprocess.CompletedProcess:
    return subprocess.run(COMMAND + list(args), input=stdin, capture_output=True,
                          timeout=HANG_LIMIT, **kwargs)


def run_measured(stdin_path: Path) -> tuple[int, bytes, bytes, int]:
    """Runs faro on the file at `stdin_path`; returns its status, its output, its errors
    and its peak resident memory in bytes.

    GNU time starts faro from a small process of its own: a child of this Python process
    would inherit Python's own peak as its starting figure."""
    report = stdin_path.with_suffix(".rss")
    with open(stdin_path, "rb") as stdin:
        result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report)] + COMMAND,
                                stdin=stdin, capture_output=True, timeout=HANG_LIMIT)
    peak = int(report.read_text().split()[-1]) * 1024
    report.unlink()
    return result.returncode, result.stdout, result.stderr, peak


class Transcripts(unittest.TestCase):
    """Every fixture NAME.in, fed on standard input, gives NAME.out and NAME.err exactly."""

    def test_fixtures(self):
        names = sorted(p.stem for p in FIXTURES.glob("*.in"))
        self.assertIn("eight_cards", names)
        for name in names:
            with self.subTest(name):
                result = run((FIXTURES / f"{name}.in").read_bytes())
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout, (FIXTURES / f"{name}.out").read_bytes())
                err = FIXTURES / f"{name}.err"
                self.assertEqual(result.stderr, err.read_bytes() if err.exists() else b"")

    def test_eight_cards_reads_as_the_example(self):
        result = run(b"8\n1\n")
        self.assertEqual(result.stdout.decode("cp932"),
                         (CARDS + SHUFFLES + BEFORE + EIGHT + "1回目\n" + EIGHT_ONCE + CARDS)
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
            (b"8\n1", CARDS + SHUFFLES + BEFORE + EIGHT + "1回目\n" + EIGHT_ONCE + CARDS),
            (b"\x1a8 1\n", CARDS),
            (b"8 1\n\x1a3 1\n", CARDS + SHUFFLES + BEFORE + EIGHT + "1回目\n" + EIGHT_ONCE
             + CARDS),
        ]
        for stdin, out in cases:
            with self.subTest(stdin):
                result = run(stdin)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout, sjis(out))
                self.assertEqual(result.stderr, b"")


class Faults(unittest.TestCase):
    def test_full_disk(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run(COMMAND, input=b"1000 100\n", stdout=full,
                                    stderr=subprocess.PIPE, timeout=HANG_LIMIT)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, sjis(WRITE_ERROR))

    def test_reader_goes_away_with_sigpipe_ignored(self):
        proc = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE,
                                preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        proc.stdin.write(b"1000 2147483647\n")
        proc.stdin.close()
        self.assertTrue(proc.stdout.read(100000))
        proc.stdout.close()
        # A run that kept on would take hours; this one must stop as soon as it sees.
        self.assertEqual(proc.wait(timeout=HANG_LIMIT), 1)
        self.assertEqual(proc.stderr.read(), sjis(WRITE_ERROR))

    def test_reader_goes_away_with_sigpipe_default(self):
        proc = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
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
            ("letters", b"x" * 100_000_000 + b"\n8 1\n", CARDS + CARDS + SHUFFLES, 1),
            ("nul bytes", b"\0" * 100_000_000 + b"\n8 1\n", CARDS + CARDS + SHUFFLES, 1),
            ("blank lines", b"\n" * 1_000_000 + b"8\r\n" + b"\r\n" * 1_000_000 + b"1\n",
             CARDS + SHUFFLES, 0),
            ("leading zeros", b"0" * 1_000_000 + b"8 " + b"0" * 1_000_000 + b"1\n",
             CARDS + SHUFFLES, 0),
        ]
        for name, stdin, prompts, errors in cases:
            with self.subTest(name):
                path = tmp / f"faro-e2e-{os.getpid()}.in"
                path.write_bytes(stdin)
                try:
                    status, out, err, peak = run_measured(path)
                finally:
                    path.unlink()
                self.assertEqual(status, 0)
                self.assertEqual(err, sjis("数を半角数字で入力してください。\n" * errors))
                self.assertEqual(out, sjis(prompts + BEFORE + EIGHT + "1回目\n" + EIGHT_ONCE
                                           + CARDS))
                # Under Wine the figure is Wine's; a sanitizer's shadow memory is its own.
                if not emulated() and os.environ.get("FARO_E2E_SANITIZED") != "1":
                    self.assertLess(peak, 8 * 1024 * 1024)

def open_console() -> tuple[int, int]:
    """A pseudo-terminal that hands over typed lines as a console does, and passes output
    through unchanged, without echo, so what faro writes can be compared byte for byte."""
    leader, follower = pty.openpty()
    attrs = termios.tcgetattr(follower)
    attrs[1] &= ~termios.OPOST
    attrs[3] &= ~(termios.ECHO | termios.ECHONL)
    attrs[3] |= termios.ICANON
    termios.tcsetattr(follower, termios.TCSANOW, attrs)
    return leader, follower


def read_until(fd: int, expected: bytes, limit: float = HANG_LIMIT) -> bytes:
    """Reads from `fd` until `expected` has arrived, and returns all that arrived."""
    seen = b""
    deadline = time.monotonic() + limit
    while expected not in seen:
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            raise AssertionError(f"waited for {expected!r}, got {seen!r}")
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            raise AssertionError(f"the console closed before {expected!r}; got {seen!r}")
        seen += chunk
    return seen


class Console(unittest.TestCase):
    def setUp(self):
        self.leader, follower = open_console()
        self.proc = subprocess.Popen(COMMAND, stdin=follower, stdout=follower,
                                     stderr=follower, close_fds=True)
        os.close(follower)

    def tearDown(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        os.close(self.leader)

    def type(self, text: bytes):
        os.write(self.leader, text)

    def test_prompts_are_on_screen_before_any_input(self):
        self.assertEqual(read_until(self.leader, sjis(CARDS)), sjis(CARDS))
        self.type(b"8\n")
        self.assertEqual(read_until(self.leader, sjis(SHUFFLES)), sjis(SHUFFLES))
        self.type(b"1\n")
        screen = read_until(self.leader, sjis(CARDS))
        self.assertEqual(screen, sjis(BEFORE + EIGHT + "1回目\n" + EIGHT_ONCE + CARDS))

    def test_listings_arrive_while_the_shuffles_run(self):
        read_until(self.leader, sjis(CARDS))
        self.type(b"10 2147483647\n")
        screen = read_until(self.leader, sjis("3回目\n"))
        self.assertTrue(screen.startswith(sjis(SHUFFLES + BEFORE)))
        self.assertIn(sjis("1回目\n   1   6   2   7   3   8   4   9   5  10\n2回目\n"), screen)
        self.assertIsNone(self.proc.poll())

    def test_refused_answer_and_end_of_input(self):
        read_until(self.leader, sjis(CARDS))
        self.type("８\n".encode("cp932"))
        screen = read_until(self.leader, sjis(CARDS))
        self.assertEqual(screen, sjis("数を半角数字で入力してください。\n" + CARDS))
        # End of input at the prompt: the prompt's line is closed, and faro ends well.
        self.type(bytes([termios.tcgetattr(self.leader)[6][termios.VEOF][0]]))
        self.assertEqual(read_until(self.leader, b"\r\n"), b"\r\n")
        self.assertEqual(self.proc.wait(timeout=HANG_LIMIT), 0)


class Slow(unittest.TestCase):
    """Left out of the normal run: it writes 40 GB."""

    def test_largest_shuffle_count_ends_after_exactly_that_many(self):
        proc = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        proc.stdin.write(b"0 2147483647\n")
        proc.stdin.close()
        # Keep only the end of the 40 GB the run writes.
        tail = b""
        while chunk := proc.stdout.read(1 << 20):
            tail = (tail + chunk)[-64:]
        self.assertEqual(proc.wait(), 0)
        self.assertTrue(tail.endswith(sjis("2147483646回目\n\n2147483647回目\n\n" + CARDS)))


SUITES = {"transcripts": Transcripts, "faults": Faults, "console": Console, "slow": Slow}


def main() -> int:
    if len(sys.argv) < 4 or sys.argv[2] != "--" or sys.argv[1] not in SUITES:
        print(__doc__, file=sys.stderr)
        return 2
    COMMAND.extend(sys.argv[3:])
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(SUITES[sys.argv[1]])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
