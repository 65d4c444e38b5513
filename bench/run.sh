#!/usr/bin/env bash
# Runs every benchmark of a bench build: times and instruction counts of
# the primitives against direct C library calls, and whole runs of the
# programs against an empty dynamically linked C program.
# Usage: run.sh BENCH_BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2

echo "== primitives, timed"
"$build/bench/primitives_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
echo
echo "== primitives, instructions per item (callgrind)"
"$(dirname "$0")/count_instructions.sh" "$build"
echo
echo "== whole runs against an empty C program"
"$build/bench/startup" 2000 "$build/bench/empty_program" \
  "$build/floatcalc/floatcalc=$source/floatcalc/sample.txt" "$build/condcalc/condcalc"
