#!/usr/bin/env bash
# Builds VELDOR's web page if needed and serves it on 127.0.0.1:
# bash tools/web.sh [PORT]   (a free port when none is given; it is printed)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
veldor_install $VELDOR_BUILD_PACKAGES $VELDOR_WEB_PACKAGES
command -v node > /dev/null || veldor_install nodejs
[ -f build/CMakeCache.txt ] || cmake -S . -B build > /dev/null
cmake --build build -j"$(nproc)" --target veldor_web
exec node web/serve.js build/web/page "${1:-0}"
