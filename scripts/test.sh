#!/usr/bin/env bash
# Installs what the tests need (scripts/setup.sh), then builds faro and runs every suite:
# the optimized build, the sanitizer build, clang-format and clang-tidy, the microbenchmark's
# build, a bounded fuzzing run, and the Windows build under Wine. A failing build or suite
# does not stop the others; the last line counts every test, a failed build as one failed
# test, and the exit status is 1 if any failed.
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
# Configures and builds a preset, warnings as errors; a build that fails counts as one
# failed test, and the suites of that build are not run, so that nothing passes on an
# earlier build's programs.
build() {
  if cmake --preset "$1" -DFARO_WERROR=ON >/dev/null && cmake --build --preset "$1" -j "$jobs"; then
    return 0
  fi
  echo "FAILED: the $1 build" >&2
  failed=$((failed + 1))
  return 1
}

step "installing what is missing"
bash scripts/setup.sh

step "optimized build and tests"
if build release; then run_ctest release; fi

step "AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
if build asan; then run_ctest asan; fi

step "clang-format and clang-tidy"
check clang-format --dry-run --Werror src/*.cc src/*.h tests/*.cc tests/*.h fuzz/*.cc bench/*.cc
# The Windows side is checked by its own compiler; this build does not compile it.
# clang-tidy counts the warnings it skipped in headers not ours on standard error; only
# its findings are shown.
tidy() { clang-tidy --quiet -p build "$@" 2> >(grep -v '^[0-9]* warnings generated\.$' >&2); }
check tidy $(ls src/*.cc | grep -v _windows)

step "microbenchmark build"
if build bench; then passed=$((passed + 1)); fi

step "fuzzing for ${fuzz_seconds} s"
if build fuzz; then
  mkdir -p build-fuzz/corpus
  check build-fuzz/fuzz/dialogue_fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/corpus
fi

step "Windows faro.exe under Wine"
if build windows; then run_ctest windows; fi

step "summary"
echo "${passed} passed, ${failed} failed, ${skipped} skipped"
[ "$failed" -eq 0 ]
