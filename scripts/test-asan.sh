#!/usr/bin/env bash
# Builds the add-on and the C++ tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite under them; then rebuilds the ordinary add-on.
set -euo pipefail
cd "$(dirname "$0")/.."

asan_runtime=$(gcc -print-file-name=libasan.so)
# A small quarantine: the default 256 MB one makes the memory-bound lifetime test see freed
# memory held back by the sanitizer as growth.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

restore() { npx cmake-js compile --log-level error --CDZPD_SANITIZE=OFF >/dev/null; }
trap restore EXIT

npx cmake-js compile --log-level error --CDZPD_SANITIZE=ON
cmake -S . -B build-asan -DZPD_TESTS=ON -DZPD_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-asan -j "$(nproc)" >/dev/null
for test in build-asan/*_test; do
  echo "== $test"
  "$test" --gtest_brief=1
done
# Node itself is not instrumented: the runtime must be loaded first. The C++ tests ran above.
LD_PRELOAD="$asan_runtime" node --test $(ls test/js/*.test.mjs | grep -v native.test.mjs)
