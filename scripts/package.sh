#!/usr/bin/env bash
# Builds the Debian package tarvo_VERSION_ARCH.deb in build-package/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
BUILD_DIR="$TARVO_ROOT/build-package"
build_tarvo -DCMAKE_BUILD_TYPE=Release -DTARVO_TESTS=OFF -DTARVO_BENCH=OFF
cd "$BUILD_DIR"
cpack -G DEB >/dev/null
ls "$BUILD_DIR"/tarvo_*.deb
