#!/usr/bin/env bash
# Prints, one a line, the packages of the README's install line that
# follows the mark "<!-- packages: NAME -->", so that what CI installs is
# what the README tells a user to install.
# Usage: scripts/readme_packages.sh NAME [README]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 NAME [README]" >&2; exit 2; }
name=$1
readme=${2:-$(dirname "$0")/../README.md}
words=$(awk -v mark="<!-- packages: $name -->" '
  $0 == mark { found = 1; next }
  found && /^```/ { if (inside) exit; inside = 1; next }
  inside { sub(/\\$/, ""); printf "%s ", $0 }' "$readme")
# shellcheck disable=SC2086
set -- $words
[ "${1:-} ${2:-} ${3:-}" = "sudo apt-get install" ] ||
  { echo "$readme: expected \"sudo apt-get install PACKAGE...\" after <!-- packages: $name -->, found \"$words\"" >&2; exit 1; }
shift 3
[ $# -gt 0 ] || { echo "$readme: no packages after <!-- packages: $name -->" >&2; exit 1; }
printf '%s\n' "$@"
