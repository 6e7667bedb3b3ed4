#!/usr/bin/env python3
"""End-to-end tests of the built faro program.

Usage: e2e_test.py SUITE [--preload LIBRARY [--expect ACT]...] -- COMMAND...

SUITE is one of:
  transcripts  whole runs on piped input, compared byte for byte with tests/fixtures/
  faults       unwritable output, a reader that goes away, huge and odd input
  console      runs under a pseudo-terminal, as a person at a console would
  stops        stops and resumes under a pseudo-terminal, as a shell's job control makes them
  streams      non-blocking descriptors, output that fails while input is silent, a small stack
  cmd          faro.exe redirected and piped by Wine's own cmd, from batch files
  zero_write   standard output whose writes take nothing (with zero_write.cc preloaded)
  stop_window  a stop and a resume just before the wait for input (stop_before_wait.cc)
  read_window  a stop between the wait for input and the read (stop_before_read.cc)
  stop_in_write  stops inside a write to the console, before or after its bytes
               (stop_in_write.cc)
  flush_window  Ctrl-Z between the look for a break and the wait (hold_before_wait.cc)
  failing_calls  system calls that fail on purpose (with failing_calls.cc preloaded)
  windows_faults  Windows calls that fail on purpose (faro_faults.exe, windows_faults.cc)
  slow         2147483647 shuffles of an empty deck (40 GB of output; not run by CTest)
The tests of SUITE are in tests/e2e_SUITE.py (the console suite's also in e2e_arrangements.py),
with what they share in e2e_support.py; this script only runs them.
COMMAND runs the program: the built binary, or an emulator followed by it (for cmd, wine
followed by faro.exe). With --preload, every program the tests start has LIBRARY preloaded,
and records what it does in one file for the suite (FARO_RECORD, tests/act_record.h), unless
a test names a file of its own; each --expect ACT must then be in that record, at least once,
when the suite has run, or the suite fails: a library that did nothing proves nothing.
"""

import collections
import os
import resource
import sys
import tempfile

from e2e_arrangements import Arrangements
from e2e_cmd import CommandPrompt
from e2e_console import Console, ConsoleScreen
from e2e_failing_calls import FailingCalls
from e2e_flush_window import FlushWindow
from e2e_faults import Faults
from e2e_read_window import ReadWindow
from e2e_slow import Slow
from e2e_stop_in_write import StopInWrite
from e2e_stop_window import StopWindow
from e2e_stops import StopAndResume
from e2e_streams import Streams
from e2e_support import COMMAND
from e2e_transcripts import Transcripts
from e2e_windows_faults import WindowsFaults
from e2e_zero_write import ZeroWrite
from test_support import run_tests

# Each suite's test classes, one module a suite.
SUITES = {"transcripts": [Transcripts], "faults": [Faults],
          "console": [Console, ConsoleScreen, Arrangements], "stops": [StopAndResume],
          "streams": [Streams], "cmd": [CommandPrompt], "zero_write": [ZeroWrite],
          "stop_window": [StopWindow], "read_window": [ReadWindow],
          "stop_in_write": [StopInWrite], "flush_window": [FlushWindow],
          "failing_calls": [FailingCalls],
          "windows_faults": [WindowsFaults],
          "slow": [Slow]}


def missing_acts(record: str, expected: list[str]) -> list[str]:
    """The acts of `expected` that the record file `record` does not hold."""
    with open(record, encoding="utf-8") as lines:
        made = collections.Counter(lines.read().splitlines())
    return [act for act in expected if not made[act]]


def main() -> int:
    args = sys.argv[1:]
    suite = args.pop(0) if args else ""
    expected: list[str] = []
    record = None
    if args[:1] == ["--preload"] and len(args) >= 2:
        preload = os.path.abspath(args[1])
        del args[:2]
        while args[:1] == ["--expect"] and len(args) >= 2:
            expected.append(args[1])
            del args[:2]
        os.environ["LD_PRELOAD"] = preload
        # A sanitized faro must then accept a library loaded before its runtime.
        os.environ["ASAN_OPTIONS"] = ":".join(
            filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        record = tempfile.NamedTemporaryFile(prefix="faro-record-", delete=False)
        record.close()
        os.environ["FARO_RECORD"] = record.name
    if suite not in SUITES or len(args) < 2 or args[0] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    COMMAND.extend(args[1:])
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    status = run_tests(SUITES[suite])
    if record is None:
        return status
    try:
        missing = missing_acts(record.name, expected)
    finally:
        os.unlink(record.name)
    if missing and os.environ.get("FARO_TESTS"):
        print(f"FARO_TESTS chose some tests only: not all acts are expected of them ({missing})")
    elif missing:
        print(f"FAILED: the preloaded library never did {', '.join(missing)}: "
              "its suite did not test what it is there for")
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())
