#!/usr/bin/env bash
# Fails unless mandoc's lint finds nothing at all, at any level, on any
# manual page.  The pages are read in one call from their own folder, where
# mandoc finds the pages that they refer to.  Two kinds of note are
# expected: each page names the project and its version on its .Os line,
# where a base system's own pages would leave it empty; and a reference to
# a page of another package (atexit(3), pkg-config(1)) is not found where
# that package or mandoc's index of it is missing, which says nothing of
# these pages.
set -euo pipefail
cd "$(dirname "$0")/../man"
ours=$(printf '%s\n' ./*.1 ./*.3 | sed 's|^\./\(.*\)\.\([0-9]\)$|\1(\2)|')
report=$(mandoc -Tlint ./*.1 ./*.3 2>&1 |
  grep -v ': STYLE: operating system explicitly specified: Os vxlib ' |
  awk -v ours="$ours" '
    BEGIN { n = split(ours, list, "\n"); for (i = 1; i <= n; i++) own[list[i]] = 1 }
    match($0, /referenced manual not found: Xr [^ ]+ [0-9]/) {
      split(substr($0, RSTART + 33, RLENGTH - 33), ref, " ")
      if (!((ref[1] "(" ref[2] ")") in own)) next
    }
    match($0, /outdated mandoc\.db lacks [^ ]+ entry/) {
      if (!(substr($0, RSTART + 25, RLENGTH - 31) in own)) next
    }
    { print }') || true
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  exit 1
fi
echo "mandoc -Tlint: nothing to report on $(ls ./*.1 ./*.3 | wc -l) pages"
