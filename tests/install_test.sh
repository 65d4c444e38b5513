#!/bin/sh
# Installs the built project into a scratch prefix, then builds a user's C
# and C++ programs against it: by pkg-config with the plain C driver, as a
# shared object, and by find_package from a CMake project of their own,
# where the C program is linked by the C driver.
# Usage: install_test.sh BUILD_DIR WORK_DIR CC CXX GENERATOR [FLAGS [MULTIARCH]]
set -eu
build=$1 work=$2 cc=$3 cxx=$4 generator=$5 flags=${6:-} multiarch=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/condcalc bin/floatcalc include/vxlib.h include/vxlib_version.h \
  share/doc/libvxlib-dev/copyright share/doc/libvxlib-dev/calling-convention.md \
  share/doc/libvxlib-dev/examples/c/prog.c share/man/man3/vxlib.3.gz \
  share/man/man3/getch.3.gz share/man/man1/floatcalc.1.gz; do
  test -f "$prefix/$f" || { echo "not installed: $f"; exit 1; }
done
test ! -e "$prefix/include/vxlib_internal.h" || { echo "the internal header is installed"; exit 1; }
man -l "$prefix/share/man/man3/getch.3.gz" | grep -q 'getch' || { echo "man cannot render getch(3)"; exit 1; }
libdir=$(dirname "$(find "$prefix" -name libvxlib.a)")
test -f "$libdir/cmake/vxlib/vxlib-config.cmake"

expect() {  # expect NAME EXPECTED_OUT ACTUAL_OUT EXPECTED_ERR ACTUAL_ERR
  [ "$2" = "$3" ] || { echo "$1: stdout [$3], expected [$2]"; exit 1; }
  [ "$4" = "$5" ] || { echo "$1: stderr [$5], expected [$4]"; exit 1; }
}

# pkg-config and the plain C driver: no C++ runtime is needed.
PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror $flags "$here/consumer/consumer.c" \
  $(pkg-config --cflags --libs vxlib) -o "$work/by_pkg_config"
out=$(printf '2 3 4\n' | "$work/by_pkg_config" 2>"$work/err")
expect by_pkg_config "2: 3 4
sum 7" "$out" "Timer@0006-0009: 0H-0M-0S-0us
TOTAL: 0H-0M-0S-0us" "$(sed 's/: [0-9-]*H.*/: 0H-0M-0S-0us/' "$work/err")"

# The archive is position-independent: a shared object can take it in.
"$cc" -shared -fPIC $flags "$here/consumer/consumer.c" \
  $(pkg-config --cflags --libs vxlib) -o "$work/consumer.so"

# find_package from a user's CMake project.
cmake -S "$here/consumer" -B "$work/consumer" -G "$generator" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  ${multiarch:+-DCMAKE_LIBRARY_ARCHITECTURE="$multiarch"} >/dev/null
cmake --build "$work/consumer" >/dev/null
out=$(printf '1 0x1p-1 9\n' | "$work/consumer/consumer_cxx" 2>"$work/err")
expect consumer_cxx "1: 0x1p-1
9" "$out" "TOTAL: 0H-0M-0S-0us" "$(cat "$work/err")"
grep -qE '^build consumer_c: C_EXECUTABLE_LINKER' "$work/consumer/build.ninja" ||
  { echo "consumer_c is not linked by the C driver"; exit 1; }
if readelf -d "$work/consumer/consumer_c" | grep NEEDED | grep -qE 'libstdc\+\+|libc\+\+'; then
  echo "consumer_c needs a C++ runtime"; exit 1
fi
out=$(printf '2 5 6' | "$work/consumer/consumer_c" 2>/dev/null)
expect consumer_c "2: 5 6
sum 11" "$out" "" ""
echo "install test passed"
