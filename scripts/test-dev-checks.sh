#!/usr/bin/env bash
# Runs the whole suite once with development checks on: the library checks its own invariants
# as it goes (every URL a Uri is made of has consistent component positions) and aborts on a
# violation. Then rebuilds the ordinary add-on.
set -euo pipefail
cd "$(dirname "$0")/.."

# `cmake-js compile` keeps an existing configuration: options take effect only through configure.
addon_with() {
  npx cmake-js configure --log-level error "--CDZPD_DEV_CHECKS=$1" >/dev/null
  npx cmake-js build --log-level error >/dev/null
}
restore() { addon_with OFF; }
trap restore EXIT

addon_with ON
cmake -S . -B build-dev-checks -DZPD_TESTS=ON -DZPD_DEV_CHECKS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-dev-checks -j "$(nproc)" >/dev/null
for test in build-dev-checks/*_test; do
  echo "== $test"
  "$test" --gtest_brief=1
done
mapfile -t js_tests < <(ls test/js/*.test.mjs test/js/conformance/*.test.mjs | grep -v native.test.mjs)
node --test "${js_tests[@]}"
