#!/usr/bin/env bash
# Installs what the build needs, builds veldor-sim and runs VELDOR on the
# default simulated PC. A command line given replaces the example one;
# veldor-sim's options alone keep it. Paths are taken from the folder it is
# run in.
#
# The first run says what it does, one line a step, and shows the build's
# progress; later runs start at once. VELDOR_RUN_BUILD names another build
# folder (default: build-run/ in the repository).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELDOR_RUN_BUILD:-$root/build-run}"
step_name=run.sh
source "$root/tools/steps.sh"
source "$root/tools/packages.sh"
install_missing $VELDOR_BUILD_PACKAGES
# veldor-sim alone: without the DOS program and its release, whose list of
# sources follows git's index, so that `git status` does not make the build
# configure again.
if ! grep -qx 'VELDOR_DOS:BOOL=OFF' "$build/CMakeCache.txt" 2>/dev/null; then
  step "configuring the build in $build"
  quietly cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELDOR_DOS=OFF
fi
# The build's progress and its errors; not a line when there is nothing to
# build.
show_build() {
  local announced=""
  while IFS= read -r line; do
    case "$line" in
      *"] Built target "*) continue ;;
    esac
    if [ -z "$announced" ]; then
      step "building veldor-sim"
      announced=1
    fi
    echo "$line" >&2
  done
}
cmake --build "$build" -j"$(nproc)" --target veldor-sim 2>&1 | show_build
steps_done
# Whether the words hold a command line for the program: an argument, a
# --tail, whatever follows "--", or --help and --version, which run nothing.
# Options alone (--machine, --png FILE, ...) leave the example command line.
has_command_line() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --machine|--keys|--redirect|--dump-screen|--dump-state|--trace|--png)
        [ $# -ge 2 ] || return 0  # veldor-sim says what is missing
        shift 2 ;;
      --machine=*|--keys=*|--redirect=*|--dump-screen=*|--dump-state=*|--trace=*|--png=*)
        shift ;;
      *) return 0 ;;
    esac
  done
  return 1
}
if ! has_command_line "$@"; then
  set -- "$@" p1615 p21024 s1820 s2969
fi
exec "$build/host/veldor-sim" "$@"
