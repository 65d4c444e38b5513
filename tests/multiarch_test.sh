#!/usr/bin/env bash
# Judges the packages of several package builds as their users meet them:
# every package is lintian-clean of errors and warnings, has its own
# synopsis, the changelog's version, and its documentation in its own
# folder.  Then they are installed, without forcing anything, into a
# scratch Debian 12 root that has their dependencies from the archive:
# every libvxlib-dev-<arch>-cross with Debian's cross C library of its
# target, and the Multi-Arch: same libvxlib-dev of every target whose
# architecture the archive has, all of them side by side.  For each target
# the installed C example and the target's assembly example, where it has
# one, are built and run as its build runs programs, with their expected
# output and exit status and no text relocations: by the target's cross
# compiler with nothing but -lvxlib against the cross package, which it
# finds in /usr/<GNU type> by itself, and through pkg-config against the
# Multi-Arch package.  The host's packaged vxcheck runs its assembly cases
# for each target against the installed library, finding the cross
# package by itself.
# The machine's /usr/<GNU type> is seen with the scratch root's laid over
# it, in a mount namespace of this script's own.
# Each BUILDDIR is a package build's folder: its vxlib-facts.sh names its
# target, compiler, emulator and package files.
# Needs root, mmdebstrap, dpkg, lintian, each target's cross gcc and qemu-user.
# Usage: tests/multiarch_test.sh BUILDDIR...
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILDDIR..." >&2; exit 2; }
if [ -z "${VXLIB_MULTIARCH_TEST_NAMESPACE:-}" ]; then
  VXLIB_MULTIARCH_TEST_NAMESPACE=1 exec unshare --mount --propagation private -- "$0" "$@"
fi
folders=()
for dir in "$@"; do folders+=("$(cd "$dir" && pwd)"); done
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "multiarch_test: $*" >&2; exit 1; }

source "$source_dir/scripts/targets.sh"
source "$source_dir/scripts/debian_root.sh"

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
    libvxlib-dev-*-cross) echo "vxlib for cross-compiling to $(cross_arch_of "$1")" ;;
    *) fail "unknown package in $1" ;;
  esac
}

gnu_type_of() {  # gnu_type_of ARCH
  dpkg-architecture -a "$1" -qDEB_HOST_GNU_TYPE 2>/dev/null
}

cross_arch_of() {  # cross_arch_of DEB
  dpkg-deb -f "$1" Package | sed 's/^libvxlib-dev-\(.*\)-cross$/\1/'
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
  if [[ $package == libvxlib-dev-*-cross ]]; then
    local arch stray
    arch=$(cross_arch_of "$deb")
    [ "$(dpkg-deb -f "$deb" Architecture)" = all ] || fail "$deb: not Architecture: all"
    [ "$(dpkg-deb -f "$deb" Multi-Arch)" = foreign ] || fail "$deb: not Multi-Arch: foreign"
    [[ $(dpkg-deb -f "$deb" Depends) =~ ^libc6(\.1)?-dev-$arch-cross$ ]] ||
      fail "$deb: Depends: $(dpkg-deb -f "$deb" Depends)"
    stray=$(dpkg-deb -c "$deb" | awk '{print $6}' |
      grep -Ev "^\./(usr/(share/.*|$(gnu_type_of "$arch")/.*)?)?$" || true)
    [ -z "$stray" ] || fail "$deb: files outside usr/<GNU type> and usr/share: $stray"
  fi
}

check_doc_folder() {  # check_doc_folder DEB
  local deb=$1 package stray
  package=$(dpkg-deb -f "$deb" Package)
  stray=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep '^\./usr/share/doc/.' |
    grep -v "^\./usr/share/doc/$package/" || true)
  [ -z "$stray" ] || fail "$deb: documentation outside usr/share/doc/$package: $stray"
}

# One lintian run judges them all: it loads its checks once.
check_lintian() {  # check_lintian DEB...
  local report
  report=$(lintian --fail-on error,warning "$@" 2>&1) || fail "lintian: $report"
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
done
check_lintian "${debs[@]}"
echo "every package: its own synopsis, version $version, its own doc folder, lintian-clean"

# The architectures whose packages the machine's archive has in every
# suite of its package sources (from their Release files): a security
# suite that builds fewer architectures leaves the others' C library a
# version behind the host's, and libvxlib-dev of one architecture needs the
# same C library version as the others.
archive_architectures() {
  local releases=() release
  while read -r release; do
    [ ! -f "$release" ] || releases+=("$release")
  done < <(apt-get indextargets --format '$(FILENAME)' 'Identifier: Packages' |
    sed -n 's|_dists_\([^_]*\)_.*|_dists_\1_InRelease|p' | sort -u)
  for release in "${releases[@]}"; do
    sed -n 's/^Architectures: //p' "$release" | tr ' ' '\n' | sort -u
  done | sort | uniq -c | awk -v n="${#releases[@]}" '$1 == n { print $2 }'
}

# What DEB depends on, as apt names it: the first of each alternative,
# of the package's own architecture unless it is "all".
dependencies_of() {  # dependencies_of DEB
  local arch
  arch=$(dpkg-deb -f "$1" Architecture)
  dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g' |
    awk -v arch="$arch" 'NF { print (arch == "all" || index($0, ":") ? $0 : $0 ":" arch) }'
}

host=$(dpkg --print-architecture)
available=" $(archive_architectures | tr '\n' ' ') "
multiarch_targets=()
install_debs=()
for arch in "${targets[@]}"; do
  install_debs+=("$(deb_of "libvxlib-dev-$arch-cross" all)")
  if [[ $available == *" $arch "* ]]; then
    multiarch_targets+=("$arch")
    install_debs+=("$(deb_of libvxlib-dev "$arch")")
  fi
done
mapfile -t dependencies < <(for deb in "${install_debs[@]}"; do dependencies_of "$deb"; done | sort -u)

root=$work/root
architectures=$(IFS=,; echo "$host,${multiarch_targets[*]}")
debian_root "$root" essential "$work/mmdebstrap.log" --architectures="$architectures" \
  --include="$(IFS=,; echo "${dependencies[*]}")" || fail "no scratch root with ${dependencies[*]}"
mkdir -p "$root/tmp/debs"
cp "${install_debs[@]}" "$root/tmp/debs/"
chroot "$root" sh -c 'dpkg --install /tmp/debs/*.deb' >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "the packages do not install into a root with their dependencies"; }
admin=$root/var/lib/dpkg
for arch in "${targets[@]}"; do
  dpkg-query --admindir="$admin" -W -f '${Status}' "libvxlib-dev-$arch-cross" | grep -q 'ok installed' ||
    fail "libvxlib-dev-$arch-cross is not installed"
done
for arch in "${multiarch_targets[@]}"; do
  dpkg-query --admindir="$admin" -W -f '${Status}' "libvxlib-dev:$arch" | grep -q 'ok installed' ||
    fail "libvxlib-dev:$arch is not installed beside the others"
done
echo "installed with their dependencies, nothing forced: the cross packages of ${targets[*]}," \
  "libvxlib-dev of ${multiarch_targets[*]} (no other of these architectures is in every suite of the archive)"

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
# Builds SOURCE for the build's target with the extra FLAGS, runs it on
# INPUT with the command RUN... and compares its output and status.
check_program() {  # check_program HOW SOURCE INPUT EXPECTED STATUS FLAGS RUN...  (facts in scope)
  local out=$work/$VXLIB_ARCH-$1-$(basename "$2") status
  # shellcheck disable=SC2086
  "${VXLIB_CC[@]}" "$2" $6 -o "$out" || fail "$2 does not build for $VXLIB_ARCH with $1"
  ! readelf -d "$out" | grep -q TEXTREL || fail "$2 for $VXLIB_ARCH has text relocations"
  status=0
  "${@:7}" "$out" <"$3" >"$out.stdout" 2>/dev/null || status=$?
  cmp -s "$out.stdout" "$4" || fail "$2 on $VXLIB_ARCH with $1 wrote: $(cat "$out.stdout")"
  [ "$status" = "$5" ] || fail "$2 on $VXLIB_ARCH with $1 exited with $status, expected $5"
}

check_examples_with() {  # check_examples_with HOW FLAGS RUN...  (facts in scope)
  local asm=$docs/examples/asm/$VXLIB_ARCH.s
  check_program "$1" "$docs/examples/c/prog.c" "$docs/examples/c/input.txt" \
    "$docs/examples/c/expected.txt" 0 "$2" "${@:3}"
  [ ! -f "$asm" ] || check_program "$1" "$asm" "$docs/examples/asm/input.txt" \
    "$docs/examples/asm/expected.txt" "$(cat "$docs/examples/asm/expected.status")" "$2" "${@:3}"
}

ran() {  # ran HOW  (facts in scope)
  local what="the installed C example"
  [ ! -f "$docs/examples/asm/$VXLIB_ARCH.s" ] || what+=" and $VXLIB_ARCH.s"
  echo "$VXLIB_ARCH: $what built $1 and run"
}

# The host's packaged vxcheck, as a user has it, runs the assembly cases it
# has for a target against that target's installed library, which it finds
# by itself.
tools=$work/tools
for deb in "${debs[@]}"; do
  [[ $(basename "$deb") != vxlib-tools_*_"$host".deb ]] || dpkg-deb -x "$deb" "$tools"
done
check_vxcheck() {  # check_vxcheck  (facts in scope)
  local cases=$source_dir/vxcheck/tests/fixtures/asm/$VXLIB_ARCH
  [ -d "$cases" ] && [ -x "$tools/usr/bin/vxcheck" ] || return 0
  "$tools/usr/bin/vxcheck" --target "$VXLIB_ARCH" --cache "$work/vxcheck-cache" -q "$cases" >"$work/vxcheck.log" ||
    { cat "$work/vxcheck.log"; fail "vxcheck on the assembly cases of $VXLIB_ARCH"; }
  echo "$VXLIB_ARCH: the packaged vxcheck passes its assembly cases against the installed library"
}

# First the cross packages, as on a build machine: each target's cross
# compiler sees the root's /usr/<GNU type> laid over the machine's (the
# cross package's files and the root's cross C library, beside the
# compiler's own programs there), and programs run as the build runs them.
laid=()
check_cross() {  # check_cross  (facts in scope)
  local cross=libvxlib-dev-$VXLIB_ARCH-cross folder
  folder=/usr/$(gnu_type_of "$VXLIB_ARCH")
  if [ "$VXLIB_ARCH" = "$host" ]; then
    # The host's own compiler takes its C library from elsewhere, which
    # the folder's -L would displace: the archive is named alone.
    check_examples_with "$cross" "-I$root$folder/include $root$folder/lib/libvxlib.a"
    ran "against the headers and archive of $cross"
    return
  fi
  [ -d "$folder" ] || fail "no $folder: the cross compiler for $VXLIB_ARCH is not installed"
  mount -t overlay overlay -o "lowerdir=$root$folder:$folder" "$folder" ||
    fail "$root$folder cannot be laid over $folder"
  laid+=("$folder")
  check_examples_with "$cross" -lvxlib "${VXLIB_EMULATOR[@]}"
  ran "against $cross with -lvxlib alone"
  check_vxcheck
}
for dir in "${folders[@]}"; do with_facts "$dir" check_cross; done
for folder in "${laid[@]}"; do umount "$folder"; done

# Then the Multi-Arch packages, as on a multiarch system: the root's
# /usr/lib, /usr/lib64 and /usr/include lie beneath the machine's, which
# keeps its own files, so that the root's folders of other architectures
# and the installed header appear in their places.  A program runs under
# its plain emulator, which takes its C library from those places, or on
# the host's kernel.
for folder in /usr/lib /usr/lib64 /usr/include; do
  [ -d "$folder" ] && [ -d "$root$folder" ] || continue
  mount -t overlay overlay -o "lowerdir=$folder:$root$folder" "$folder" ||
    fail "$root$folder cannot be laid beneath $folder"
done
check_multiarch() {  # check_multiarch  (facts in scope)
  local -a run=()
  [[ " ${multiarch_targets[*]} " == *" $VXLIB_ARCH "* ]] || return 0
  [[ ${VXLIB_EMULATOR[0]:-} != */qemu-* ]] || run=("${VXLIB_EMULATOR[0]}")
  # PKG_CONFIG_PATH is emptied because pkg-config searches it before
  # PKG_CONFIG_LIBDIR, and the host's folder there would give the host's
  # library.
  check_examples_with "libvxlib-dev:$VXLIB_ARCH" \
    "$(PKG_CONFIG_PATH='' PKG_CONFIG_LIBDIR="/usr/$VXLIB_LIBDIR/pkgconfig" pkg-config --cflags --libs vxlib)" \
    "${run[@]}"
  ran "against libvxlib-dev:$VXLIB_ARCH through pkg-config"
  [ "$VXLIB_ARCH" != "$host" ] || check_vxcheck
}
for dir in "${folders[@]}"; do with_facts "$dir" check_multiarch; done
