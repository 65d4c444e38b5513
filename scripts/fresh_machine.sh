#!/usr/bin/env bash
# The README's two commands on a fresh Debian 12 machine: a minimal root
# (mmdebstrap's minbase) from the package sources this machine uses, with
# exactly the README's install line installed and nothing else, a clean
# clone of the commit being tested in an ordinary user's home, and the two
# commands run there, as the README writes them, by that user.  It fails
# when either command fails.
#
# The root is entered through a new mount and PID namespace and
# pivot_root, not chroot, so that the programs inside may make namespaces
# of their own as on a real machine.  Only the downloaded packages outlive
# a run (scripts/debian_root.sh); the root is made anew each time and
# removed.  Needs root, mmdebstrap, git and util-linux.
# Usage: scripts/fresh_machine.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian_root.sh
commands=("cmake --workflow --preset run" "cmake --workflow --preset test")
user=newcomer
logs=$PWD/build/fresh-machine
fail() { echo "fresh-machine: $*" >&2; exit 1; }

for command in "${commands[@]}"; do
  grep -qxF "$command" README.md || fail "the README no longer gives the command \"$command\""
done
mapfile -t packages < <(scripts/readme_packages.sh build)
commit=$(git rev-parse HEAD)
mkdir -p "$logs"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

start=$SECONDS
debian_root "$root" minbase "$logs/mmdebstrap.log" --include="$(IFS=,; echo "${packages[*]}")" \
  --customize-hook="chroot \"\$1\" useradd --create-home --shell /bin/bash $user" ||
  fail "the minimal root was not made"
echo "a minimal Debian 12 root with ${packages[*]}: $((SECONDS - start)) s"

home=$root/home/$user
git clone --quiet --no-local --no-checkout "$PWD" "$home/vxlib"
git -C "$home/vxlib" checkout --quiet --detach "$commit"
chown -R --reference="$home" "$home/vxlib"
echo "a clean clone of $commit in /home/$user/vxlib"

# Runs COMMAND in the root as the ordinary user, with only the job counts
# of this environment, as a user's shell has them.
run_inside() {  # run_inside COMMAND
  unshare --mount --pid --fork --propagation private -- bash -euc '
    mount --rbind "$1" "$1"
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$1/tmp"
    mkdir "$1/.host"
    cd "$1"
    pivot_root . .host
    cd /
    umount --lazy /.host
    rmdir /.host
    exec setpriv --reuid="$2" --regid="$2" --init-groups --reset-env \
      env CMAKE_BUILD_PARALLEL_LEVEL="$3" CTEST_PARALLEL_LEVEL="$4" bash -c "cd ~/vxlib && $5"
  ' _ "$root" "$user" "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$1"
}

status=0
for command in "${commands[@]}"; do
  start=$SECONDS
  log=$logs/${command##* }.log
  if run_inside "$command" >"$log" 2>&1; then
    echo "$command: passed as $user ($((SECONDS - start)) s)"
    grep -E '^[0-9]+% tests passed|tests skipped|\(Skipped\)' "$log" || true
  else
    tail -n 40 "$log"
    echo "$command: FAILED as $user ($((SECONDS - start)) s), see $log"
    status=1
  fi
done
exit $status
