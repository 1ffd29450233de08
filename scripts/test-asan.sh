#!/usr/bin/env bash
# Builds the add-on and the C++ tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite under them (the conformance tests included); then rebuilds the ordinary
# add-on. The C++ test binaries run with leak detection on; Node itself leaks by design at exit,
# so the JavaScript tests run without it.
set -euo pipefail
cd "$(dirname "$0")/.."

asan_runtime=$(gcc -print-file-name=libasan.so)
# A small quarantine: the default 256 MB one makes the memory-bound lifetime test see freed
# memory held back by the sanitizer as growth.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

source scripts/addon-options.sh
restore() { addon_with ZPD_SANITIZE=OFF; }
trap restore EXIT

addon_with ZPD_SANITIZE=ON
cmake -S . -B build-asan -DZPD_TESTS=ON -DZPD_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-asan -j "$(nproc)" >/dev/null
for test in build-asan/*_test; do
  echo "== $test"
  ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=1 "$test" --gtest_brief=1
done
# Node itself is not instrumented: the runtime must be loaded first. The C++ tests ran above.
mapfile -t tests < <(js_tests)
LD_PRELOAD="$asan_runtime" node --test "${tests[@]}"
