#!/usr/bin/env bash
# Builds Rastovec (Release) and runs the main job on the bundled sample drawing.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh $(cat scripts/build-packages.txt)
cmake -S . -B out/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build out/release -j "$(nproc)"

cli=out/release/cli/rastovec-cli
sample=samples/drawing.bmp
echo "== $cli info $sample"
"$cli" info "$sample"
# The main job: thin the scanned drawing (Stentiford), trace its centre lines and save DXF.
echo "== $cli convert $sample out/drawing.dxf"
"$cli" convert "$sample" out/drawing.dxf
echo "Wrote $(pwd)/out/drawing.dxf"
