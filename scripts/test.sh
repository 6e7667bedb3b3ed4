#!/usr/bin/env bash
# Installs what the tests need (scripts/setup.sh), then builds faro and runs every suite:
# the optimized build, which runs clang-tidy on each file it compiles, the sanitizer build,
# the coverage build with gcovr's report of every line and branch of src/, clang-format, the
# microbenchmark's build, a bounded fuzzing run, and the Windows builds under Wine, a
# coverage build among them. Each builds in a folder of its own, build-ci-NAME, apart from
# the builds a person makes. A failing build or suite does not stop the others; the last
# line counts every test, a failed build as one failed test, and the exit status is 1 if
# any failed.
#
#   FARO_FUZZ_SECONDS  how long the fuzzer runs (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${FARO_FUZZ_SECONDS:-60}

step() { printf '\n=== %s\n' "$*"; }

passed=0
failed=0
skipped=0
# Adds the counts of the JUnit report REPORT to the totals; a test that did not run counts
# as skipped, never as passed. Returns 1 if there is no report.
add_counts() {
  local counts total failures disabled skips
  counts=$(python3 scripts/junit_counts.py "$1" 2>/dev/null || true)
  [ -n "$counts" ] || return 1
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
# Runs the workflow preset ci-NAME: configures and builds NAME with warnings as errors in
# build-ci-NAME and, with "tests", runs its tests, whose JUnit report it leaves there. A
# build that fails counts as one failed test and runs no tests, so that nothing passes on
# an earlier build's programs.
workflow() {
  local name=$1 dir=
  [ "${2:-}" != tests ] || dir=build-ci-$name
  [ -z "$dir" ] || rm -f "$dir/junit.xml"
  if cmake --workflow --preset "ci-$name" && [ -z "$dir" ]; then
    return 0
  fi
  if [ -n "$dir" ] && add_counts "$dir/junit.xml"; then
    return 0
  fi
  echo "FAILED: the $name build" >&2
  failed=$((failed + 1))
  return 1
}

step "installing what is missing"
bash scripts/setup.sh

step "optimized build and tests"
workflow release tests || true

step "AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
workflow asan tests || true

step "coverage build, its tests and gcovr's report"
workflow coverage tests || true

step "clang-format"
check clang-format --dry-run --Werror src/*.cc src/*.h tests/*.cc tests/*.h fuzz/*.cc bench/*.cc

step "microbenchmark build"
if workflow bench; then passed=$((passed + 1)); fi

step "fuzzing for ${fuzz_seconds} s"
if workflow fuzz; then
  mkdir -p build-ci-fuzz/corpus
  check build-ci-fuzz/fuzz/dialogue_fuzzer -max_total_time="$fuzz_seconds" \
    -print_final_stats=1 -artifact_prefix=build-ci-fuzz/ build-ci-fuzz/corpus fuzz/corpus
fi

step "Windows faro.exe under Wine"
workflow windows tests || true

step "Windows coverage build under Wine and gcovr's report"
workflow windows-coverage tests || true

step "64-bit Windows faro.exe under Wine, tested where 32-bit programs cannot run"
workflow windows64 tests || true

# Whether the JUnit report REPORT holds any test that ran, neither disabled nor skipped.
ran_any() {
  local total failures disabled skips
  read -r total failures disabled skips <<<"$(python3 scripts/junit_counts.py "$1" 2>/dev/null ||
    echo 0 0 0 0)"
  [ $((total - disabled - skips)) -gt 0 ]
}

step "summary"
if ran_any build-ci-windows/junit.xml; then
  echo "Windows: faro.exe, the shipped 32-bit build, tested under Wine's 32-bit half"
elif ran_any build-ci-windows64/junit.xml; then
  echo "Windows: the 64-bit build tested under Wine's 64-bit half; this kernel runs no" \
    "32-bit program, so the shipped faro.exe was not run"
else
  echo "Windows: no build tested"
fi
echo "${passed} passed, ${failed} failed, ${skipped} skipped"
[ "$failed" -eq 0 ]
