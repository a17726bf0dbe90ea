#!/usr/bin/env bash
# Runs one window check: PROGRAM under a private X server (Xvfb) and a private
# D-Bus session with the accessibility bridge, driven by TEST.py through AT-SPI.
# Usage: run_gui_test.sh PROGRAM TEST.py
# Exits with the test's status (1 when Xvfb cannot start).
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 PROGRAM TEST.py" >&2
  exit 2
fi
program="$(readlink -f "$1")"
test_script="$(readlink -f "$2")"

work="$(mktemp -d "${TMPDIR:-/tmp}/tarvo-gui.XXXXXX")"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display and writes its number to the descriptor. Without
# -noreset the server resets whenever its last client leaves (the readiness
# probe below, a daemon of the accessibility bus) and refuses connections meanwhile.
Xvfb -nolisten tcp -noreset -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
  display="$(head -n1 "$work/display" 2>/dev/null)"
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
# The number can come before the server takes clients; wait until it does.
ready=""
for _ in $(seq 100); do
  if xdpyinfo -display ":$display" >/dev/null 2>&1; then ready=1; break; fi
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "Xvfb on :$display takes no clients:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

mkdir -p "$work/home"
unset NO_AT_BRIDGE
export HOME="$work/home"
export TARVO_GUI_ARTIFACTS="${TARVO_GUI_ARTIFACTS:-$work/artifacts}"
mkdir -p "$TARVO_GUI_ARTIFACTS"

# The session bus starts after DISPLAY is set: the accessibility daemons
# inherit its environment. The test bounds its own waits; this is the last resort.
DISPLAY=":$display" timeout -k 5 "${TARVO_GUI_TIMEOUT:-150}" dbus-run-session -- \
  env GTK_MODULES=gail:atk-bridge /usr/bin/python3 "$test_script" "$program"
status=$?
if [ "$status" -ne 0 ] && [ -d "$TARVO_GUI_ARTIFACTS" ]; then
  for f in "$TARVO_GUI_ARTIFACTS"/*; do
    [ -f "$f" ] || continue
    case "$f" in
      *.png) echo "screenshot: $f (removed with the work folder; set TARVO_GUI_ARTIFACTS to keep it)" >&2 ;;
      *) echo "---- $(basename "$f")" >&2; tail -n 40 "$f" >&2 ;;
    esac
  done
fi
exit "$status"
