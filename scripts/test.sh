#!/usr/bin/env bash
# Builds Kellmark and runs every test: once as built (in build/), once under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-sanitize/). Installs what is missing first.
# Jobs: CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL, every core by default.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
. scripts/common.sh

configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELLMARK_TESTS=ON -DKELLMARK_BENCH=ON \
  -DKELLMARK_SANITIZE=OFF -DKELLMARK_FUZZ=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build
(cd build && ctest --output-on-failure)

configure build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKELLMARK_TESTS=ON -DKELLMARK_BENCH=OFF \
  -DKELLMARK_SANITIZE=ON -DKELLMARK_FUZZ=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-sanitize
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-sanitize && ctest --output-on-failure)
