#!/usr/bin/env bash
# Builds Rastovec (Release) and runs the main job on the bundled sample drawing.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh $(cat scripts/build-packages.txt)
# Only what the main job needs: the batch tool, without the test suite or the benchmarks.
cmake -S . -B out/main -G Ninja -DCMAKE_BUILD_TYPE=Release -DRASTOVEC_TESTS=OFF -DRASTOVEC_BENCH=OFF >/dev/null
cmake --build out/main -j "$(nproc)" --target rastovec-cli

cli=out/main/cli/rastovec-cli
sample=samples/drawing.bmp
echo "== $cli info $sample"
"$cli" info "$sample"
# The main job: thin the scanned drawing (Stentiford), trace its centre lines and save DXF.
echo "== $cli convert $sample out/drawing.dxf"
"$cli" convert "$sample" out/drawing.dxf
echo "Wrote $(pwd)/out/drawing.dxf"
