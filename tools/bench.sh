#!/usr/bin/env bash
# Builds the benchmarks and VELDOR.COM optimised in build-bench/ and prints
# the table: simulated status reads per second, whole simulated runs, the
# sizes of VELDOR.COM and of the web page, and one run each under DOSBox and
# QEMU (left out with a note when the tool is missing).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
veldor_install $VELDOR_BUILD_PACKAGES libbenchmark-dev python3
build=build-bench
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release > "$build/configure.log"
cmake --build "$build" -j"$(nproc)" --target veldor_bench > "$build/build.log"
# The DOS program, the screen dump of the DOSBox runs and the web page:
# their figures are left out when they do not build.
for target in veldor_com veldor_screen_dump veldor_web; do
  cmake --build "$build" -j"$(nproc)" --target "$target" >> "$build/build.log" 2>&1 || true
done
python3 bench/bench_table.py --bench "$build/tests/veldor_bench" --source "$PWD" \
  --work "$build/runs" --com "$build/dos/VELDOR.COM" --dump "$build/dos/test/VDUMP.COM" \
  --page "$build/web/page"
# VELDOR.COM on the 8088 and the 286, estimated from QEMU's log of its
# instructions, and beside the last build for the 80386 (made once, from its
# commit, in $build/old-386/) on QEMU.
old_386_commit=6320a9e3d31aa295171af863e5a942c93f10458e
old_386="$build/old-386"
if [ ! -f "$old_386/build/dos/VELDOR.COM" ] && git cat-file -e "$old_386_commit^{commit}" 2> /dev/null; then
  rm -rf "$old_386" && mkdir -p "$old_386/source"
  git archive "$old_386_commit" | tar -x -C "$old_386/source"
  { cmake -S "$old_386/source" -B "$old_386/build" -DCMAKE_BUILD_TYPE=Release -DVELDOR_RELEASE=OFF &&
    cmake --build "$old_386/build" -j"$(nproc)" --target veldor_com; } > "$old_386/build.log" 2>&1 || true
fi
if command -v qemu-system-i386 > /dev/null && [ -f "$build/dos/VELDOR.COM" ]; then
  python3 bench/older_processors.py --com "$build/dos/VELDOR.COM" --elf "$build/dos/VELDOR.elf" \
    --image "$build/dos/VELDOR.image" --file-elf "$build/dos/VELDOR.file.elf" \
    --old-com "$old_386/build/dos/VELDOR.COM" --work "$build/older-processors"
else
  echo "VELDOR.COM on the 8088 and the 286: left out (needs qemu-system-i386 and VELDOR.COM)"
fi
# The web page's first screen, its bytes on the wire and its long poll beside
# veldor-sim's, when emscripten and chromium are there.
if cmake --build "$build" -j"$(nproc)" --target veldor_web veldor-sim >> "$build/build.log" 2>&1 &&
   command -v chromium > /dev/null && [ -d tests/web/node_modules ]; then
  node tests/web/first_screen_bench.js "$build/web/page" 5 "$build/host/veldor-sim"
else
  echo "The web page's figures: left out (needs emscripten, chromium and npm ci --prefix tests/web)"
fi
