#!/usr/bin/env bash
# Builds Tarvo with its tests and runs every test, the window checks under Xvfb included.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
build_tarvo -DTARVO_TESTS=ON -DTARVO_BENCH=ON
# Every parser of outside input over its seed corpus and a few seconds more.
bash "$TARVO_ROOT/scripts/fuzz.sh" 3
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 300 "$@"
