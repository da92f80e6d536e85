#!/usr/bin/env bash
# Installs what the build and the tests need, configures, builds (with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
veldor_install $VELDOR_BUILD_PACKAGES $VELDOR_TEST_PACKAGES
cmake -S . -B build -DVELDOR_SANITIZE=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
