# Debian 12 packages that building, running and testing VELDOR need.
VELDOR_BUILD_PACKAGES="cmake make g++ binutils clang-14 lld-14 llvm-14 libgtest-dev libtomlplusplus-dev libpng-dev zlib1g-dev console-data python3 git mtools nasm"
VELDOR_TEST_PACKAGES="python3 tmux clang-14 libclang-rt-14-dev mspdebug dosbox qemu-system-x86 bochs bochs-term bochsbios vgabios dosfstools"
# The web page: Debian's emscripten builds it, Debian's chromium tests it
# (node, which both need, comes with emscripten or is there already).
VELDOR_WEB_PACKAGES="emscripten chromium"

# Prints the packages of "$@" that are not installed, on one line.
veldor_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  echo "${missing[*]}"
}

# Installs what is missing (as root, or through sudo), without questions.
# While another install holds Debian's package locks (another clone's run,
# the system's own updates), it waits for them instead of failing at once.
veldor_install() {
  local missing=()
  read -r -a missing <<< "$(veldor_missing "$@")"
  [ ${#missing[@]} -eq 0 ] && return 0
  local as_root=(env DEBIAN_FRONTEND=noninteractive)
  [ "$(id -u)" -eq 0 ] || as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
  echo "Installing: ${missing[*]}"
  veldor_update_lists "${as_root[@]}"
  # apt-get install waits for dpkg's lock itself, for up to ten minutes.
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y "${missing[@]}"
}

# apt-get update, run through "$@" (the root prefix). It does not wait for the
# package lists' lock, so it is tried again every 10 seconds, for up to ten
# minutes, while another process holds that lock.
veldor_update_lists() {
  local errors status
  errors=$(mktemp)
  for _ in $(seq 60); do
    status=0
    "$@" apt-get update 2> "$errors" || status=$?
    cat "$errors" >&2
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$errors"; then
      rm -f "$errors"
      return "$status"
    fi
    echo "Waiting for another process to let go of the package lists' lock..." >&2
    sleep 10
  done
  rm -f "$errors"
  return "$status"
}
