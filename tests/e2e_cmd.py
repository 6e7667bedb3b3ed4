"""The cmd suite of e2e_test.py: faro.exe redirected and piped by Wine's own cmd, from batch
files."""

import os
import shutil
import signal
import subprocess
import unittest
from pathlib import Path

from e2e_support import COMMAND, FIXTURES
from test_support import HANG_LIMIT, scratch_folder


class CommandPrompt(unittest.TestCase):
    """faro.exe as a Windows user runs it: one table of batch files run by Wine's cmd, each
    in a scratch folder with faro.exe beside it, redirecting and piping through cmd itself.
    Each batch file records faro's %errorlevel% on a line of its own in status.txt."""

    def test_redirections_and_pipes_made_by_cmd(self):
        eight = (FIXTURES / "eight_cards.in").read_bytes()
        bad = (FIXTURES / "bad_input.in").read_bytes()
        rows = [
            # name, command line, in.txt, status, {file: expected bytes}
            ("type | faro > file", "type in.txt | faro.exe > out.txt", eight, 0,
             {"out.txt": (FIXTURES / "eight_cards.out").read_bytes()}),
            ("type | faro > file, refused answers", "type in.txt | faro.exe > out.txt", bad, 0,
             {"out.txt": (FIXTURES / "bad_input.out").read_bytes()}),
            ("< file > NUL", "faro.exe < in.txt > NUL 2> err.txt", eight, 0, {"err.txt": b""}),
            ("< file > file 2> file", "faro.exe < in.txt > out.txt 2> err.txt", bad, 0,
             {"out.txt": (FIXTURES / "bad_input.out").read_bytes(),
              "err.txt": (FIXTURES / "bad_input.err").read_bytes()}),
        ]
        wine, exe = COMMAND[0], COMMAND[-1]
        for name, line, stdin, status, files in rows:
            with self.subTest(name):
                folder = scratch_folder("cmd", self.addCleanup)
                shutil.copy(exe, folder / "faro.exe")
                (folder / "in.txt").write_bytes(stdin)
                (folder / "run.bat").write_bytes(
                    f"@echo off\r\n{line}\r\n>status.txt echo %errorlevel%\r\n".encode())
                shown = self.run_in_own_group([wine, "cmd", "/c", "run.bat"], folder)
                self.assertEqual((folder / "status.txt").read_bytes(), f"{status}\r\n".encode(),
                                 shown)
                for file, expected in files.items():
                    self.assertEqual((folder / file).read_bytes(), expected, file)

    @staticmethod
    def run_in_own_group(command: list[str], folder: Path) -> bytes:
        """Runs `command` in `folder` in a process group of its own and returns what it
        wrote; kills the whole group, cmd and faro.exe with it, if it has not ended within
        HANG_LIMIT."""
        proc = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            output, _ = proc.communicate(timeout=HANG_LIMIT)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            raise
        return output
