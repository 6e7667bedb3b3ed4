#!/usr/bin/env python3
"""Writes the transcripts of tests/fixtures/ again from a build of faro, after a change of
its output that is meant, and shows what changed, decoded from Shift_JIS.

Usage: regenerate_fixtures.py [--fixtures FOLDER] -- COMMAND...

Every NAME.in in FOLDER (tests/fixtures/ unless given) is fed to COMMAND, which runs faro,
and its standard output and standard error become NAME.out and NAME.err; a NAME.err is
kept only when faro wrote something there. Each fixture that changed is named, with a
unified diff of its old and new text as a person reads it. The exit status is 0 when no
fixture changed, 1 when any did, so that a change is looked at before it is committed.
"""

import difflib
import subprocess
import sys
from pathlib import Path

from test_support import HANG_LIMIT

FIXTURES = Path(__file__).resolve().parent / "fixtures"


def readable(data: bytes) -> list[str]:
    """The lines of a transcript as a person reads them: Shift_JIS decoded, CR LF shown
    as the line end it is, and any other CR or a byte that is no character shown as an
    escape."""
    text = data.decode("cp932", errors="backslashreplace")
    return [line.replace("\r", "\\r") + "\n" for line in text.split("\r\n")]


def regenerate(fixtures: Path, command: list[str]) -> list[str]:
    """Writes every transcript in `fixtures` again with `command`; returns the diffs of
    those that changed, one text each."""
    changes = []
    for given in sorted(fixtures.glob("*.in")):
        result = subprocess.run(command, input=given.read_bytes(), capture_output=True,
                                timeout=HANG_LIMIT, check=False)
        for suffix, new in ((".out", result.stdout), (".err", result.stderr)):
            path = given.with_suffix(suffix)
            old = path.read_bytes() if path.exists() else b""
            if new == old:
                continue
            changes.append("".join(difflib.unified_diff(
                readable(old), readable(new), f"{path.name} before", f"{path.name} now")))
            if new:
                path.write_bytes(new)
            else:
                path.unlink()
    return changes


def main() -> int:
    args = sys.argv[1:]
    fixtures = FIXTURES
    if args[:1] == ["--fixtures"] and len(args) >= 2:
        fixtures = Path(args[1])
        args = args[2:]
    if args[:1] != ["--"] or len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    changes = regenerate(fixtures, args[1:])
    for change in changes:
        print(change)
    print(f"{len(changes)} transcript(s) changed in {fixtures}", file=sys.stderr)
    return 1 if changes else 0


if __name__ == "__main__":
    sys.exit(main())
