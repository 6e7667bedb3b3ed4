#!/usr/bin/env python3
"""faro as a person sees it on a UTF-8 terminal: luit translating its Shift_JIS, inside a
tmux session that is typed into with send-keys and read with capture-pane.

Usage: terminal_test.py FARO
Before testing it checks that tmux and luit are there and that luit works: x11-utils' old
luit dies at once under a terminal, and only Debian's luit package gives one that works.
"""

import os
import pty
import select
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


def luit_fault() -> str:
    """Why luit cannot translate for the test, or "" when it works: under a terminal of its
    own it must run a command and pass on what the command wrote."""
    if shutil.which("luit") is None:
        return "luit is not installed"
    leader, follower = pty.openpty()
    try:
        proc = subprocess.Popen(["luit", "-encoding", "SJIS", "--", "echo", "luit-works"],
                                stdin=follower, stdout=follower, stderr=follower,
                                close_fds=True, env=ENV)
    finally:
        os.close(follower)
    seen = b""
    deadline = time.monotonic() + 10
    try:
        while b"luit-works" not in seen and time.monotonic() < deadline:
            ready, _, _ = select.select([leader], [], [], 0.1)
            if ready:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                seen += chunk
        status = proc.wait(timeout=max(0.1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return "luit did not end"
    finally:
        os.close(leader)
    if status != 0 or b"luit-works" not in seen:
        return f"{shutil.which('luit')} does not work (exit status {status}, wrote {seen!r})"
    return ""


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    FARO = os.path.abspath(sys.argv.pop())
    fault = "tmux is not installed" if shutil.which("tmux") is None else luit_fault()
    if fault:
        print(f"set-up fault: {fault}. Debian's luit and tmux packages give working ones:\n"
              "  apt-get install luit tmux   (or: bash scripts/setup.sh)", file=sys.stderr)
        sys.exit(1)
    unittest.main(verbosity=2)
