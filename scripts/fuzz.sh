#!/usr/bin/env bash
# Builds the libFuzzer targets under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for a bounded time from its seed
# corpus: the readers against the C library's own conversions, the timers
# against a model of their report, and whole floatcalc runs against the
# shape of their output.  Any crash, sanitizer report, hang or broken check
# fails the run.  A fuzzer uses one core, so the targets run side by side,
# as many at once as there are cores: each has a core for all its time.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/targets.sh
seconds=${1:-60}

cmake --preset fuzz
cmake --build --preset fuzz

fuzz() {  # fuzz TARGET[:SEED_DIR]
  local target=${1%%:*} seeds=${1#*:}
  local corpus=build/fuzz/corpus/$target log=build/fuzz/$target.log start=$SECONDS
  [ "$seeds" != "$1" ] || seeds=
  mkdir -p "$corpus"
  if ! build/fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
      -artifact_prefix=build/fuzz/ "$corpus" ${seeds:+"$seeds"} >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$target failed; the input is in build/fuzz/"
    return 1
  fi
  echo "== $target for ${seconds}s: $(grep -E '^Done [0-9]+ runs' "$log") ($((SECONDS - start)) s)"
}

run_at_most "$(nproc)" fuzz readers_fuzz:fuzz/corpus/readers floatcalc_fuzz:tests/inputs timer_fuzz
