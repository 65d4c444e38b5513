#!/bin/sh
# Fails when the archive defines a global name that a user's program could
# collide with: only the library's documented names and names with the
# prefix vxlib_ may be defined.
# Usage: symbols_test.sh NM ARCHIVE
set -eu
nm=$1 archive=$2
names=$("$nm" -g --defined-only "$archive" | awk 'NF == 3 { print $3 }')
[ -n "$names" ] || { echo "no global names found in $archive"; exit 1; }
allowed='getint|getch|getfloat|getarray|getfarray|putint|putch|putfloat|putarray|putfarray|putf'
allowed="$allowed|before_main|after_main|_vexa_(starttime|stoptime|l1|l2|h|m|s|us|idx|start|end)"
allowed="$allowed|vxlib_[A-Za-z0-9_]+"
# Names with two leading underscores belong to the implementation, which
# no program may define: the compiler's own helpers, such as 32-bit x86's
# __x86.get_pc_thunk.bx, cannot collide with a user's.
allowed="$allowed|__[A-Za-z0-9_.]+"
stray=$(printf '%s\n' "$names" | grep -vxE "$allowed" || true)
if [ -n "$stray" ]; then
  echo "global names outside the library's own:"
  printf '%s\n' "$stray"
  exit 1
fi
echo "$(printf '%s\n' "$names" | wc -l) global names, all the library's own"
