#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each over its seed corpus in
# fuzz/corpus/ and then for SECONDS more (default 5). New inputs go to a
# scratch copy; a crash leaves its input in build-fuzz/crashes/.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev
seconds="${1:-5}"
shift || true
BUILD_DIR="$TARVO_ROOT/build-fuzz"
cmake -S "$TARVO_ROOT" -B "$BUILD_DIR" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVO_FUZZ=ON -DTARVO_TESTS=OFF -DTARVO_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc 2>/dev/null || echo 2)" --target tarvo_fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$TARVO_ROOT"/fuzz/fuzz_*.cpp; do
    n="$(basename "$f" .cpp)"
    targets+=("${n#fuzz_}")
  done
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/tarvo-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$BUILD_DIR/crashes"

run_one() {
  local t="$1"
  mkdir -p "$work/$t"
  if "$BUILD_DIR/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$BUILD_DIR/crashes/$t-" \
      "$work/$t" "$TARVO_ROOT/fuzz/corpus/$t" >"$work/$t.log" 2>&1; then
    echo "fuzz $t: ok, $(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log") inputs"
  else
    echo "fuzz $t: FAILED"
    tail -n 40 "$work/$t.log"
    return 1
  fi
}

jobs="$(nproc 2>/dev/null || echo 2)"
pids=()
names=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.2; done
  run_one "$t" >"$work/$t.result" 2>&1 &
  pids+=($!)
  names+=("$t")
done
passed=0
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  cat "$work/${names[$i]}.result"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
