#!/bin/sh
# The README's C example is the file that CI builds on every target.
# Usage: readme_example_test.sh README EXAMPLE
set -eu
readme_code=$(awk '/^```c$/ { on = 1; next } /^```$/ { if (on) exit } on' "$1")
[ "$readme_code" = "$(cat "$2")" ] || { echo "the README's C example differs from $2"; exit 1; }
echo "the README's C example is $2"
