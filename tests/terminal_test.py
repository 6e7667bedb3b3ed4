#!/usr/bin/env python3
"""faro as a person sees it on a UTF-8 terminal: luit translating its Shift_JIS, inside a
tmux session that is typed into with send-keys and read with capture-pane.

Usage: terminal_test.py FARO
Exits 77 (skipped) when tmux or luit is missing, unless CI=true.
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

FARO = ""
SESSION = f"faro-terminal-{os.getpid()}"
ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")


def tmux(*args: str) -> str:
    return subprocess.run(["tmux", "-u", "-L", SESSION, *args], check=True,
                          capture_output=True, text=True, env=ENV).stdout


def screen_lines() -> list[str]:
    return [line.rstrip() for line in tmux("capture-pane", "-p", "-t", SESSION).splitlines()]


def wait_for(lines: list[str], limit: float = 30) -> list[str]:
    """Waits until the screen starts with `lines`, and returns the screen."""
    deadline = time.monotonic() + limit
    while True:
        screen = screen_lines()
        if screen[:len(lines)] == lines:
            return screen
        if time.monotonic() > deadline:
            raise AssertionError("screen:\n" + "\n".join(screen))
        time.sleep(0.1)


class Terminal(unittest.TestCase):
    def setUp(self):
        tmux("new-session", "-d", "-s", SESSION, "-x", "100", "-y", "24",
             f"luit -encoding SJIS {FARO}")

    def tearDown(self):
        subprocess.run(["tmux", "-L", SESSION, "kill-server"], capture_output=True)

    def test_dialogue_reads_as_japanese(self):
        wait_for(["カードの枚数は？"])
        tmux("send-keys", "-t", SESSION, "8 1", "Enter")
        transcript = [
            "カードの枚数は？8 1",
            "シャッフルの回数は？シャッフル前",
            "   1   2   3   4   5   6   7   8",
            "1回目",
            "   1   5   2   6   3   7   4   8",
            "カードの枚数は？",
        ]
        wait_for(transcript)
        tmux("send-keys", "-t", SESSION, "abc", "Enter")
        screen = wait_for(transcript[:-1] + [
            "カードの枚数は？abc",
            "数を半角数字で入力してください。",
            "カードの枚数は？",
        ])
        print("\n".join(screen[:9]))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    FARO = os.path.abspath(sys.argv.pop())
    missing = [tool for tool in ("tmux", "luit") if shutil.which(tool) is None]
    if missing:
        print("missing: " + " ".join(missing), file=sys.stderr)
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    unittest.main(verbosity=2)
