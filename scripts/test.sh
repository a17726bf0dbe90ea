#!/usr/bin/env bash
# Builds Tarvo with its tests (warnings are errors) and runs every test, the window checks
# under Xvfb included; then the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests that start threads under ThreadSanitizer, each
# in a build folder of its own beside the main one. TARVO_SANITIZERS=0 leaves those two out.
# Arguments go to the main ctest run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
JOBS=$(nproc 2>/dev/null || echo 2)
build_tarvo -DTARVO_TESTS=ON -DTARVO_BENCH=ON -DTARVO_WERROR=ON
# Every parser of outside input over its seed corpus and a few seconds more.
bash "$TARVO_ROOT/scripts/fuzz.sh" 3
# The independent ADIF reader that the exchange tests read our exports with.
# Some machines have a node build that brings its own npm: install only what is missing.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  install_packages nodejs npm
fi
if [ ! -d "$BUILD_DIR/npm/node_modules/adif-parser-ts" ]; then
  timeout 180 npm install --silent --no-audit --no-fund --prefix "$BUILD_DIR/npm" adif-parser-ts@0.7.7 ||
    echo "adif-parser-ts could not be installed: the ADIF read-back tests will skip"
fi
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" --timeout 300 "$@")

[ "${TARVO_SANITIZERS:-1}" = 0 ] && exit 0

# Sanitizer builds: only what they run, lightly optimised, line tables for the reports.
sanitized_build() {
  local dir=$1 sanitize=$2 target=$3
  cmake -S "$TARVO_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
    -DTARVO_TESTS=ON -DTARVO_BENCH=OFF -DTARVO_WERROR=ON -DTARVO_SANITIZE="$sanitize" >/dev/null
  cmake --build "$dir" -j "$JOBS" --target "$target"
}

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
sanitized_build "$BUILD_DIR-asan" address,undefined tarvo_tests
# The ADIF read-back tests find the independent reader installed above.
[ -d "$BUILD_DIR/npm" ] && ln -sfn "$BUILD_DIR/npm" "$BUILD_DIR-asan/npm"
(cd "$BUILD_DIR-asan" &&
  ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions="$TARVO_ROOT/scripts/lsan.supp" \
    ctest --output-on-failure -j "$JOBS" --timeout 300 -LE gui -E '^build\.')

echo "== ThreadSanitizer"
sanitized_build "$BUILD_DIR-tsan" thread tarvo_thread_tests
(cd "$BUILD_DIR-tsan" && ctest --output-on-failure --timeout 600 -L threads)
