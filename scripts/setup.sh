#!/usr/bin/env bash
# Installs what building and testing Tarvo needs, then configures and builds it.
# Sourced by scripts/run.sh and scripts/test.sh; BUILD_DIR may be set by the caller.
set -euo pipefail

TARVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$TARVO_ROOT/build}"

BUILD_PACKAGES=(g++ cmake make pkg-config libgtk2.0-dev libpugixml-dev libcurl4-openssl-dev
  libtelnet-dev libfmt-dev hamradio-files libpulse-dev libcairo2-dev libmosquitto-dev)
TEST_PACKAGES=(clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest libbenchmark-dev python3 xvfb xdotool
  x11-utils imagemagick fonts-dejavu-core dbus-daemon dbus-bin at-spi2-core libatk-adaptor
  libgail-common python3-pyatspi gir1.2-pango-1.0 vsftpd lintian desktop-file-utils
  fldigi libhamlib-utils pulseaudio pulseaudio-utils clang-format openbox wsjtx trustedqsl mosquitto mosquitto-clients)
# What building the Debian package needs beyond the build.
PACKAGE_PACKAGES=(dpkg-dev file fakeroot)

install_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_tarvo() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake -S "$TARVO_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$BUILD_DIR" -j "$jobs"
}
