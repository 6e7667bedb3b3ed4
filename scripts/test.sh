#!/usr/bin/env bash
# Builds faro and runs every test suite: the optimized build, the sanitizer build, clang-format
# and clang-tidy, a bounded fuzzing run, and the Windows build under Wine where its tools are
# installed.
#
#   FARO_FUZZ_SECONDS  how long the fuzzer runs (default 60)
#   CI=true            every suite must run: a missing tool fails instead of skipping
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${FARO_FUZZ_SECONDS:-60}
strict=false
[ "${CI:-}" = true ] && strict=true
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }
# Runs ctest with the given preset and adds its test count to the total.
passed=0
run_ctest() {
  local log
  log=$(mktemp)
  ctest --preset "$1" | tee "$log"
  passed=$((passed + $(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log")))
  rm -f "$log"
}
skipped() {
  if $strict; then
    echo "FAILED: $1 (CI runs every suite)" >&2
    exit 1
  fi
  echo "SKIPPED: $1"
}

step "optimized build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
run_ctest release

step "AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
run_ctest asan

step "clang-format and clang-tidy"
clang-format --dry-run --Werror src/*.cc src/*.h tests/*.cc tests/*.h fuzz/*.cc bench/*.cc
if command -v clang-tidy >/dev/null; then
  # The Windows side is checked by its own compiler; this build does not compile it.
  clang-tidy --quiet -p build $(ls src/*.cc | grep -v _windows)
else
  skipped "clang-tidy is not installed"
fi

step "fuzzing for ${fuzz_seconds} s"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
mkdir -p build-fuzz/corpus
build-fuzz/fuzz/dialogue_fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
  build-fuzz/corpus fuzz/corpus

step "Windows faro.exe under Wine"
if command -v i686-w64-mingw32-g++ >/dev/null && command -v wine >/dev/null; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs"
  run_ctest windows
else
  skipped "the Windows suite needs i686-w64-mingw32-g++ and wine (see README)"
fi

step "all suites passed"
echo "ctest: ${passed} passed, 0 failed"
