#!/usr/bin/env bash
# Installs what the tier's tests need (scripts/setup.sh), then builds faro and runs its suites.
#
#   bash scripts/test.sh          every suite: the optimized build and all its suites,
#                                 clang-tidy over what that build compiled, the sanitizer
#                                 build, the coverage build with gcovr's report of every line
#                                 and branch of src/, clang-format, the microbenchmark's
#                                 build, a bounded fuzzing run, and the Windows builds under
#                                 Wine, a coverage build among them
#   bash scripts/test.sh quick    the run before each commit: the optimized build, without
#                                 clang-tidy, and its suites but the packages'
#
# Each build is made in a folder of its own, build-ci-NAME, apart from the builds a person
# makes. A failing build or suite does not stop the others; the last line counts every
# test, a failed build as one failed test, and the exit status is 1 if any failed. Each
# step's heading is followed, at its end, by the seconds it took.
#
#   FARO_FUZZ_SECONDS  how long the fuzzer runs (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

tier=${1:-full}
case $tier in
  quick | full) ;;
  *)
    echo "usage: bash scripts/test.sh [quick]" >&2
    exit 2
    ;;
esac
fuzz_seconds=${FARO_FUZZ_SECONDS:-60}

step_name=
step_start=$SECONDS
# Ends the step before, saying how long it took, and starts the step named by the arguments.
step() {
  [ -z "$step_name" ] || printf '=== %s: %d s\n' "$step_name" $((SECONDS - step_start))
  step_name=$*
  step_start=$SECONDS
  [ -z "$step_name" ] || printf '\n=== %s\n' "$step_name"
}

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
# Configures and builds the preset ci-NAME, with warnings as errors, in build-ci-NAME. A build
# that fails counts as one failed test, so that nothing passes on an earlier build's programs.
build() {
  rm -f "build-ci-$1/junit.xml"
  if cmake --preset "ci-$1" >/dev/null && cmake --build "build-ci-$1"; then
    return 0
  fi
  echo "FAILED: the $1 build" >&2
  failed=$((failed + 1))
  return 1
}
# Runs the test preset PRESET (ci-NAME unless given) of the build ci-NAME, which leaves its
# JUnit report in build-ci-NAME, and counts its tests.
run_tests() {
  local dir=build-ci-$1
  ctest --preset "${2:-ci-$1}" || true
  if ! add_counts "$dir/junit.xml"; then
    echo "FAILED: the $1 build's tests left no report" >&2
    failed=$((failed + 1))
  fi
}
# Builds ci-NAME and runs its tests, unless the build failed.
build_and_test() {
  if build "$1"; then run_tests "$1"; fi
}
# Runs clang-tidy on every file that the build ci-NAME compiled, as that build compiled it,
# one file to each CPU at a time; fails on any finding.
tidy() {
  local list='import json, sys; print(*(e["file"] for e in json.load(sys.stdin)), sep="\n")'
  python3 -c "$list" <"build-ci-$1/compile_commands.json" |
    xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "build-ci-$1" \
      2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2)
}
# Whether the JUnit report REPORT holds any test that ran, neither disabled nor skipped.
ran_any() {
  local total failures disabled skips
  read -r total failures disabled skips <<<"$(python3 scripts/junit_counts.py "$1" 2>/dev/null ||
    echo 0 0 0 0)"
  [ $((total - disabled - skips)) -gt 0 ]
}
# Ends the last step and prints the counts; fails if any test failed.
summary() {
  step
  echo "${passed} passed, ${failed} failed, ${skipped} skipped"
  [ "$failed" -eq 0 ]
}

step "installing what is missing"
bash scripts/setup.sh "$tier"

if [ "$tier" = quick ]; then
  step "optimized build and its suites but the packages'"
  if build release; then run_tests release ci-quick; fi
  summary
  exit
fi

step "optimized build and tests"
release_built=false
if build release; then
  release_built=true
  run_tests release
fi

# clang-tidy reads the optimized build's compile commands: every file of src/ but the
# Windows side, of tests/ with the looser checks of tests/.clang-tidy, and of fuzz/. A
# finding fails the step.
step "clang-tidy"
if $release_built; then
  check tidy release
else
  echo "FAILED: clang-tidy, which needs the optimized build" >&2
  failed=$((failed + 1))
fi

step "AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
build_and_test asan

step "coverage build, its tests and gcovr's report"
build_and_test coverage

step "clang-format"
check clang-format --dry-run --Werror src/*.cc src/*.h tests/*.cc tests/*.h fuzz/*.cc bench/*.cc

step "microbenchmark build"
if build bench; then passed=$((passed + 1)); fi

step "fuzzing for ${fuzz_seconds} s"
if build fuzz; then
  mkdir -p build-ci-fuzz/corpus
  check build-ci-fuzz/fuzz/dialogue_fuzzer -max_total_time="$fuzz_seconds" \
    -print_final_stats=1 -artifact_prefix=build-ci-fuzz/ build-ci-fuzz/corpus fuzz/corpus
fi

step "Windows faro.exe under Wine"
build_and_test windows

step "Windows coverage build under Wine and gcovr's report"
build_and_test windows-coverage

# The 64-bit build stands in for faro.exe only where this kernel runs no 32-bit program,
# so that the Windows code is tested there too; where faro.exe's tests ran, it is not built.
if ! ran_any build-ci-windows/junit.xml; then
  step "64-bit Windows faro.exe under Wine, as this kernel runs no 32-bit program"
  build_and_test windows64
fi

step "summary"
if ran_any build-ci-windows/junit.xml; then
  echo "Windows: faro.exe, the shipped 32-bit build, tested under Wine's 32-bit half"
elif ran_any build-ci-windows64/junit.xml; then
  echo "Windows: the 64-bit build tested under Wine's 64-bit half; this kernel runs no" \
    "32-bit program, so the shipped faro.exe was not run"
else
  echo "Windows: no build tested"
fi
summary
