#!/usr/bin/env bash
# Installs what the build and the tests need, configures, builds (with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# One run at a time in build/: a second one would build over the first's
# files while its tests read them. The lock goes with the run's last process.
mkdir -p build
exec {build_lock}> build/.test-run.lock
if ! flock --nonblock "$build_lock"; then
  echo "test.sh: another run of tools/test.sh in $PWD holds build/; wait for it to end, then run this again" >&2
  exit 1
fi
source tools/packages.sh
veldor_install $VELDOR_BUILD_PACKAGES $VELDOR_TEST_PACKAGES $VELDOR_WEB_PACKAGES
# The DOSBox-X bench (tests/dosx/) and the browser tests (tests/web/) run in
# Node on the packages their lock files pin.
command -v npm > /dev/null || veldor_install nodejs npm
npm ci --prefix tests/dosx --no-audit --no-fund
npm ci --prefix tests/web --no-audit --no-fund
cmake -S . -B build -DVELDOR_SANITIZE=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
