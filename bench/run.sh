#!/usr/bin/env bash
# Measures how fast faro writes long runs compared with copying the same bytes, and how much
# memory it takes. For each case it times faro and, as the floor, cat of a file that holds
# exactly faro's output, then prints faro's median time over the floor's and faro's peak
# resident memory. Needs hyperfine and GNU time.
#
#   FARO_BENCH_RUNS  timed runs of each command (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${FARO_BENCH_RUNS:-15}
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (apt-get install hyperfine time)" >&2; exit 1; }
done

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
faro=$PWD/build/faro
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | standard input | where the output goes | largest ratio to the floor
cases=(
  "1000 cards, 100000 shuffles, to /dev/null|1000 100000|file|3"
  "52 cards, 1000000 shuffles, to /dev/null|52 1000000|file|4"
  "1000 cards, 100000 shuffles, into a pipe|1000 100000|pipe|3"
)

results=$work/results.tsv
for i in "${!cases[@]}"; do
  IFS='|' read -r name answers sink target <<<"${cases[$i]}"
  printf '%s\n' "$answers" >"$work/$i.in"
  "$faro" <"$work/$i.in" >"$work/$i.out"
  if [ "$sink" = pipe ]; then
    run_faro="$faro < $work/$i.in | cat > /dev/null"
    run_floor="cat $work/$i.out | cat > /dev/null"
  else
    run_faro="$faro < $work/$i.in > /dev/null"
    run_floor="cat $work/$i.out > /dev/null"
  fi
  echo "--- $name ($(stat -c %s "$work/$i.out") bytes)" >&2
  hyperfine --style basic --warmup 3 --runs "$runs" --export-json "$work/$i.json" \
    "$run_faro" "$run_floor" >&2
  /usr/bin/time -f %M -o "$work/$i.rss" "$faro" <"$work/$i.in" >/dev/null
  printf '%s\t%s\t%s\t%s\n' "$name" "$work/$i.json" "$(tail -n 1 "$work/$i.rss")" "$target" >>"$results"
done

python3 - "$results" <<'PY'
import json, statistics, sys

memory_limit_kib = 4 * 1024
ok = True
print(f"\n{'case':44} {'faro ms':>8} {'floor ms':>9} {'ratio':>6} {'target':>7} {'peak RSS':>9}")
for row in open(sys.argv[1]):
    name, path, rss_kib, target = row.rstrip("\n").split("\t")
    faro, floor = (statistics.median(r["times"]) for r in json.load(open(path))["results"])
    ratio = faro / floor
    fits = ratio <= float(target) and int(rss_kib) < memory_limit_kib
    ok &= fits
    print(f"{name:44} {faro * 1e3:8.1f} {floor * 1e3:9.1f} {ratio:5.2f}x {'<= ' + target + 'x':>7} "
          f"{int(rss_kib) / 1024:6.2f} MiB {'ok' if fits else 'MISSED'}")
print("all targets met" if ok else "some targets missed")
PY
