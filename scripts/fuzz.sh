#!/usr/bin/env bash
# Builds the libFuzzer targets under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for a bounded time from its seed
# corpus: the readers against the C library's own conversions, the timers
# against a model of their report, and whole floatcalc runs against the
# shape of their output.  Any crash, sanitizer report, hang or broken check
# fails the run.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz
cmake --build --preset fuzz

fuzz() {  # fuzz TARGET [SEED_DIR]
  local corpus=build/fuzz/corpus/$1 log=build/fuzz/$1.log
  mkdir -p "$corpus"
  echo "== $1 for ${seconds}s"
  if ! build/fuzz/fuzz/"$1" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
      -artifact_prefix=build/fuzz/ "$corpus" ${2:+"$2"} >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$1 failed; the input is in build/fuzz/"
    return 1
  fi
  grep -E '^Done [0-9]+ runs' "$log"
}

fuzz readers_fuzz fuzz/corpus/readers
fuzz floatcalc_fuzz tests/inputs
fuzz timer_fuzz
