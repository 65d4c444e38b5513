#!/usr/bin/env bash
# Makes the .tar.gz and the Debian packages of every target of
# cmake/targets.txt and uses each as a user would.  Every other target's
# come from the "cross-package" preset, a release build under /usr
# without the test suite; the host's from the "package" preset's tree,
# the same build with its tests, which is only brought up to date where
# it has been built and tested before.  The -dev package's contents go
# into a scratch root, where the C++ example is built through
# find_package and run; on the host the packaged programs and manual
# pages are used too.  Then tests/multiarch_test.sh judges the
# packages with lintian, installs every -dev package together into one
# dpkg database and builds and runs the installed C and assembly examples
# for each target.
# Usage: scripts/packages.sh [ARCH...]   (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/targets.sh

keys=("$@")
[ ${#keys[@]} -gt 0 ] || mapfile -t keys < <(target_keys)
work=build/packages
rm -rf "$work"
mkdir -p "$work"
fail() { echo "$*"; return 1; }

# The build folder that holds the packages of ARCH.
package_dir() {  # package_dir ARCH
  if [ "$1" = "$(host_key)" ]; then echo build/package; else echo "build/cross-package-$1"; fi
}

package() {  # package ARCH: configures, builds and packages, quiet unless it fails
  local log=$work/$1.build.log preset=cross-package
  [ "$1" != "$(host_key)" ] || preset=package
  VXLIB_ARCH=$1 make_packages_of "$preset" >"$log" 2>&1 ||
    { tail -n 30 "$log"; fail "$1: the packages were not made, see $log"; }
}

# A tree that is built already is only brought up to date before CPack.
make_packages_of() {  # make_packages_of PRESET
  cmake --preset "$1" && cmake --build --preset "$1" && cpack --preset "$1"
}

# The C++ example, from a CMake project of the user's with the build's
# toolchain: on the host through the usual search of CMAKE_PREFIX_PATH,
# on another target with vxlib_DIR naming the package's CMake files.
check_cmake_example() {  # check_cmake_example ARCH ROOT
  local build=$work/cpp-$1
  local -a where=(-DCMAKE_PREFIX_PATH="$PWD/$2/usr")
  [ ${#VXLIB_EMULATOR[@]} -eq 0 ] || where=(-Dvxlib_DIR="$PWD/$2/usr/$VXLIB_LIBDIR/cmake/vxlib")
  cmake -S examples/cpp -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$VXLIB_TOOLCHAIN_FILE" \
    -DVXLIB_ARCH="$1" "${where[@]}" >"$build.log" 2>&1 ||
    { cat "$build.log"; fail "$1: the C++ example does not configure"; }
  cmake --build "$build" >>"$build.log" 2>&1 || { cat "$build.log"; fail "$1: the C++ example does not build"; }
  "${VXLIB_EMULATOR[@]}" "$build/prog" <examples/cpp/input.txt 2>/dev/null | cmp -s - examples/cpp/expected.txt ||
    fail "$1: the C++ example wrote other bytes"
}

# The host's packaged programs and manual pages.
check_host_install() {  # check_host_install DIR ROOT
  local tools=$work/tools deb
  for deb in "${VXLIB_PACKAGES[@]}"; do
    [[ $deb != vxlib-tools_* ]] || dpkg-deb -x "$1/$deb" "$tools"
  done
  [ "$("$tools/usr/bin/condcalc" 2>/dev/null)" = "-5" ] || fail "the packaged condcalc"
  "$tools/usr/bin/floatcalc" <floatcalc/sample.txt >/dev/null 2>&1 || fail "the packaged floatcalc"
  man -l "$2/usr/share/man/man3/getch.3.gz" >/dev/null || fail "man cannot render getch(3)"
  echo "host: the packaged programs and manual pages work"
}

check_packages() {  # check_packages ARCH
  with_facts "$(package_dir "$1")" check_made_packages "$1"
}

check_made_packages() {  # check_made_packages ARCH  (the build's facts in scope)
  local dir root=$work/root-$1 file
  dir=$(package_dir "$1")
  [ "$VXLIB_LIBDIR" = "lib/$VXLIB_MULTIARCH" ] || fail "$1: the library folder is $VXLIB_LIBDIR"
  for file in "${VXLIB_PACKAGES[@]}"; do
    [ -f "$dir/$file" ] || fail "$1: CPack made no $file"
    [[ $file == *.deb ]] || continue
    [[ $file == libvxlib-dev-*-cross_* ]] || [ "$(dpkg-deb -f "$dir/$file" Architecture)" = "$1" ] ||
      fail "$file: not for $1"
    [[ $file != libvxlib-dev_* ]] || dpkg-deb -x "$dir/$file" "$root"
  done
  [ -f "$root/usr/$VXLIB_LIBDIR/libvxlib.a" ] || fail "$1: no archive in usr/$VXLIB_LIBDIR"
  check_cmake_example "$1" "$root"
  echo "$1: packages made; the C++ example built through find_package and run"
  [ "$1" != "$(host_key)" ] || check_host_install "$dir" "$root"
}

run_in_parallel package "${keys[@]}"
for key in "${keys[@]}"; do check_packages "$key"; done
dirs=()
for key in "${keys[@]}"; do dirs+=("$(package_dir "$key")"); done
tests/multiarch_test.sh "${dirs[@]}"
