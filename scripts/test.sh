#!/usr/bin/env bash
# Installs what the tests need (scripts/setup.sh), then builds faro and runs every suite:
# the optimized build, the sanitizer build, clang-format and clang-tidy, the microbenchmark's
# build, a bounded fuzzing run, and the Windows build under Wine. A failing suite does not
# stop the others; the last line counts every test, and the exit status is 1 if any failed.
#
#   FARO_FUZZ_SECONDS  how long the fuzzer runs (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${FARO_FUZZ_SECONDS:-60}
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }

passed=0
failed=0
skipped=0
# Runs ctest with the given preset and adds its counts, read from its JUnit report, to the
# totals; a test that did not run counts as skipped, never as passed.
run_ctest() {
  local report counts total failures disabled skips
  report=$(mktemp)
  ctest --preset "$1" --output-junit "$report" || true
  counts=$(python3 -c 'import sys, xml.etree.ElementTree as et
suite = et.parse(sys.argv[1]).getroot()
print(*(suite.get(key) for key in ("tests", "failures", "disabled", "skipped")))' "$report" 2>/dev/null || true)
  rm -f "$report"
  if [ -z "$counts" ]; then
    echo "FAILED: ctest --preset $1 wrote no report" >&2
    failed=$((failed + 1))
    return
  fi
  read -r total failures disabled skips <<<"$counts"
  skips=$((skips + disabled))
  passed=$((passed + total - failures - skips))
  failed=$((failed + failures))
  skipped=$((skipped + skips))
}
# Runs one check that is not a ctest test and counts it as one test.
check() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $*" >&2; fi
}

step "installing what is missing"
bash scripts/setup.sh

step "optimized build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
run_ctest release

step "AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
run_ctest asan

step "clang-format and clang-tidy"
check clang-format --dry-run --Werror src/*.cc src/*.h tests/*.cc tests/*.h fuzz/*.cc bench/*.cc
# The Windows side is checked by its own compiler; this build does not compile it.
check clang-tidy --quiet -p build $(ls src/*.cc | grep -v _windows)

step "microbenchmark build"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"

step "fuzzing for ${fuzz_seconds} s"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
mkdir -p build-fuzz/corpus
check build-fuzz/fuzz/dialogue_fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
  build-fuzz/corpus fuzz/corpus

step "Windows faro.exe under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
run_ctest windows

step "summary"
echo "${passed} passed, ${failed} failed, ${skipped} skipped"
[ "$failed" -eq 0 ]
