#!/usr/bin/env bash
# Installs what the web page needs, builds it if needed and serves it on
# 127.0.0.1 only: bash tools/web.sh [PORT]. Without a port it takes a free
# one; either way it prints the address to open. Ctrl-C stops the server.
# VELDOR_WEB_BUILD names another build folder (default: build-web/ in the
# repository).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELDOR_WEB_BUILD:-$root/build-web}"
if [ $# -gt 1 ] || { [ $# -eq 1 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; }; then
  echo "usage: bash tools/web.sh [PORT]" >&2
  exit 64
fi
step_name=web.sh
source "$root/tools/steps.sh"
source "$root/tools/packages.sh"
install_missing $VELDOR_BUILD_PACKAGES $VELDOR_WEB_PACKAGES
# The page alone: without the DOS program and its release.
if ! grep -qx 'VELDOR_DOS:BOOL=OFF' "$build/CMakeCache.txt" 2>/dev/null; then
  step "configuring the build in $build"
  quietly cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELDOR_DOS=OFF
fi
[ -f "$build/web/page/veldor.wasm" ] || step "building the web page (about half a minute)"
quietly cmake --build "$build" -j"$(nproc)" --target veldor_web
steps_done
exec node "$root/web/serve.js" "$build/web/page" "${1:-0}"
