#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and runs each
# for a fixed time, starting from its seeds in tests/fuzz/corpus/<target> (crash inputs kept there too).
#   scripts/fuzz.sh          10 minutes a target, for developers
#   scripts/fuzz.sh 30       30 seconds a target, as CI runs it
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
scripts/deps.sh
. scripts/common.sh

CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELLMARK_FUZZ=ON -DKELLMARK_TESTS=OFF -DKELLMARK_BENCH=OFF -DKELLMARK_SANITIZE=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086
cmake --build build-fuzz --target $targets

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for t in $targets; do
  work="build-fuzz/corpus/$t"
  mkdir -p "$work" "build-fuzz/crashes/$t"
  echo "== $t: ${seconds}s"
  if ! build-fuzz/tests/fuzz/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$t/" "$work" "tests/fuzz/corpus/$t" \
       >"build-fuzz/$t.log" 2>&1; then
    echo "!! $t failed; its input is in build-fuzz/crashes/$t:"
    tail -n 40 "build-fuzz/$t.log"
    status=1
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|cov: ' "build-fuzz/$t.log" | tail -n 3 || true
done
exit $status
