#!/usr/bin/env bash
# Judges the packages of several package builds as a cross-compiling user
# meets them: every package is lintian-clean of errors and warnings, has
# its own synopsis, the changelog's version, and its documentation in its
# own folder; the libvxlib-dev packages of every build are Multi-Arch: same
# and install together into a scratch dpkg database; there the C example
# and the target's assembly example, where it has one, as the package
# installs them, are built for each target against the installed files and
# run as its build runs programs, with their expected output and exit
# status, and no text relocations; the host's packaged vxcheck runs its
# assembly cases for each target against the installed library.
# Each BUILDDIR is a package build's folder: its vxlib-facts.sh names its
# target, compiler, emulator and package files.
# Needs dpkg, lintian, each target's cross gcc and qemu-user.
# Usage: tests/multiarch_test.sh BUILDDIR...
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILDDIR..." >&2; exit 2; }
folders=()
for dir in "$@"; do folders+=("$(cd "$dir" && pwd)"); done
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "multiarch_test: $*" >&2; exit 1; }

source "$source_dir/scripts/targets.sh"

debs=()
targets=()
list_packages() {  # list_packages DIR  (facts in scope)
  local file
  targets+=("$VXLIB_ARCH")
  for file in "${VXLIB_PACKAGES[@]}"; do
    [[ $file != *.deb ]] || debs+=("$1/$file")
  done
}
for dir in "${folders[@]}"; do with_facts "$dir" list_packages "$dir"; done

version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$source_dir/packaging/changelog")
[ -n "$version" ] || fail "no version on the first line of packaging/changelog"

# The synopsis each package must start its description with; only the
# build machine's tools package has vxcheck.
synopsis_of() {  # synopsis_of DEB
  case $(dpkg-deb -f "$1" Package) in
    libvxlib-dev) echo "text I/O primitives and interval timers for byte-exact test programs" ;;
    vxlib-tools)
      if dpkg-deb -c "$1" | grep ' \./usr/bin/vxcheck$' >/dev/null; then
        echo "vxcheck, floatcalc and condcalc, programs of vxlib"
      else
        echo "floatcalc and condcalc, programs built on vxlib"
      fi ;;
    *) fail "unknown package in $1" ;;
  esac
}

check_fields() {  # check_fields DEB
  local deb=$1 package description synopsis
  package=$(dpkg-deb -f "$deb" Package)
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    fail "$deb: version $(dpkg-deb -f "$deb" Version), the changelog has $version"
  description=$(dpkg-deb -f "$deb" Description)
  synopsis=$(synopsis_of "$deb")
  [ "$(head -n 1 <<<"$description")" = "$synopsis" ] ||
    fail "$deb: synopsis \"$(head -n 1 <<<"$description")\", expected \"$synopsis\""
  ! sed -n 2p <<<"$description" | grep -qiF "${synopsis#* }" ||
    fail "$deb: the long description repeats the synopsis"
  if [ "$package" = libvxlib-dev ]; then
    [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] || fail "$deb: not Multi-Arch: same"
    [ "$(dpkg-deb -f "$deb" Depends)" = "libc6-dev | libc-dev" ] ||
      fail "$deb: Depends: $(dpkg-deb -f "$deb" Depends)"
  fi
}

check_doc_folder() {  # check_doc_folder DEB
  local deb=$1 package stray
  package=$(dpkg-deb -f "$deb" Package)
  stray=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep '^\./usr/share/doc/.' |
    grep -v "^\./usr/share/doc/$package/" || true)
  [ -z "$stray" ] || fail "$deb: documentation outside usr/share/doc/$package: $stray"
}

check_lintian() {  # check_lintian DEB
  local report
  report=$(lintian --fail-on error,warning "$1" 2>&1) || fail "lintian on $1: $report"
  printf '%s\n' "$report" | grep -v 'running with root privileges' || true
}

deb_of() {  # deb_of PACKAGE ARCH
  local deb
  for deb in "${debs[@]}"; do
    [ "$(basename "$deb")" != "$1_${version}_$2.deb" ] || { echo "$deb"; return; }
  done
  fail "no $1_${version}_$2.deb in ${folders[*]}"
}

for deb in "${debs[@]}"; do
  check_fields "$deb"
  check_doc_folder "$deb"
  check_lintian "$deb"
done
echo "every package: its own synopsis, version $version, its own doc folder, lintian-clean"

# A scratch dpkg database that knows every target's architecture.  The C
# library is not in it, so the declared dependency is checked above and
# forced here.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
dpkg_root() { dpkg --root="$root" --force-not-root --force-depends "$@"; }
host=$(dpkg --print-architecture)
dev_debs=()
for arch in "${targets[@]}"; do
  [ "$arch" = "$host" ] || dpkg_root --add-architecture "$arch"
  dev_debs+=("$(deb_of libvxlib-dev "$arch")")
done
dpkg_root --install "${dev_debs[@]}" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "the -dev packages do not install together"; }
installed=$(dpkg-query --admindir="$admin" -W -f '${Architecture} ' 'libvxlib-dev:*')
for arch in "${targets[@]}"; do
  [[ " $installed" == *" $arch "* ]] || fail "libvxlib-dev:$arch is not installed beside the others"
done
echo "libvxlib-dev of ${targets[*]}: installed together"

# man finds a page for every function the installed header declares and
# for each constant and count that a user looks up.
names=$(sed -n 's/^[a-z_ ]*[ *](\([a-z_]*\))(.*/\1/p' "$root/usr/include/vxlib.h")
[ -n "$names" ] || fail "no function declarations found in the installed vxlib.h"
for name in $names vxlib_unrecorded_stops VXLIB_TIMER_SLOTS VXLIB_READ_OK VXLIB_READ_END \
  VXLIB_READ_MISMATCH VXLIB_READ_TOO_MANY VXLIB_VERSION_MAJOR VXLIB_VERSION_MINOR \
  VXLIB_VERSION_PATCH VXLIB_VERSION_STRING; do
  man -M "$root/usr/share/man" -w "$name" >/dev/null 2>&1 || fail "man finds no page for $name"
done
echo "man finds a page for each of: $(tr '\n' ' ' <<<"$names")and the constants"

docs=$root/usr/share/doc/libvxlib-dev
# Builds SOURCE for the build's target against the scratch root through
# pkg-config, runs it on INPUT and compares its output and status.
# PKG_CONFIG_PATH is emptied because pkg-config searches it before
# PKG_CONFIG_LIBDIR, and the host's folder there would give the host's
# library.
check_program() {  # check_program SOURCE INPUT EXPECTED STATUS  (facts in scope)
  local out=$work/$VXLIB_ARCH-$(basename "$1") status flags
  flags=$(PKG_CONFIG_PATH='' PKG_CONFIG_LIBDIR="$root/usr/$VXLIB_LIBDIR/pkgconfig" \
    pkg-config --cflags --libs vxlib)
  # shellcheck disable=SC2086
  "${VXLIB_CC[@]}" "$1" $flags -o "$out" || fail "$1 does not build for $VXLIB_ARCH"
  ! readelf -d "$out" | grep -q TEXTREL || fail "$1 for $VXLIB_ARCH has text relocations"
  status=0
  "${VXLIB_EMULATOR[@]}" "$out" <"$2" >"$out.stdout" 2>/dev/null || status=$?
  cmp -s "$out.stdout" "$3" || fail "$1 on $VXLIB_ARCH wrote: $(cat "$out.stdout")"
  [ "$status" = "$4" ] || fail "$1 on $VXLIB_ARCH exited with $status, expected $4"
}

check_examples() {  # check_examples  (facts in scope)
  local asm=$docs/examples/asm/$VXLIB_ARCH.s ran="the installed C example"
  check_program "$docs/examples/c/prog.c" "$docs/examples/c/input.txt" \
    "$docs/examples/c/expected.txt" 0
  if [ -f "$asm" ]; then
    check_program "$asm" "$docs/examples/asm/input.txt" "$docs/examples/asm/expected.txt" \
      "$(cat "$docs/examples/asm/expected.status")"
    ran+=" and $(basename "$asm")"
  fi
  echo "$VXLIB_ARCH: $ran build and run"
}

for dir in "${folders[@]}"; do with_facts "$dir" check_examples; done

# The host's packaged vxcheck, as a user has it, runs the assembly cases it
# has for a target against that target's installed library.
tools=$work/tools
for deb in "${debs[@]}"; do
  [[ $(basename "$deb") != vxlib-tools_*_"$host".deb ]] || dpkg-deb -x "$deb" "$tools"
done
check_vxcheck() {  # check_vxcheck  (facts in scope)
  local cases=$source_dir/vxcheck/tests/fixtures/asm/$VXLIB_ARCH
  [ -d "$cases" ] && [ -x "$tools/usr/bin/vxcheck" ] || return 0
  "$tools/usr/bin/vxcheck" --target "$VXLIB_ARCH" --vxlib "$root/usr" \
    --cache "$work/vxcheck-cache" -q "$cases" || fail "vxcheck on the assembly cases of $VXLIB_ARCH"
  echo "$VXLIB_ARCH: the packaged vxcheck passes its assembly cases against the installed library"
}
for dir in "${folders[@]}"; do with_facts "$dir" check_vxcheck; done
