# Debian 12 packages that building, running and testing VELDOR need.
VELDOR_BUILD_PACKAGES="cmake make g++ binutils libgtest-dev libtomlplusplus-dev libpng-dev zlib1g-dev console-data python3 git mtools nasm"
VELDOR_TEST_PACKAGES="python3 tmux clang-14 libclang-rt-14-dev dosbox qemu-system-x86 bochs bochs-term bochsbios vgabios dosfstools"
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
veldor_install() {
  local missing=()
  read -r -a missing <<< "$(veldor_missing "$@")"
  [ ${#missing[@]} -eq 0 ] && return 0
  local as_root=(env DEBIAN_FRONTEND=noninteractive)
  [ "$(id -u)" -eq 0 ] || as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
  echo "Installing: ${missing[*]}"
  # Other builds on the same machine may hold apt's lock for a while.
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update
  "${as_root[@]}" apt-get install -y -o DPkg::Lock::Timeout=600 "${missing[@]}"
}
