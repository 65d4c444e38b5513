#!/usr/bin/env bash
# Times vxcheck on a suite of small programs linked with vxlib against the
# least any runner must do (spawn_floor.c: spawn and wait), vxcheck without
# its sandbox (the sandbox's cost per case, side by side), a plain shell
# loop with timeout and cmp, GNU parallel and lit, at -j 1 and at -j of the
# cores; then checks that a second run over the same cases as sources
# starts no compiler.  Each time is the best of REPEATS runs (default 3).
# Usage: run.sh BUILD_DIR [CASES]
#   BUILD_DIR: a build tree of this project with vxcheck built (build/default)
# Needs: gcc, parallel, strace, python3, lit (LIT=path/to/lit.py, default
# the one of llvm-14-tools).
set -euo pipefail

if [[ $# -lt 1 || ! -d $1 ]]; then
  echo "run.sh: expected a build tree, found ${1:-nothing}; usage: run.sh BUILD_DIR [CASES]" >&2
  exit 2
fi
build=$(realpath "$1")
cases=${2:-2000}
repeats=${REPEATS:-3}
lit=${LIT:-/usr/lib/llvm-14/build/utils/lit/lit.py}
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
vxcheck=${VXCHECK:-$build/vxcheck/vxcheck}
cores=$(nproc)

need() {
  if ! command -v "$1" >/dev/null; then
    echo "run.sh: expected $1 on the PATH, found none; apt-get install $2" >&2
    exit 2
  fi
}
need gcc gcc
need parallel parallel
need strace strace
need timeout coreutils
for file in "$vxcheck" "$build/runtime/libvxlib.a" "$lit"; do
  if [[ ! -e $file ]]; then
    echo "run.sh: expected $file, found nothing (build vxcheck and vxlib; lit is in llvm-14-tools)" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/exe" "$work/got" "$work/lit" "$work/lit_run_lines"
cp "$here/lit.cfg.py" "$here/expected_output.py" "$work/lit/"
cp "$here/lit_run_lines.cfg.py" "$work/lit_run_lines/lit.cfg.py"
gcc -O2 -o "$work/spawn_floor" "$here/spawn_floor.c"

# The cases: the same small program with a different constant in each, and
# an input of its own.
template=$(<"$here/case.c")
for ((i = 0; i < cases; ++i)); do
  name=$(printf 'case%05d' "$i")
  printf '#define SEED %d\n%s\n' $((i + 2)) "$template" >"$work/src/$name.c"
  printf '8 %d 1 2 3 4 5 6 7\n' "$i" >"$work/src/$name.in"
done

compile_cases() {
  for file; do
    gcc -O2 -I"$source/runtime" -I"$build/runtime/include" -o "$work/exe/$(basename "$file" .c)" \
      "$file" "$build/runtime/libvxlib.a"
  done
}
export -f compile_cases
export source build work
printf '%s\n' "$work"/src/*.c | xargs -P "$cores" -n 50 bash -c 'compile_cases "$@"' _

# The expected outputs are the programs' own, so every case passes.
for program in "$work"/exe/case?????; do
  name=$(basename "$program")
  cp "$work/src/$name.in" "$program.in"
  "$program" <"$program.in" >"$program.out" 2>/dev/null
  cp "$program.out" "$work/src/$name.out"
done
# Each runner takes JOBS and the suite's folder.
run_floor() { "$work/spawn_floor" "$1" "$2"/case?????; }

run_vxcheck() { "$vxcheck" --vxlib "$build" -j "$1" -q "$2"; }

run_vxcheck_unsandboxed() { "$vxcheck" --vxlib "$build" --sandbox=off -j "$1" -q "$2"; }

# Every JOBS-th case from the K-th: what a user writes by hand.
shell_loop() {
  local k=$1 jobs=$2 suite=$3 i=0 failed=0 out=$work/got/shell.$1 program
  for program in "$suite"/case?????; do
    if ((i++ % jobs == k)); then
      if ! { timeout 10 "$program" <"$program.in" >"$out" 2>/dev/null && cmp -s "$out" "$program.out"; }; then
        echo "FAIL $program"
        failed=1
      fi
    fi
  done
  return $failed
}

run_shell() {
  local k pids=() failed=0
  for ((k = 0; k < $1; ++k)); do
    shell_loop "$k" "$1" "$2" &
    pids+=($!)
  done
  for k in "${pids[@]}"; do wait "$k" || failed=1; done
  return $failed
}

run_parallel() {
  printf '%s\n' "$2"/case????? |
    parallel --will-cite -j "$1" "timeout 10 {} <{}.in >$work/got/{/} 2>/dev/null && cmp -s $work/got/{/} {}.out"
}

run_lit() { python3 "$lit" -q -j "$1" --param suite="$2" "$work/lit"; }

# The RUN lines of each case are written into a folder of their own.
run_lit_run_lines() {
  local tests=$work/lit_run_lines/$(basename "$2") program
  if [[ ! -d $tests ]]; then
    mkdir "$tests"
    for program in "$2"/case?????; do
      printf 'RUN: %s < %s.in > %%t 2> /dev/null\nRUN: cmp -s %%t %s.out\n' "$program" "$program" "$program" \
        >"$tests/$(basename "$program").test"
    done
  fi
  python3 "$lit" -q -j "$1" "$tests"
}

# Every runner but the floor must see a wrong output, or its time would
# not be the time of checking.
mkdir "$work/wrong"
for program in "$work"/exe/case0000[0-2]; do cp "$program" "$program.in" "$program.out" "$work/wrong/"; done
echo "not the output" >"$work/wrong/case00001.out"
for tool in vxcheck vxcheck_unsandboxed shell parallel lit lit_run_lines; do
  if "run_$tool" 2 "$work/wrong" >/dev/null 2>&1; then
    echo "run.sh: $tool passed a suite with a wrong output" >&2
    exit 1
  fi
done

# The least wall time in seconds of REPEATS runs of a command that must succeed.
best_of() {
  local best="" start end r
  for ((r = 0; r < repeats; ++r)); do
    start=$EPOCHREALTIME
    if ! "$@" >"$work/log" 2>&1; then
      echo "run.sh: $* failed:" >&2
      tail -15 "$work/log" >&2
      exit 1
    fi
    end=$EPOCHREALTIME
    best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { t = e - s; print (b == "" || t < b) ? t : b }')
  done
  echo "$best"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

declare -A seconds
tools=(floor vxcheck vxcheck_unsandboxed shell parallel lit lit_run_lines)
for jobs in 1 "$cores"; do
  for tool in "${tools[@]}"; do
    seconds[$tool,$jobs]=$(best_of "run_$tool" "$jobs" "$work/exe")
  done
done

echo "$cases cases, $cores cores, best of $repeats runs; wall time in seconds and as a ratio to the floor"
printf '%-20s %10s %7s %10s %7s\n' "" "-j 1" "" "-j $cores" ""
for tool in "${tools[@]}"; do
  printf '%-20s %10.3f %7s %10.3f %7s\n' "$tool" "${seconds[$tool,1]}" "$(ratio "${seconds[$tool,1]}" "${seconds[floor,1]}")" \
    "${seconds[$tool,$cores]}" "$(ratio "${seconds[$tool,$cores]}" "${seconds[floor,$cores]}")"
done
for jobs in 1 "$cores"; do
  echo "-j $jobs: vxcheck/floor $(ratio "${seconds[vxcheck,$jobs]}" "${seconds[floor,$jobs]}") (goal at most 1.15)," \
    "lit/vxcheck $(ratio "${seconds[lit,$jobs]}" "${seconds[vxcheck,$jobs]}")" \
    "and $(ratio "${seconds[lit_run_lines,$jobs]}" "${seconds[vxcheck,$jobs]}") with RUN lines (goal at least 3)," \
    "shell/vxcheck $(ratio "${seconds[shell,$jobs]}" "${seconds[vxcheck,$jobs]}") (goal at least 5)"
done
# What the walls around each case cost, per case.
per_case_us() { awk -v a="$1" -v b="$2" -v n="$cases" 'BEGIN { printf "%.0f", (a - b) / n * 1e6 }'; }
"$vxcheck" --vxlib "$build" -q "$work/wrong" | grep '^sandbox: ' || true
echo "sandbox: $(per_case_us "${seconds[vxcheck,1]}" "${seconds[vxcheck_unsandboxed,1]}") us per case at -j 1" \
  "(goal at most 500), $(per_case_us "${seconds[vxcheck,$cores]}" "${seconds[vxcheck_unsandboxed,$cores]}") us at -j $cores;" \
  "vxcheck/unsandboxed $(ratio "${seconds[vxcheck,1]}" "${seconds[vxcheck_unsandboxed,1]}") at -j 1"
echo "one shell loop (-j 1) against vxcheck -j $cores: $(ratio "${seconds[shell,1]}" "${seconds[vxcheck,$cores]}");" \
  "the shell at -j $cores is $cores loops side by side"

# The same cases as sources: the first run builds them all, the second
# finds every build in the cache.
start=$EPOCHREALTIME
"$vxcheck" --vxlib "$build" -j "$cores" -q "$work/src" >"$work/log" 2>&1 || { tail -15 "$work/log" >&2; exit 1; }
cold=$(awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { print e - s }')
strace -f -qq -e trace=execve -e signal=none -o "$work/trace" \
  "$vxcheck" --vxlib "$build" -j "$cores" -q --json "$work/warm.json" "$work/src" >"$work/log" 2>&1 ||
  { tail -15 "$work/log" >&2; exit 1; }
# A compilation runs cc1, as or ld; the compiler driver asked only for its
# version is counted apart.
compilations=$(grep -cE 'execve\("[^"]*/(cc1|cc1plus|([A-Za-z0-9_.-]*-)?(as|ld|ld\.bfd|ld\.gold|collect2))"' "$work/trace" || true)
queries=$(grep -E 'execve\("[^"]*/([A-Za-z0-9_.-]*-)?(gcc|cc)(-[0-9]+)?"' "$work/trace" | grep -c '"--version"' || true)
passed=$(python3 -c 'import json, sys; print(sum(c["verdict"] == "passed" for c in json.load(open(sys.argv[1]))["cases"]))' "$work/warm.json")
warm=$(best_of "$vxcheck" --vxlib "$build" -j "$cores" -q "$work/src")
echo "sources: first run (builds every case) $(printf '%.3f' "$cold") s; second run $(printf '%.3f' "$warm") s," \
  "$(ratio "$warm" "${seconds[floor,$cores]}") of the floor; $passed of $cases passed; the second run started $compilations compilations" \
  "and asked a compiler driver for its version $queries times"
