#!/usr/bin/env bash
# Builds Tarvo with its tests and runs every test, the window checks under Xvfb included.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
build_tarvo -DTARVO_TESTS=ON -DTARVO_BENCH=ON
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
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 300 "$@"
