#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds the libFuzzer targets with clang (ASan and
# UBSan on) into build-fuzz/ and runs each for SECONDS (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-10}
scripts/build.sh build-fuzz -DVELLMOOR_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
status=0
while read -r target; do
  [ -n "$target" ] || continue
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$target" ] && seeds=("fuzz/seeds/$target")
  echo "fuzz: $target for ${secs}s"
  # A fixed seed makes a run repeatable: a slower machine explores a prefix of
  # what a faster one explored with the same seed and corpus.
  if ! build-fuzz/fuzz/"$target" -seed=1 -max_total_time="$secs" -max_len=65536 -print_final_stats=0 \
       "$corpus" "${seeds[@]}" >build-fuzz/"$target".log 2>&1; then
    echo "fuzz: $target FAILED"; tail -n 40 build-fuzz/"$target".log; status=1
  fi
done < build-fuzz/fuzz_targets.txt
exit $status
