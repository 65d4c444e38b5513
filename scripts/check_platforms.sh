#!/usr/bin/env bash
# Builds and tests the project in each platform preset, records what both
# programs write for every input in tests/inputs, and fails unless every
# preset wrote the same bytes and exit statuses as the first.
# Usage: scripts/check_platforms.sh [PRESET...]
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
if [ ${#presets[@]} -eq 0 ]; then
  presets=(gcc-O0 gcc-O3 clang-O0 clang-O3 gcc-haswell clang-haswell aarch64 i386)
fi

for preset in "${presets[@]}"; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
  cmake --build --preset "$preset" --target record-outputs
done

reference=${presets[0]}
status=0
for preset in "${presets[@]:1}"; do
  if diff -r "build/$reference/outputs" "build/$preset/outputs"; then
    echo "$preset writes the same bytes as $reference"
  else
    echo "$preset writes other bytes than $reference"
    status=1
  fi
done
exit $status
