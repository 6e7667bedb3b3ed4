#!/usr/bin/env python3
"""Measures how fast faro writes long runs compared with copying the same bytes, and how
much memory it takes.

Usage: python3 bench/run.py

It builds the release preset, then for each case times faro and, as the floor, cat of a
file that holds exactly faro's output, read from the page cache. The two are run in turn,
so that a change in the machine's load falls on both; the ratio is faro's median time over
the floor's. It fails if a case misses its target.

  FARO_BENCH_RUNS  timed runs of each command (default 21)
"""

import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(SOURCE / "tests"))
from test_support import run_measured  # noqa: E402  (found through the path above)

FARO = SOURCE / "build" / "faro"
RUNS = int(os.environ.get("FARO_BENCH_RUNS", "21"))
MEMORY_LIMIT_KIB = 4 * 1024
# name, standard input, where the output goes, largest ratio to the floor
CASES = [
    ("1000 cards, 100000 shuffles, to /dev/null", "1000 100000", "null", 0.75),
    ("52 cards, 1000000 shuffles, to /dev/null", "52 1000000", "null", 1.2),
    # Into a file or a pipe, the system's copy of the bytes costs both commands alike and
    # brings each ratio nearer to 1: the small deck keeps its target for /dev/null, and the
    # large deck, whose 0.75 that copy puts out of reach, must be no slower than cat, give
    # or take the noise. The file is in memory where it can be: on a disk, writing back
    # what an earlier run left falls on whichever command runs then, and the ratio would
    # measure the disk.
    ("1000 cards, 100000 shuffles, to a file", "1000 100000", "file", 1.05),
    ("52 cards, 1000000 shuffles, to a file", "52 1000000", "file", 1.2),
    ("1000 cards, 100000 shuffles, into a pipe", "1000 100000", "pipe", 1.05),
    # Headings alone, as in the longest run there is.
    ("0 cards, 30000000 shuffles, to /dev/null", "0 30000000", "null", 5.0),
]


def run(command: list[str], stdin: Path | None, sink: str, copy: Path):
    """Runs `command`, no shell between, with standard input from the file `stdin` or from
    nothing, and its output going where `sink` says: to /dev/null ("null"), into the file
    `copy` ("file"), or into a pipe that cat empties into /dev/null ("pipe")."""
    with contextlib.ExitStack() as files:
        source = files.enter_context(open(stdin, "rb")) if stdin else subprocess.DEVNULL
        target = files.enter_context(open(copy if sink == "file" else os.devnull, "wb"))
        if sink != "pipe":
            subprocess.run(command, stdin=source, stdout=target, check=True)
            return
        writer = subprocess.Popen(command, stdin=source, stdout=subprocess.PIPE)
        reader = subprocess.Popen(["cat"], stdin=writer.stdout, stdout=target)
        writer.stdout.close()
        if writer.wait() != 0 or reader.wait() != 0:
            raise subprocess.CalledProcessError(writer.returncode or reader.returncode, command)


def seconds(command: list[str], stdin: Path | None, sink: str, copy: Path) -> float:
    """How long run() takes."""
    start = time.perf_counter()
    run(command, stdin, sink, copy)
    return time.perf_counter() - start


def peak_kib(stdin: Path) -> int:
    """faro's peak resident memory on `stdin`, in KiB."""
    with open(stdin, "rb") as source:
        result, peak = run_measured([str(FARO)], source, stdout=subprocess.DEVNULL)
    result.check_returncode()
    return peak // 1024


def main() -> int:
    if not Path("/usr/bin/time").exists():
        print("bench: GNU time is missing (apt-get install time)", file=sys.stderr)
        return 1
    for command in (["cmake", "--preset", "release"], ["cmake", "--build", "--preset", "release"]):
        subprocess.run(command, cwd=SOURCE, check=True, stdout=subprocess.DEVNULL)
    work = Path(tempfile.mkdtemp(prefix="faro-bench-"))
    memory = Path("/dev/shm")
    files = Path(tempfile.mkdtemp(prefix="faro-bench-", dir=memory)) if memory.is_dir() else work
    try:
        return run_cases(work, files)
    finally:
        shutil.rmtree(work)
        shutil.rmtree(files, ignore_errors=True)


def run_cases(work: Path, files: Path) -> int:
    """Runs every case with its inputs and outputs in `work`, and the files that the
    file cases write in `files`."""
    ok = True
    print(f"{'case':42} {'bytes':>10} {'faro ms':>8} {'floor ms':>9} {'ratio':>6} "
          f"{'target':>7} {'peak RSS':>9}")
    for i, (name, answers, sink, target) in enumerate(CASES):
        stdin, out, copy = work / f"{i}.in", work / f"{i}.out", files / "copy"
        stdin.write_text(answers + "\n")
        run([str(FARO)], stdin, "file", out)
        # faro, and the floor: cat of its output, into the same sink.
        commands = [([str(FARO)], stdin), (["cat", str(out)], None)]
        for command, source in commands * 3:  # warm-up
            seconds(command, source, sink, copy)
        times: list[list[float]] = [[], []]
        for _ in range(RUNS):
            for which, (command, source) in enumerate(commands):
                times[which].append(seconds(command, source, sink, copy))
        faro_s, floor_s = (statistics.median(t) for t in times)
        rss_kib = peak_kib(stdin)
        ratio = faro_s / floor_s
        fits = ratio <= target and rss_kib < MEMORY_LIMIT_KIB
        ok &= fits
        print(f"{name:42} {out.stat().st_size:10} {faro_s * 1e3:8.1f} {floor_s * 1e3:9.1f} "
              f"{ratio:5.2f}x {'<= ' + str(target) + 'x':>7} {rss_kib / 1024:5.2f} MiB "
              f"{'ok' if fits else 'MISSED'}", flush=True)
    print("all targets met" if ok else "some targets missed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
