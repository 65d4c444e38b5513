#!/usr/bin/env bash
# Makes the .tar.gz and the Debian packages of the host and of every cross
# target, judges each .deb with lintian (an error fails), and uses each as
# a user would: the -dev package's contents go into a scratch root, where
# the README's C example is built with the target's C compiler through
# pkg-config and run, and the C++ example through find_package; the
# assembly examples are built and run on their targets and must all write
# their expected bytes; on the host the packaged programs run too.
# Needs the host's package build (cmake --workflow --preset package) and
# the cross builds that scripts/check_platforms.sh leaves.
# Usage: scripts/packages.sh [PRESET...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/toolchain.sh

presets=("$@")
if [ ${#presets[@]} -eq 0 ]; then
  presets=(package i386 aarch64 armhf armel ppc64el s390x mips64el mipsel riscv64)
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/package/CMakeCache.txt)
work=build/packages
rm -rf "$work"
mkdir -p "$work"
fail() { echo "$*"; exit 1; }

# The C compiler for the preset's target.
compiler_of() {  # compiler_of PRESET
  local triplet
  triplet=$(toolchain_value "$1" VXLIB_CROSS_TRIPLET)
  if [ -n "$triplet" ]; then echo "$triplet-gcc"
  elif [ "$1" = i386 ]; then echo "gcc -m32"
  else echo gcc
  fi
}

# Builds a program against the scratch root's package and checks what it
# writes for its input.
check_example() {  # check_example PRESET ROOT MULTIARCH SOURCE INPUT EXPECTED
  local out=$work/$1-$(basename "$4").out pc_dir=$2/usr/lib/$3/pkgconfig
  # shellcheck disable=SC2046
  $(compiler_of "$1") "$4" $(PKG_CONFIG_LIBDIR="$pc_dir" pkg-config --cflags --libs vxlib) \
    -o "$out.bin"
  $(emulator_of "$1") "$out.bin" <"$5" >"$out" 2>/dev/null
  cmp -s "$out" "$6" || fail "$4 on $1 wrote $(cat "$out"), expected $(cat "$6")"
}

# The C++ example, from a CMake project of the user's: on the host through
# the usual search of CMAKE_PREFIX_PATH, on another target with the
# target's toolchain file and vxlib_DIR naming the package's CMake files.
check_cmake_example() {  # check_cmake_example PRESET ROOT MULTIARCH
  local build=$work/cpp-$1 toolchain
  toolchain=$(toolchain_file "$1")
  if [ -n "$toolchain" ]; then
    cmake -S examples/cpp -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -Dvxlib_DIR="$PWD/$2/usr/lib/$3/cmake/vxlib" >"$build.log" 2>&1
  else
    cmake -S examples/cpp -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$PWD/$2/usr" >"$build.log" 2>&1
  fi || { cat "$build.log"; fail "$1: the C++ example does not configure"; }
  cmake --build "$build" >>"$build.log" 2>&1 || { cat "$build.log"; fail "$1: the C++ example does not build"; }
  $(emulator_of "$1") "$build/prog" <examples/cpp/input.txt 2>/dev/null | cmp -s - examples/cpp/expected.txt ||
    fail "$1: the C++ example wrote other bytes"
}

check_packages() {  # check_packages PRESET
  local dir=build/$1 arch multiarch root=$work/root-$1 deb
  arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$dir/CPackConfig.cmake")
  multiarch=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=lib\/*//p' "$dir/CMakeCache.txt")
  [ -n "$multiarch" ] || fail "$1: the library folder is not a multiarch one"
  for deb in "$dir/libvxlib-dev_${version}_$arch.deb" "$dir/vxlib-tools_${version}_$arch.deb"; do
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$deb: not for $arch"
    local report
    report=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian finds errors in $deb: $report"
    printf '%s\n' "$report" | grep -v 'running with root privileges' || true
  done
  [ -f "$dir/vxlib-$version-$arch.tar.gz" ] || fail "$1: no .tar.gz"
  dpkg-deb -x "$dir/libvxlib-dev_${version}_$arch.deb" "$root"
  [ -f "$root/usr/lib/$multiarch/libvxlib.a" ] || fail "$1: no archive in usr/lib/$multiarch"
  check_example "$1" "$root" "$multiarch" examples/c/prog.c examples/c/input.txt examples/c/expected.txt
  check_cmake_example "$1" "$root" "$multiarch"
  local asm
  case $arch in
    amd64) asm=x86_64 ;; arm64) asm=aarch64 ;; riscv64) asm=riscv64 ;; *) asm= ;;
  esac
  if [ -n "$asm" ]; then
    check_example "$1" "$root" "$multiarch" "examples/asm/$asm.s" examples/asm/input.txt \
      examples/asm/expected.txt
  fi
  echo "$1 ($arch): packages lintian-clean of errors; C example built through pkg-config, C++ example through find_package, both run${asm:+; $asm assembly example run}"
}

# The host's packaged programs and manual pages.
check_host_install() {
  local root=$work/root-package
  dpkg-deb -x "build/package/vxlib-tools_${version}_$(dpkg --print-architecture).deb" "$work/tools"
  [ "$("$work/tools/usr/bin/condcalc" 2>/dev/null)" = "-5" ] || fail "the packaged condcalc"
  "$work/tools/usr/bin/floatcalc" <floatcalc/sample.txt >/dev/null 2>&1 || fail "the packaged floatcalc"
  man -l "$root/usr/share/man/man3/getch.3.gz" >/dev/null || fail "man cannot render getch(3)"
  echo "host: the packaged programs and manual pages work"
}

for preset in "${presets[@]}"; do
  [ "$preset" = package ] || cpack --preset "$preset" >"$work/$preset.cpack.log" 2>&1 ||
    { cat "$work/$preset.cpack.log"; fail "cpack failed for $preset"; }
  check_packages "$preset"
done
if [[ " ${presets[*]} " == *" package "* ]]; then check_host_install; fi
