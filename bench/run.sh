#!/usr/bin/env bash
# Measures how fast faro writes long runs compared with copying the same bytes, and how much
# memory it takes. For each case it times faro and, as the floor, cat of a file that holds
# exactly faro's output, read from the page cache. The two are run in turn, so that a change
# in the machine's load falls on both; the ratio is faro's median time over the floor's.
#
#   FARO_BENCH_RUNS  timed runs of each command (default 21)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${FARO_BENCH_RUNS:-21}
command -v /usr/bin/time >/dev/null || { echo "bench: GNU time is missing (apt-get install time)" >&2; exit 1; }

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$PWD/build/faro" "$work" "$runs" <<'PY'
import statistics, subprocess, sys, time
from pathlib import Path

faro, work, runs = sys.argv[1], Path(sys.argv[2]), int(sys.argv[3])
memory_limit_kib = 4 * 1024
# name, standard input, where the output goes, largest ratio to the floor
cases = [
    ("1000 cards, 100000 shuffles, to /dev/null", "1000 100000", "file", 0.8),
    ("52 cards, 1000000 shuffles, to /dev/null", "52 1000000", "file", 1.4),
    ("1000 cards, 100000 shuffles, into a pipe", "1000 100000", "pipe", 1.05),
    # Headings alone, as in the longest run of all: the build before the deck became data
    # took 5.1x the floor here.
    ("0 cards, 30000000 shuffles, to /dev/null", "0 30000000", "file", 5.0),
]

def seconds(command: str) -> float:
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True)
    return time.perf_counter() - start

ok = True
print(f"{'case':42} {'bytes':>10} {'faro ms':>8} {'floor ms':>9} {'ratio':>6} {'target':>7} {'peak RSS':>9}")
for i, (name, answers, sink, target) in enumerate(cases):
    stdin, out = work / f"{i}.in", work / f"{i}.out"
    stdin.write_text(answers + "\n")
    subprocess.run(f"{faro} < {stdin} > {out}", shell=True, check=True)
    if sink == "pipe":
        commands = [f"{faro} < {stdin} | cat > /dev/null", f"cat {out} | cat > /dev/null"]
    else:
        commands = [f"{faro} < {stdin} > /dev/null", f"cat {out} > /dev/null"]
    for command in commands * 3:  # warm-up
        seconds(command)
    times = [[], []]
    for _ in range(runs):
        for which, command in enumerate(commands):
            times[which].append(seconds(command))
    faro_s, floor_s = (statistics.median(t) for t in times)
    rss = work / f"{i}.rss"
    subprocess.run(f"/usr/bin/time -f %M -o {rss} {faro} < {stdin} > /dev/null", shell=True,
                   check=True)
    rss_kib = int(rss.read_text().split()[-1])
    ratio = faro_s / floor_s
    fits = ratio <= target and rss_kib < memory_limit_kib
    ok &= fits
    print(f"{name:42} {out.stat().st_size:10} {faro_s * 1e3:8.1f} {floor_s * 1e3:9.1f} "
          f"{ratio:5.2f}x {'<= ' + str(target) + 'x':>7} {rss_kib / 1024:5.2f} MiB "
          f"{'ok' if fits else 'MISSED'}", flush=True)
print("all targets met" if ok else "some targets missed")
sys.exit(0 if ok else 1)
PY
