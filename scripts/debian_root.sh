# Sourced by the scripts that need a Debian 12 root of their own: made by
# mmdebstrap from the package sources this machine uses.  Only downloaded
# packages are kept between runs, in VXLIB_PACKAGE_CACHE (by default
# ~/.cache/vxlib/apt-archives); a root is made anew each time.

# Makes ROOT of VARIANT (minbase, essential...) with the packages named by
# the options, which are mmdebstrap's (--include=..., --architectures=...,
# --customize-hook=...); its output goes to LOG.
debian_root() {  # debian_root ROOT VARIANT LOG MMDEBSTRAP_OPTION...
  local root=$1 variant=$2 log=$3 cache=${VXLIB_PACKAGE_CACHE:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/vxlib/apt-archives}
  local sources=() file
  shift 3
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ ! -f "$file" ] || sources+=("$file")
  done
  [ ${#sources[@]} -gt 0 ] || { echo "this machine has no package sources in /etc/apt" >&2; return 1; }
  mkdir -p "$cache"
  # The cached packages go in before apt downloads and the new ones come
  # back out.  A snapshot's old dates are accepted, as this machine's apt
  # accepts them.
  mmdebstrap --quiet --mode=root --variant="$variant" \
    --aptopt='Acquire::Check-Valid-Until "false"' --aptopt='Acquire::Check-Date "false"' \
    --skip=download/empty --skip=cleanup/apt/cache \
    --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
    --setup-hook="sync-in $cache /var/cache/apt/archives" \
    --customize-hook="sync-out /var/cache/apt/archives $cache" \
    "$@" bookworm "$root" "${sources[@]}" >"$log" 2>&1 ||
    { tail -n 30 "$log" >&2; echo "the Debian root $root was not made, see $log" >&2; return 1; }
  rm -rf "$cache/partial" "$cache/lock"
}
