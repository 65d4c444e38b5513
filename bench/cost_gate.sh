#!/usr/bin/env bash
# Fails when a primitive costs more instructions per item than the direct C
# library call allows.  Instruction counts under callgrind repeat from run
# to run, so the gate is exact where times would be noise.
# - A reader or writer may cost at most 1.05 times the direct call, or at
#   most two instructions more: entering the archive is one jump, and its
#   position-independent code reaches stdout through one more load, which on
#   an item as small as one putchar is already 7%.
# - A timer start and stop may cost at most 64 instructions beyond their two
#   clock reads.  Valgrind gives a program no vDSO, so under callgrind a
#   clock read is a bare system call of about 14 instructions, and a ratio
#   to it would measure nothing a real run pays for; the time ratio stays
#   with the benchmarks.
# Usage: cost_gate.sh BENCH_BUILD_DIR [ITEMS]
set -euo pipefail
table=$("$(dirname "$0")/count_instructions.sh" "$1" "${2:-4000}")
echo "$table"
echo "$table" | awk 'NR > 1 {
    extra = $2 - $3
    if ($1 == "timer") {
      if (extra > 64) { printf "timer pair: %.1f instructions beyond its clock reads, above 64\n", extra; bad = 1 }
    } else if ($4 > 1.05 && extra > 2) {
      printf "%s costs %s times the direct call (%.1f instructions more), above 1.05\n", $1, $4, extra
      bad = 1
    }
  }
  END { if (NR < 2) { print "no workload was counted"; bad = 1 } exit bad }'
echo "every workload within its limit"
