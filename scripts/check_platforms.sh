#!/usr/bin/env bash
# Builds and tests the project in each platform preset, records what both
# programs write for every input in tests/inputs, and fails unless every
# preset wrote the same bytes and exit statuses as the first.  On each
# cross target it also builds the README's C example with the target's C
# compiler against that target's archive and runs it under the emulator
# (examples/c/prog.c, which a test keeps the same as the README's).
# Presets are built a few at a time, as far as the cores allow.
# Usage: scripts/check_platforms.sh [PRESET...]
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
if [ ${#presets[@]} -eq 0 ]; then
  presets=(gcc-O0 gcc-O3 clang-O0 clang-O3 gcc-haswell clang-haswell i386
           aarch64 armhf armel ppc64el s390x mips64el mipsel riscv64)
fi
jobs=$(( $(nproc) / 4 )); [ "$jobs" -ge 1 ] || jobs=1
mkdir -p build/logs

source scripts/toolchain.sh

# The README's C example, on a cross target, against the target's archive.
check_readme_example() {  # check_readme_example PRESET
  local dir=build/$1 triplet out
  triplet=$(toolchain_value "$1" VXLIB_CROSS_TRIPLET)
  [ -n "$triplet" ] || return 0
  "$triplet-gcc" -std=c99 -Wall -Werror examples/c/prog.c \
    -Iruntime -I"$dir/runtime/include" "$dir/runtime/libvxlib.a" -o "$dir/readme_example"
  out=$($(emulator_of "$1") "$dir/readme_example" <examples/c/input.txt 2>/dev/null)
  [ "$out" = "$(cat examples/c/expected.txt)" ] || { echo "README example on $1 wrote [$out]"; return 1; }
}

check_preset() {  # check_preset PRESET: quiet unless it fails
  local log=build/logs/$1.log start=$SECONDS
  if cmake --workflow --preset "$1" >"$log" 2>&1 &&
     cmake --build --preset "$1" --target record-outputs >>"$log" 2>&1 &&
     check_readme_example "$1" >>"$log" 2>&1; then
    echo "$1: $(grep -E 'tests passed' "$log") ($((SECONDS - start)) s)"
  else
    grep -E "Failed|FAILED|rror" "$log" | tail -n 30
    echo "$1: FAILED, see $log"
    return 1
  fi
}

status=0
running=0
for preset in "${presets[@]}"; do
  check_preset "$preset" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || status=1; running=$((running - 1)); fi
done
while [ "$running" -gt 0 ]; do wait -n || status=1; running=$((running - 1)); done
[ $status -eq 0 ] || exit 1

reference=${presets[0]}
for preset in "${presets[@]:1}"; do
  if diff -r "build/$reference/outputs" "build/$preset/outputs"; then
    echo "$preset writes the same bytes as $reference"
  else
    echo "$preset writes other bytes than $reference"
    status=1
  fi
done
exit $status
