#!/usr/bin/env bash
# Runs the whole suite once with development checks on: the library checks its own invariants
# as it goes (every URL a Uri is made of has consistent component positions) and aborts on a
# violation. Then rebuilds the ordinary add-on.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/addon-options.sh
restore() { addon_with ZPD_DEV_CHECKS=OFF; }
trap restore EXIT

addon_with ZPD_DEV_CHECKS=ON
cmake -S . -B build-dev-checks -DZPD_TESTS=ON -DZPD_DEV_CHECKS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-dev-checks -j "$(nproc)" >/dev/null
for test in build-dev-checks/*_test; do
  echo "== $test"
  "$test" --gtest_brief=1
done
mapfile -t tests < <(js_tests)
node --test "${tests[@]}"
