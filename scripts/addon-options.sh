# Sourced by the scripts that run the suite in a special build of the add-on.
# `cmake-js compile` keeps an existing configuration: options take effect only through configure.
# addon_with OPTION=VALUE...: reconfigures and builds the add-on with those CMake options.
addon_with() {
  local defines=()
  for option in "$@"; do defines+=("--CD$option"); done
  npx cmake-js configure --log-level error "${defines[@]}" >/dev/null
  npx cmake-js build --log-level error >/dev/null
  for option in "$@"; do
    grep -q "^${option%%=*}:BOOL=${option#*=}\$" build/CMakeCache.txt || {
      echo "the add-on was not built with $option" >&2
      return 1
    }
  done
}
# The JavaScript tests to run against such a build: all but the one that builds the C++ tests.
js_tests() { ls test/js/*.test.mjs test/js/conformance/*.test.mjs | grep -v native.test.mjs; }
