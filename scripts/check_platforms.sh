#!/usr/bin/env bash
# Builds and tests the project for each target of cmake/targets.txt: the
# host's in each native compiler preset, every other one in the "cross"
# preset under its emulator.  The suite compares both programs' bytes on
# every input with the expected files in tests/inputs, so a target that
# passes writes what every other one writes.  For each target it also
# builds the README's C example (examples/c/prog.c, which a test keeps the
# same as the README's) with the target's C compiler against its archive,
# runs it and compares what it writes with examples/c/expected.txt.
# Usage: scripts/check_platforms.sh [ARCH...]   (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/targets.sh

native_presets=(gcc-O0 gcc-O3 clang-O0 clang-O3 gcc-haswell clang-haswell)
keys=("$@")
[ ${#keys[@]} -gt 0 ] || mapfile -t keys < <(target_keys)
builds=()
for key in "${keys[@]}"; do
  if [ "$key" = "$(host_key)" ]; then builds+=("${native_presets[@]}"); else builds+=("cross-$key"); fi
done
mkdir -p build/logs

# The README's C example against the build's archive, run where the
# build's programs run.
check_c_example() {  # check_c_example BUILD_DIR
  with_facts "$1" check_c_example_with_facts "$1"
}

check_c_example_with_facts() {  # check_c_example_with_facts BUILD_DIR  (its facts in scope)
  local dir=$1
  "${VXLIB_CC[@]}" -std=c99 -Wall -Werror examples/c/prog.c \
    -Iruntime -I"$dir/runtime/include" "$dir/runtime/libvxlib.a" -o "$dir/c_example"
  "${VXLIB_EMULATOR[@]}" "$dir/c_example" <examples/c/input.txt >"$dir/c_example.out" 2>/dev/null
  cmp -s "$dir/c_example.out" examples/c/expected.txt ||
    { echo "the C example in $dir wrote [$(cat "$dir/c_example.out")]"; return 1; }
}

check_build() {  # check_build PRESET_OR_CROSS_KEY: quiet unless it fails
  local build=$1 log=build/logs/$1.log start=$SECONDS
  local -a workflow=(cmake --workflow --preset "$build")
  [[ $build != cross-* ]] || workflow=(env VXLIB_ARCH="${build#cross-}" cmake --workflow --preset cross)
  if "${workflow[@]}" >"$log" 2>&1 && check_c_example "build/$build" >>"$log" 2>&1; then
    echo "$build: $(grep -E 'tests passed' "$log"), C example written as expected ($((SECONDS - start)) s)"
  else
    grep -E "Failed|FAILED|rror" "$log" | tail -n 30
    echo "$build: FAILED, see $log"
    return 1
  fi
}

run_in_parallel check_build "${builds[@]}"
