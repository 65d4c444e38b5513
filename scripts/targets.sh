# Sourced by the scripts: the targets of cmake/targets.txt and the builds
# that stand for them.

# The Debian architecture names of the targets, one a line.
target_keys() {
  awk '!/^[[:space:]]*(#|$)/ { print $1 }' cmake/targets.txt
}

host_key() {
  dpkg --print-architecture
}

# Runs COMMAND... with the facts of the build in DIR (its vxlib-facts.sh)
# in scope, and only there.
with_facts() {  # with_facts DIR COMMAND...
  local VXLIB_ARCH VXLIB_MULTIARCH VXLIB_LIBDIR VXLIB_CC VXLIB_EMULATOR VXLIB_TOOLCHAIN_FILE
  local VXLIB_VERSION VXLIB_PACKAGES
  [ -f "$1/vxlib-facts.sh" ] || { echo "$1 holds no vxlib-facts.sh: not a configured build" >&2; return 1; }
  source "$1/vxlib-facts.sh"
  "${@:2}"
}

# Runs "JOB_FUNCTION ARG" for each ARG, a few builds at a time as the
# cores allow, and fails when any of them fails.  Two at least, so that
# one build's serial steps (configuring, linking, its last tests) leave
# the cores to the other.
run_in_parallel() {  # run_in_parallel JOB_FUNCTION ARG...
  local jobs=$(( $(nproc) / 4 ))
  [ "$jobs" -ge 2 ] || jobs=2
  run_at_most "$jobs" "$@"
}

# Runs "JOB_FUNCTION ARG" for each ARG, at most JOBS at a time, and fails
# when any of them fails.
run_at_most() {  # run_at_most JOBS JOB_FUNCTION ARG...
  local jobs=$1 job=$2 status=0 running=0 arg
  shift 2
  for arg in "$@"; do
    "$job" "$arg" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n || status=1; running=$((running - 1)); fi
  done
  while [ "$running" -gt 0 ]; do wait -n || status=1; running=$((running - 1)); done
  return $status
}
