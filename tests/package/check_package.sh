#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR, checks it with lintian, unpacks it
# and runs the unpacked program: --version, and its main window under Xvfb.
# Usage: check_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$(readlink -f "$1")"
build="$(readlink -f "$2")"
work="$(mktemp -d "${TMPDIR:-/tmp}/tarvo-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT

for tool in cpack lintian dpkg-deb dpkg-shlibdeps desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/test.sh"; exit 1; }
done

desktop-file-validate "$src/packaging/tarvo.desktop"

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"; exit 1; }
version="$(sed -n 's/^project(tarvo VERSION \([^ ]*\).*/\1/p' "$src/CMakeLists.txt")"
deb="$work/out/tarvo_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $deb:"; ls "$work/out"; exit 1; }

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for d in hamradio-files libgtk2.0-0 libcurl4 libpugixml1v5 libpulse0; do
  grep -q "$d" <<<"$depends" || { echo "Depends lacks $d"; exit 1; }
done

# Errors fail the check; warnings and notes are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" || { echo "lintian reports errors"; exit 1; }

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/tarvo usr/share/tarvo/prefix.dat usr/share/tarvo/default.macro usr/share/tarvo/world-outlines.txt \
         usr/share/applications/tarvo.desktop usr/share/icons/hicolor/scalable/apps/tarvo.svg \
         usr/share/icons/hicolor/48x48/apps/tarvo.png usr/share/man/man1/tarvo.1.gz; do
  [ -e "$work/root/$f" ] || { echo "package lacks /$f"; exit 1; }
done
got="$("$work/root/usr/bin/tarvo" --version)"
[ "$got" = "tarvo $version" ] || { echo "--version printed '$got'"; exit 1; }
env -u DISPLAY "$work/root/usr/bin/tarvo" --help | grep -q 'tarvo \[--simulate\] \[--queue-key=KEY\] \[NAME\]' ||
  { echo "--help lacks the command line"; exit 1; }

# The dependency's country file, where the package's link expects it.
if [ -f /usr/share/hamradio-files/cty.dat ]; then
  mkdir -p "$work/root/usr/share/hamradio-files"
  ln -s /usr/share/hamradio-files/cty.dat "$work/root/usr/share/hamradio-files/cty.dat"
fi
"$src/tests/gui/run_gui_test.sh" "$work/root/usr/bin/tarvo" "$src/tests/package/installed_window.py"
