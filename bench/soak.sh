#!/usr/bin/env bash
# The long run of bench/soak.py against the built program, under the private
# X server and session bus of the window checks. Not part of the test command.
# Usage: bash bench/soak.sh [MINUTES [SPOTS_PER_SECOND]] (defaults 30 and 100);
# BUILD_DIR picks another build folder than ./build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-30}"
program="${BUILD_DIR:-$root/build}/tarvo"
[ -x "$program" ] || { echo "$program is missing: run scripts/test.sh or build first" >&2; exit 2; }
export TARVO_SOAK_MINUTES="$minutes" TARVO_SOAK_SPOTS="${2:-100}"
# The window checks' runner ends a check after its time-out: give the whole run.
export TARVO_GUI_TIMEOUT="$(python3 -c "print(int(float('$minutes') * 60 + 420))")"
# The run takes a log-entry queue and ports of its own: other copies of the
# program or fldigi on this machine are left alone.
exec bash "$root/tests/gui/run_gui_test.sh" "$program" "$root/bench/soak.py"
