#!/usr/bin/env bash
# Builds Rastovec (Release) and runs the main job on the bundled sample drawing; with a display
# (DISPLAY or WAYLAND_DISPLAY set) it then starts the desktop program on the same drawing, in
# the foreground: the script ends when the program is closed.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh $(cat scripts/build-packages.txt)
# Only what the main job needs: the batch tool (and the desktop program when there is a
# display to show it), without the test suite or the benchmarks.
cmake -S . -B out/main -G Ninja -DCMAKE_BUILD_TYPE=Release -DRASTOVEC_TESTS=OFF -DRASTOVEC_BENCH=OFF >/dev/null
display=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then display=1; fi
if [ $display -eq 1 ]; then
  cmake --build out/main -j "$(nproc)" --target rastovec-cli rastovec
else
  cmake --build out/main -j "$(nproc)" --target rastovec-cli
fi

cli=out/main/cli/rastovec-cli
sample=samples/drawing.bmp
echo "== $cli info $sample"
"$cli" info "$sample"
# The main job: thin the scanned drawing (Stentiford), trace its centre lines and save DXF.
echo "== $cli convert $sample out/drawing.dxf"
"$cli" convert "$sample" out/drawing.dxf
echo "Wrote $(pwd)/out/drawing.dxf"

if [ $display -eq 1 ]; then
  echo "== out/main/desktop/rastovec $sample (close its window to finish)"
  exec out/main/desktop/rastovec "$sample"
fi
echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): the desktop program was not started."
