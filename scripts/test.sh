#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice (a normal
# build, and one under AddressSanitizer and UndefinedBehaviorSanitizer), runs
# the threaded tests under ThreadSanitizer, then gives each fuzz target a short
# run. Widget tests need a display: the whole
# suite runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
scripts/install-deps.sh

export GDK_SCALE=1 GDK_DPI_SCALE=1 NO_AT_BRIDGE=1
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
jobs=$(nproc 2>/dev/null || echo 2)
stage() { echo "== $1 (at $(( $(date +%s) - start ))s)"; }

run_suite() {  # run_suite DIR
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$1" --output-on-failure -j"$jobs" --timeout 300
}

stage "normal build"
scripts/build.sh build
run_suite build

stage "sanitizer build (ASan + UBSan)"
scripts/build.sh build-asan -DVELLMOOR_SANITIZE=ON
run_suite build-asan

stage "thread sanitizer build (threaded tests only)"
scripts/build.sh build-tsan -DVELLMOOR_TSAN=ON -DVELLMOOR_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan -L threaded --output-on-failure -j"$jobs" --timeout 300

stage "fuzz targets"
scripts/fuzz.sh "${FUZZ_SECONDS:-5}"

echo "all test stages passed in $(( $(date +%s) - start ))s"
