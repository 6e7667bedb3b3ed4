"""The transcripts suite of e2e_test.py: whole runs on piped input, compared byte for byte
with tests/fixtures/."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

from e2e_support import COMMAND, FIXTURES, SOURCE, run
from test_support import (BEFORE, CARDS, EIGHT, EIGHT_ONCE, HANG_LIMIT, NOT_A_NUMBER, SHUFFLES,
                          assert_same_text, cycle, heading, scratch_folder, sjis)


class Transcripts(unittest.TestCase):
    """Every fixture NAME.in, fed on standard input, gives NAME.out and NAME.err exactly."""

    def rewrite(self) -> str:
        """What a failure says to do when faro's output was meant to change: the command
        that writes the transcripts again with the faro tested, which runs where it is
        printed."""
        return ("if the change is meant, write the transcripts again and read the diff: "
                + shlex.join([sys.executable, str(SOURCE / "tests" / "regenerate_fixtures.py"),
                              "--", *COMMAND]))

    def test_fixtures(self):
        names = sorted(p.stem for p in FIXTURES.glob("*.in"))
        self.assertIn("eight_cards", names)
        for name in names:
            with self.subTest(name):
                result = run((FIXTURES / f"{name}.in").read_bytes())
                self.assertEqual(result.returncode, 0)
                assert_same_text(self, result.stdout, (FIXTURES / f"{name}.out").read_bytes(),
                                 f"standard output, against tests/fixtures/{name}.out "
                                 f"({self.rewrite()})")
                err = FIXTURES / f"{name}.err"
                assert_same_text(self, result.stderr, err.read_bytes() if err.exists() else b"",
                                 f"standard error, against tests/fixtures/{name}.err "
                                 f"({self.rewrite()})")

    def test_guide_regenerates_a_changed_fixture_and_shows_the_change(self):
        # The developers' guide's command, run on a copy of the fixtures of which one is
        # out of date: that one is written again, and its change shown as text.
        [line] = [line for line in (SOURCE / "CONTRIBUTING.md").read_text().splitlines()
                  if line.startswith("python3 tests/regenerate_fixtures.py ")]
        words = shlex.split(line)
        self.assertEqual(words[2:], ["--", "build-ci-release/faro"])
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
            assert_same_text(self, (copy / name).read_bytes(), (FIXTURES / name).read_bytes(),
                             f"{name} as the guide's command wrote it again")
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

    def test_long_runs_read_as_shuffles_made_one_by_one(self):
        # Runs past a hundred and a thousand shuffles, of decks whose order comes back soon
        # and of one whose order comes back too late to keep (998 cards, after 332), one
        # cycle after another: into a pipe and to a file, every line as shuffling one at a
        # time, in Python, gives it.
        answers = [(0, 1000), (3, 1100), (52, 300), (998, 400), (8, 1)]
        stdin = "".join(f"{cards} {shuffles}\n" for cards, shuffles in answers).encode()
        expected = sjis("".join(cycle(cards, shuffles) for cards, shuffles in answers) + CARDS)
        assert_same_text(self, run(stdin).stdout, expected, "into a pipe")
        with tempfile.TemporaryFile() as out:
            subprocess.run(COMMAND, input=stdin, stdout=out, timeout=HANG_LIMIT, check=True)
            out.seek(0)
            assert_same_text(self, out.read(), expected, "to a file")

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
