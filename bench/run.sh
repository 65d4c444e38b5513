#!/usr/bin/env bash
# Runs every benchmark of a bench build and prints what it found as a
# Markdown page: times and instruction counts of the primitives against
# direct C library calls, and whole runs of the programs against an empty
# dynamically linked C program.  bench/README.md is one run's page:
#   bench/run.sh build/bench . > bench/README.md
# Usage: run.sh BENCH_BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2

section() {  # section TITLE COMMAND...: the command's output as a code block
  local title=$1
  shift
  printf '\n## %s\n\n```\n' "$title"
  "$@" 2>&1
  printf '```\n'
}

cat <<'TEXT'
# Benchmarks

Printed by `bench/run.sh` (`cmake --workflow --preset bench` runs it); this
page is the output of one run.  Times vary from run to run and machine to
machine, more for the fastest items; instruction counts repeat.

- `primitives_bench` (Google Benchmark) times each reader and writer per
  item against the same C library call made directly on the same data,
  standard input from a generated file and standard output to `/dev/null`,
  and a timer start/stop pair against two raw `gettimeofday` calls, both
  while recording and with the table full.
- `count_instructions.sh` counts the same per-item workloads in
  instructions with `valgrind --tool=callgrind`.  `cost_gate.sh`, which CI
  runs, fails when a reader or writer costs more than 1.05 times the direct
  call (or more than two instructions beyond it), or a timer start and stop
  more than 64 instructions beyond their two clock reads: valgrind gives a
  program no vDSO, so there a clock read is a bare system call.
- `startup` runs `floatcalc` on the sample input and `condcalc`, interleaved
  with an empty C program, and compares medians.  The release programs are
  linked fully statically and the empty program dynamically, so the ratio
  compares a static start-up with a dynamic one.
TEXT
printf '\nMachine: %s, %s cores, %s.\n' \
  "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)" "$(nproc)" "$(date -u +%Y-%m-%d)"

# The machine's description and the ratio of the fastest of five
# interleaved repetitions, which the benchmark prints after its runs.
timed() {
  "$build/bench/primitives_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true 2>&1 |
    sed 's/\x1b\[[0-9;]*m//g' | awk '/^---/ { skip = 1 } /^ratio of times/ { skip = 0 } !skip'
}

section "Primitives, timed" timed
section "Primitives, instructions per item (callgrind)" "$(dirname "$0")/count_instructions.sh" "$build"
section "Whole runs against an empty C program" \
  "$build/bench/startup" 2000 "$build/bench/empty_program" \
  "$build/floatcalc/floatcalc=$source/floatcalc/sample.txt" "$build/condcalc/condcalc"
