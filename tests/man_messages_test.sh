#!/usr/bin/env bash
# Renders every manual page with mandoc -Tascii and finds in it, word for
# word, each message and report line that it quotes, as the programs print
# it when run here: a word that mdoc would take for a macro (such as "No")
# would vanish from the rendered text.  White space is compared as single
# spaces, since a quoted line may wrap.  The examples getint(3) gives of
# what a failed read consumes are run through the library too.
# Usage: man_messages_test.sh MANDIR VXDRIVER FLOATCALC CONDCALC
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 MANDIR VXDRIVER FLOATCALC CONDCALC" >&2; exit 2; }
man_dir=$1 vxdriver=$2 floatcalc=$3 condcalc=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

one_line() { tr -s ' \t\n' '   '; }

# The page as a reader sees it: overstrike for bold and underline removed.
rendered() {  # rendered PAGE
  mandoc -Tascii -O width=78 "$man_dir/$1" | sed 's/.\x08//g' | one_line
}

# Every page renders without a complaint from mandoc.
for page in "$man_dir"/*.[1-9]; do
  mandoc -Tascii "$page" >/dev/null 2>"$work/complaints"
  [ ! -s "$work/complaints" ] || { cat "$work/complaints"; failures=$((failures + 1)); }
done

expect_quoted() {  # expect_quoted PAGE TEXT
  local text
  text=$(printf '%s' "$2" | one_line)
  if ! rendered "$1" | grep -qF -- "$text"; then
    echo "$1 does not show, as printed: $2"
    failures=$((failures + 1))
  fi
}

# Line N of what COMMAND writes to standard error (standard output dropped).
stderr_line() {  # stderr_line N COMMAND...
  local n=$1
  shift
  { "$@" >/dev/null; } 2>&1 | sed -n "${n}p" || true
}

full_disk=$({ "$condcalc" >/dev/full; } 2>&1 | sed -n 2p || true)
total=$(stderr_line 1 "$condcalc")
for page in vxlib.3 floatcalc.1 condcalc.1; do
  expect_quoted "$page" "$full_disk"
  expect_quoted "$page" "$total"
done
expect_quoted condcalc.1 "$("$condcalc" 2>/dev/null)"

# The timer report of a 1.5-second interval, and of a run with more stops
# than slots, its count shown as N.
report_of() {  # report_of START STOP
  { "$vxdriver" clock 0 0 start "$1" clock 1 500000 stop "$2" >/dev/null; } 2>&1
}
expect_quoted vxlib.3 "$(report_of 12 34)"
expect_quoted _vexa_starttime.3 "$(report_of 12 14)"
unrecorded=$(stderr_line 1024 "$vxdriver" stops 1026 | sed 's/^Timer: [0-9]*/Timer: N/')
expect_quoted vxlib.3 "$unrecorded"
expect_quoted _vexa_starttime.3 "$unrecorded"

# A second stop after one start carries the start label 0000.
expect_quoted _vexa_starttime.3 "records the start label 0, shown as \`0000'"
second_stop=$({ "$vxdriver" start 5 stop 6 stop 7 >/dev/null; } 2>&1 | sed -n 2p)
if [ "$second_stop" != "Timer@0000-0007: 0H-0M-0S-0us" ]; then
  echo "_vexa_starttime.3: a second stop after one start reports \"$second_stop\""
  failures=$((failures + 1))
fi

# floatcalc's refusals of its input, and the end of its example run.
refusal_of() {  # refusal_of INPUT
  printf '%s' "$1" | { "$floatcalc" >/dev/null; } 2>&1 | grep '^floatcalc: ' || true
}
expect_quoted floatcalc.1 "$(refusal_of '11')"
expect_quoted floatcalc.1 "$(refusal_of 'two')"
expect_quoted floatcalc.1 "$(refusal_of '2 1')"
expect_quoted floatcalc.1 "$(refusal_of '0 1 2 3 abc')"
expect_quoted floatcalc.1 "$(echo '2 0.5 0.25 1 5.5 -2.5 0.5 2 10 0 3 4' |
  "$floatcalc" 2>/dev/null | tail -n 2)"

# What getint(3) says a failed read leaves: after "-x" getint gives 0 and
# getch the x; after "inx 5" the next read sees 5.  The driver prints each
# result on a line, a float as its bits.
expect_run() {  # expect_run INPUT EXPECTED OPERATION...
  local input=$1 expected=$2 actual
  shift 2
  actual=$(printf '%s' "$input" | "$vxdriver" "$@" 2>/dev/null | tr '\n' ' ')
  if [ "$actual" != "$expected" ]; then
    echo "getint.3: on \"$input\", $* gave \"$actual\", the page says \"$expected\""
    failures=$((failures + 1))
  fi
}
expect_quoted getint.3 "after \`-x' getint() gives 0 and then getch() gives \`x'"
expect_run '-x' '0 120 ' getint getch
expect_quoted getint.3 "after \`inx 5' the next read sees \`5'"
expect_run 'inx 5' '00000000 5 ' getfloat getint

if [ "$failures" -ne 0 ]; then
  echo "$failures quoted texts differ from what the programs print"
  exit 1
fi
echo "every quoted message renders as the programs print it"
