#!/bin/sh
# Builds a user's project that embeds the library with add_subdirectory,
# with GoogleTest made unfindable: only the library is built, nothing is
# installed unless asked, and the C example (examples/c) links with the C
# driver, needs no C++ runtime and writes its expected bytes.  Then installs with an absolute library folder and
# checks that pkg-config points there.
# Usage: embed_test.sh SOURCE_DIR WORK_DIR CC CXX GENERATOR
set -eu
source_dir=$1 work=$2 cc=$3 cxx=$4 generator=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
fail() { echo "$*"; exit 1; }

configure() {  # configure BUILD_DIR [CMAKE_ARGS...]
  dir=$1; shift
  cmake -S "$here/embed" -B "$dir" -G "$generator" -DVXLIB_SOURCE_DIR="$source_dir" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "$@" >"$work.log" 2>&1 ||
    { cat "$work.log"; fail "configure failed"; }
}

configure "$work/build"
cmake --build "$work/build" >"$work.log" 2>&1 || { cat "$work.log"; fail "build failed"; }
targets=$(cmake --build "$work/build" --target help)
for t in floatcalc condcalc run vxdriver; do
  if printf '%s\n' "$targets" | grep -qE "^$t(:| )"; then fail "embedding builds $t"; fi
done
printf '%s\n' "$targets" | grep -qE '^vxlib(:| )' || fail "no vxlib target"

grep -qE '^build embed_c: C_EXECUTABLE_LINKER' "$work/build/build.ninja" ||
  fail "embed_c is not linked by the C driver"
needed=$(readelf -d "$work/build/embed_c" | grep NEEDED)
if printf '%s\n' "$needed" | grep -qE 'libstdc\+\+|libc\+\+'; then fail "embed_c needs: $needed"; fi
"$work/build/embed_c" <"$source_dir/examples/c/input.txt" >"$work/embed_c.out" 2>/dev/null
cmp -s "$work/embed_c.out" "$source_dir/examples/c/expected.txt" ||
  fail "embed_c wrote [$(cat "$work/embed_c.out")]"
test -f "$work/build/libembed_shared.so" || fail "no shared object took the archive in"

cmake --install "$work/build" --prefix "$work/none" >/dev/null
[ ! -e "$work/none" ] || fail "embedding installs: $(find "$work/none" -type f)"

configure "$work/installing" -DVXLIB_INSTALL=ON -DCMAKE_INSTALL_LIBDIR="$work/abs/lib"
cmake --build "$work/installing" >/dev/null
cmake --install "$work/installing" --prefix "$work/prefix" >/dev/null
libs=$(echo $(PKG_CONFIG_PATH="$work/abs/lib/pkgconfig" pkg-config --libs vxlib))
[ "$libs" = "-L$work/abs/lib -lvxlib" ] || fail "pkg-config --libs gives [$libs]"
test -f "$work/abs/lib/libvxlib.a" || fail "archive not in the absolute library folder"
echo "embed test passed"
