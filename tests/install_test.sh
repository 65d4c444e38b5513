#!/bin/sh
# Installs the built project into a scratch prefix, then builds the C and
# C++ examples (examples/c, examples/cpp) against it as a user would and
# compares what they write with their expected bytes: the C one by
# pkg-config with the plain C driver, as a shared object, and by
# find_package from a C-only CMake project, linked by the C driver; the
# C++ one by find_package from its own project.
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

examples=$here/../examples
fail() { echo "$*"; exit 1; }
# Runs a built example on its input and compares its standard output with
# the example's expected bytes.
check_output() {  # check_output PROGRAM EXAMPLE_DIR
  "$1" <"$2/input.txt" >"$1.out" 2>"$1.err"
  cmp -s "$1.out" "$2/expected.txt" || fail "$1 wrote [$(cat "$1.out")], expected [$(cat "$2/expected.txt")]"
}
# No C++ runtime among the libraries a program needs.
check_no_cxx_runtime() {  # check_no_cxx_runtime PROGRAM
  if readelf -d "$1" | grep NEEDED | grep -qE 'libstdc\+\+|libc\+\+'; then fail "$1 needs a C++ runtime"; fi
}

# pkg-config and the plain C driver: no C++ runtime is needed.  The timer
# report names the example's two timer lines.
PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror $flags "$examples/c/prog.c" \
  $(pkg-config --cflags --libs vxlib) -o "$work/by_pkg_config"
check_output "$work/by_pkg_config" "$examples/c"
check_no_cxx_runtime "$work/by_pkg_config"
start=$(grep -n '_vexa_starttime' "$examples/c/prog.c" | cut -d: -f1)
stop=$(grep -n '_vexa_stoptime' "$examples/c/prog.c" | cut -d: -f1)
report=$(sed 's/: [0-9-]*H.*/: 0H-0M-0S-0us/' "$work/by_pkg_config.err")
[ "$report" = "$(printf 'Timer@%04d-%04d: 0H-0M-0S-0us\nTOTAL: 0H-0M-0S-0us' "$start" "$stop")" ] ||
  fail "by_pkg_config reported [$report]"

# The archive is position-independent: a shared object can take it in.
"$cc" -shared -fPIC $flags "$examples/c/prog.c" \
  $(pkg-config --cflags --libs vxlib) -o "$work/consumer.so"

# find_package from a user's C-only CMake project, linked by the C driver.
cmake -S "$here/consumer" -B "$work/consumer" -G "$generator" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" \
  -DVXLIB_EXAMPLE_SOURCE="$examples/c/prog.c" \
  ${multiarch:+-DCMAKE_LIBRARY_ARCHITECTURE="$multiarch"} >/dev/null
cmake --build "$work/consumer" >/dev/null
grep -qE '^build consumer_c: C_EXECUTABLE_LINKER' "$work/consumer/build.ninja" ||
  fail "consumer_c is not linked by the C driver"
check_no_cxx_runtime "$work/consumer/consumer_c"
check_output "$work/consumer/consumer_c" "$examples/c"

# find_package from the C++ example's own project.
cmake -S "$examples/cpp" -B "$work/cpp" -G "$generator" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
  ${multiarch:+-DCMAKE_LIBRARY_ARCHITECTURE="$multiarch"} >/dev/null
cmake --build "$work/cpp" >/dev/null
check_output "$work/cpp/prog" "$examples/cpp"
echo "install test passed"
