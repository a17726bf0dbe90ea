#!/usr/bin/env bash
# Builds Tarvo and starts it. Without a configured radio it starts with the
# simulated K3, so Connect shows a live radio at once.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}"
build_tarvo -DTARVO_TESTS=OFF -DTARVO_BENCH=OFF

conf="${HOME}/tarvo/tarvo.conf"
[ -f "$BUILD_DIR/tarvo.conf" ] && conf="$BUILD_DIR/tarvo.conf"
args=()
if ! grep -q '<Com_Port Value=' "$conf" 2>/dev/null; then
  args+=(--simulate)
fi
exec "$BUILD_DIR/tarvo" "${args[@]}" "$@"
