#!/usr/bin/env bash
# Fails unless mandoc's lint finds nothing at all, at any level, on any
# manual page.  The pages are read in one call from their own folder, where
# mandoc finds the pages that they refer to.  Each page names the project
# and its version on its .Os line, where a base system's own pages would
# leave it empty: mandoc's style note on that is the one line expected.
set -euo pipefail
cd "$(dirname "$0")/../man"
report=$(mandoc -Tlint ./*.1 ./*.3 2>&1 |
  grep -v ': STYLE: operating system explicitly specified: Os vxlib ') || true
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  exit 1
fi
echo "mandoc -Tlint: nothing to report on $(ls ./*.1 ./*.3 | wc -l) pages"
