#!/usr/bin/env bash
# Installs what the build needs, builds veldor-sim and runs VELDOR on the
# default simulated PC. Arguments replace the example command line.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
veldor_install $VELDOR_BUILD_PACKAGES
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build-run -j"$(nproc)" --target veldor-sim > /dev/null
if [ $# -eq 0 ]; then
  set -- p1615 p21024 s1820 s2969
fi
exec build-run/host/veldor-sim "$@"
