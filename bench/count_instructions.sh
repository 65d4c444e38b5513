#!/usr/bin/env bash
# Counts the instructions of one item of each workload under callgrind,
# through the library and as the direct C library call, as the difference
# between a run of N items and a run of none.
# Usage: count_instructions.sh BENCH_BUILD_DIR [N]
set -euo pipefail
counter=$1/bench/count_items
items=${2:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

collected() {  # collected NAME lib|direct N: instructions of the whole run
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$counter" "$1" "$2" "$3" \
    <"$work/$1.in" >/dev/null 2>"$work/log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}

printf '%-12s %14s %14s %8s\n' workload "library/item" "direct/item" ratio
for name in $("$counter" list 2>/dev/null); do
  "$counter" "$name" input "$items" >"$work/$name.in" 2>/dev/null
  lib=$(( $(collected "$name" lib "$items") - $(collected "$name" lib 0) ))
  direct=$(( $(collected "$name" direct "$items") - $(collected "$name" direct 0) ))
  awk -v n="$name" -v l="$lib" -v d="$direct" -v i="$items" \
    'BEGIN { printf "%-12s %14.1f %14.1f %8.3f\n", n, l / i, d / i, l / d }'
done
