#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, development checks on) and runs each once
# over its seed corpus: seconds, and a seed that crashes or breaks an invariant fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-fuzz -DZPD_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null
for source in fuzz/*_fuzzer.cpp; do
  target=$(basename "$source" .cpp)
  seeds=(fuzz/seeds/"$target"/*)
  echo "== $target over ${#seeds[@]} seeds"
  "build-fuzz/$target" -artifact_prefix="build-fuzz/$target-" "${seeds[@]}" 2>&1 | tail -n 1
  test "${PIPESTATUS[0]}" -eq 0
done
