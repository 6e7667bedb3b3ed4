#!/usr/bin/env python3
"""Measures how fast faro writes long runs compared with copying the same bytes, and how
much memory it takes.

Usage: python3 bench/run.py

It builds the release preset, then for each deck, with a shuffle count that gives it
0.4 to 1 GB of output, times faro and, as the floor, cat of a file that holds exactly
faro's output, read from the page cache, into the same sink: /dev/null, a file in memory
(/dev/shm) and a pipe that cat empties into /dev/null. The commands run in turn, so that a
change in the machine's load falls on each; a ratio is faro's median time over the floor's.
Every command, and the pipe's reader, runs on one CPU, so that their work adds up; the pipe
cases run a second time with the reader on a second CPU. It prints the ratios as a table
and fails if one misses its target or faro takes 4 MiB or more.

  FARO_BENCH_RUNS     timed runs of each command (default 7)
  FARO_BENCH_CPUS     the two CPUs to run on, "A,B" (default: the last two this process
                      may run on)
  FARO_BENCH_AGAINST  another build of faro, timed in the same runs: its ratios follow
                      faro's, after a slash, for an A/B comparison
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
RUNS = int(os.environ.get("FARO_BENCH_RUNS", "7"))
MEMORY_LIMIT_KIB = 4 * 1024
# cards, shuffles: each deck with 0.4 to 1 GB of output. The last deck's order comes back
# only after 332 shuffles, too many to keep: it is shuffled one shuffle at a time all along.
DECKS = [(0, 30000000), (1, 20000000), (2, 20000000), (4, 15000000), (8, 10000000),
         (52, 2000000), (1000, 100000), (998, 100000)]
# name, where the output goes, the CPUs of the pipe's reader: "same" or "other".
SINKS = [("/dev/null", "null", "same"), ("a file in /dev/shm", "file", "same"),
         ("a pipe that cat empties", "pipe", "same"),
         ("the pipe, reader on another CPU", "pipe", "other")]
# The largest ratio to the floor, give or take the noise of a loaded machine: no slower
# than copying the bytes, but into /dev/null for 0 to 2 cards, where copying is a read of
# memory alone and a shuffle's few bytes cost more to make than to read.
NOISE = 1.1


def target(cards: int, sink: str) -> float:
    """The largest ratio to the floor for `cards` cards into `sink`."""
    return 2.0 if sink == "null" and cards <= 2 else NOISE


def run(command: list[str], stdin: Path | None, sink: str, copy: Path, cpus: tuple[int, int]):
    """Runs `command` on the CPU cpus[0], no shell between, with standard input from the
    file `stdin` or from nothing, and its output going where `sink` says: to /dev/null
    ("null"), into the file `copy` ("file"), or into a pipe that cat, on cpus[1], empties
    into /dev/null ("pipe")."""
    pinned = ["taskset", "-c", str(cpus[0]), *command]
    with contextlib.ExitStack() as files:
        source = files.enter_context(open(stdin, "rb")) if stdin else subprocess.DEVNULL
        target_file = files.enter_context(open(copy if sink == "file" else os.devnull, "wb"))
        if sink != "pipe":
            subprocess.run(pinned, stdin=source, stdout=target_file, check=True)
            return
        writer = subprocess.Popen(pinned, stdin=source, stdout=subprocess.PIPE)
        reader = subprocess.Popen(["taskset", "-c", str(cpus[1]), "cat"], stdin=writer.stdout,
                                  stdout=target_file)
        writer.stdout.close()
        if writer.wait() != 0 or reader.wait() != 0:
            raise subprocess.CalledProcessError(writer.returncode or reader.returncode, command)


def seconds(command: list[str], stdin: Path | None, sink: str, copy: Path,
            cpus: tuple[int, int]) -> float:
    """How long run() takes."""
    start = time.perf_counter()
    run(command, stdin, sink, copy, cpus)
    return time.perf_counter() - start


def peak_kib(faro: Path, stdin: Path) -> int:
    """The peak resident memory of `faro` on `stdin`, in KiB."""
    with open(stdin, "rb") as source:
        result, peak = run_measured([str(faro)], source, stdout=subprocess.DEVNULL)
    result.check_returncode()
    return peak // 1024


def cpu_pair() -> tuple[int, int]:
    """The two CPUs to run on."""
    chosen = os.environ.get("FARO_BENCH_CPUS")
    if chosen:
        first, second = (int(cpu) for cpu in chosen.split(","))
        return first, second
    allowed = sorted(os.sched_getaffinity(0))
    return allowed[-1], allowed[-2] if len(allowed) > 1 else allowed[-1]


def main() -> int:
    for tool in ("/usr/bin/time", shutil.which("taskset")):
        if not tool or not Path(tool).exists():
            print("bench: GNU time and taskset are needed (apt-get install time util-linux)",
                  file=sys.stderr)
            return 1
    for command in (["cmake", "--preset", "release"], ["cmake", "--build", "--preset", "release"]):
        subprocess.run(command, cwd=SOURCE, check=True, stdout=subprocess.DEVNULL)
    against = os.environ.get("FARO_BENCH_AGAINST")
    faros = [FARO] + ([Path(against).resolve()] if against else [])
    # The floor's input is a file on the build's disk, read from the page cache: tmpfs,
    # where /tmp may be, reads it slower and flatters faro.
    work = Path(tempfile.mkdtemp(prefix="faro-bench-", dir=SOURCE / "build"))
    memory = Path("/dev/shm")
    files = Path(tempfile.mkdtemp(prefix="faro-bench-", dir=memory)) if memory.is_dir() else work
    try:
        return run_decks(faros, work, files, cpu_pair())
    finally:
        shutil.rmtree(work)
        shutil.rmtree(files, ignore_errors=True)


def run_decks(faros: list[Path], work: Path, files: Path, cpus: tuple[int, int]) -> int:
    """Times every deck into every sink, with the inputs and outputs in `work` and the files
    that the file cases write in `files`, and prints the table."""
    ok = True
    width = 28 if len(faros) > 1 else 16
    print(f"faro's time over cat's of the same bytes, median of {RUNS} runs, on CPU {cpus[0]} "
          f"(the pipe's reader too, but in the last column, on CPU {cpus[1]})"
          + (f"; after each slash, {faros[1]}" if len(faros) > 1 else ""))
    print(f"{'cards × shuffles':18}" + "".join(f" | {name:>{width}}" for name, _, _ in SINKS)
          + f" | {'peak RSS':>9}")
    for cards, shuffles in DECKS:
        stdin, out, copy = work / "in", work / "out", files / "copy"
        stdin.write_text(f"{cards} {shuffles}\n")
        run([str(faros[0])], stdin, "file", out, cpus)
        cells = []
        for _, sink, reader in SINKS:
            pair = cpus if reader == "other" else (cpus[0], cpus[0])
            # Each faro, and the floor: cat of faro's output, into the same sink.
            commands = [([str(faro)], stdin) for faro in faros] + [(["cat", str(out)], None)]
            for command, source in commands:  # warm-up
                seconds(command, source, sink, copy, pair)
            times: list[list[float]] = [[] for _ in commands]
            for _ in range(RUNS):
                for which, (command, source) in enumerate(commands):
                    times[which].append(seconds(command, source, sink, copy, pair))
            medians = [statistics.median(t) for t in times]
            ratios = [median / medians[-1] for median in medians[:-1]]
            # The second CPU's column is shown, not judged: how the two commands share
            # the work there is the scheduler's.
            fits = reader == "other" or ratios[0] <= target(cards, sink)
            ok &= fits
            cells.append(" / ".join(f"{ratio:.2f}" for ratio in ratios)
                         + ("" if fits else " MISSED"))
        rss_kib = [peak_kib(faro, stdin) for faro in faros]
        ok &= rss_kib[0] < MEMORY_LIMIT_KIB
        peak = " / ".join(f"{kib / 1024:.2f}" for kib in rss_kib)
        print(f"{f'{cards} × {shuffles}':18}" + "".join(f" | {cell:>{width}}" for cell in cells)
              + f" | {peak} MiB", flush=True)
        out.unlink()
    print(f"targets: at most {NOISE:.1f}, into /dev/null for 0 to 2 cards 2.0; "
          f"peak RSS under {MEMORY_LIMIT_KIB // 1024} MiB")
    print("all targets met" if ok else "some targets missed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
