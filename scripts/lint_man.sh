#!/usr/bin/env bash
# Fails unless mandoc's lint finds nothing at all, at any level, on any
# manual page.  The pages are read in one call from their own folder, where
# mandoc finds the pages that they refer to.
set -euo pipefail
cd "$(dirname "$0")/../man"
report=$(mandoc -Tlint ./*.1 ./*.3 2>&1) || true
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  exit 1
fi
echo "mandoc -Tlint: nothing to report on $(ls ./*.1 ./*.3 | wc -l) pages"
