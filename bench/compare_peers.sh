#!/usr/bin/env bash
# Times our engines and whole rastovec-cli commands against the peer tools on the same
# generated drawings, in one run, and prints the figures and their ratios.
#   bench/compare_peers.sh [--quick]     (--quick: skip the A0 runs and OpenCV's slow thinning)
# Installs the peers from Debian (python3-opencv, python3-skimage, potrace) when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
[ "${1:-}" = "--quick" ] && quick=1

scripts/ensure-packages.sh $(cat scripts/build-packages.txt) python3-opencv python3-skimage potrace time
cmake -S . -B out/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRASTOVEC_BENCH=ON >/dev/null
cmake --build out/bench -j "$(nproc)" >/dev/null

bin=out/bench
data=out/bench/data
mkdir -p "$data"
cores=$(nproc)
[ -f "$data/a3.bmp" ] || "$bin/bench/make_drawing" "$data/a3.bmp" --size a3 --depth 24 --seed 1
[ -f "$data/a3-1bit.bmp" ] || "$bin/bench/make_drawing" "$data/a3-1bit.bmp" --size a3 --depth 1 --seed 1
[ $quick -eq 1 ] || [ -f "$data/a0-1bit.bmp" ] || "$bin/bench/make_drawing" "$data/a0-1bit.bmp" --size a0 --depth 1 --seed 2

declare -A t
ours() {  # ours KEY OP PICTURE THREADS
  t[$1]=$("$bin/bench/time_ops" "$2" "$3" --threads "$4" --repeat 3 | awk '{print $2}')
}
whole() {  # whole KEY COMMAND...: wall seconds and peak memory (MB) of one command
  local out
  /usr/bin/time -o "$data/time.txt" -f "%e %M" "${@:2}" >/dev/null 2>&1 || true
  out=$(tail -1 "$data/time.txt")
  t[$1]=${out%% *}
  t[$1.mem]=$(( ${out##* } / 1024 ))
}
peer() {  # peer THREADS PICTURE [SKIP]: runs peers.py and files its lines under peer.THREADS.*
  while read -r name secs; do t[peer.$1.$name]=$secs; done < <(/usr/bin/python3 bench/peers.py "$2" --threads "$1" --repeat "${4:-3}" --skip "${3:-}")
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GB", $2/1048576}' /proc/meminfo)"

ours zs1 thin-zhang-suen "$data/a3.bmp" 1
ours zsN thin-zhang-suen "$data/a3.bmp" "$cores"
ours st1 thin-stentiford "$data/a3.bmp" 1
ours stN thin-stentiford "$data/a3.bmp" "$cores"
ours cy1 canny "$data/a3.bmp" 1
ours cyN canny "$data/a3.bmp" "$cores"
ours gr1 grey "$data/a3.bmp" 1
skip=""
[ $quick -eq 1 ] && skip="opencv_thin_zhangsuen,opencv_thin_guohall"
peer 1 "$data/a3.bmp" "$skip" 1
peer "$cores" "$data/a3.bmp" "opencv_thin_zhangsuen,opencv_thin_guohall,skimage_skeletonize" 3
whole cli_zs "$bin/cli/rastovec-cli" thin --method zhang-suen --threads 1 "$data/a3.bmp" "$data/out-zs.bmp"
whole cli_st "$bin/cli/rastovec-cli" thin --method stentiford --threads 1 "$data/a3.bmp" "$data/out-st.bmp"
whole cli_cy "$bin/cli/rastovec-cli" canny --threads 1 "$data/a3.bmp" "$data/out-cy.bmp"

printf '\nA3 300 dpi (4961 x 3508, 24-bit), seconds, one thread unless marked\n'
printf '  %-44s %8s\n' "Zhang-Suen, ours" "${t[zs1]}" "Zhang-Suen, ours, $cores threads" "${t[zsN]}" \
  "Stentiford, ours" "${t[st1]}" "Stentiford, ours, $cores threads" "${t[stN]}" \
  "Canny sigma 4, ours" "${t[cy1]}" "Canny sigma 4, ours, $cores threads" "${t[cyN]}" \
  "grey scale, ours" "${t[gr1]}" \
  "cv2.ximgproc.thinning ZHANGSUEN" "${t[peer.1.opencv_thin_zhangsuen]:-skipped}" \
  "cv2.ximgproc.thinning GUOHALL" "${t[peer.1.opencv_thin_guohall]:-skipped}" \
  "skimage skeletonize" "${t[peer.1.skimage_skeletonize]:-n/a}" \
  "cv2.GaussianBlur + cv2.Canny" "${t[peer.1.opencv_blur_canny]:-n/a}" \
  "cv2.GaussianBlur + cv2.Canny, $cores threads" "${t[peer.$cores.opencv_blur_canny]:-n/a}" \
  "cv2.cvtColor" "${t[peer.1.opencv_cvtcolor]:-n/a}" \
  "rastovec-cli thin zhang-suen (whole command)" "${t[cli_zs]}" \
  "rastovec-cli thin stentiford (whole command)" "${t[cli_st]}" \
  "rastovec-cli canny (whole command)" "${t[cli_cy]}"
printf '\nRatios (peer time / our time; above 1 means we are faster)\n'
printf '  %-44s %8s  (target >= 30)\n' "OpenCV Zhang-Suen / ours" "$(ratio "${t[peer.1.opencv_thin_zhangsuen]:-0}" "${t[zs1]}")"
printf '  %-44s %8s  (target >= 3)\n' "skimage / ours Zhang-Suen" "$(ratio "${t[peer.1.skimage_skeletonize]:-0}" "${t[zs1]}")"
printf '  %-44s %8s  (target >= 2)\n' "skimage / ours Stentiford" "$(ratio "${t[peer.1.skimage_skeletonize]:-0}" "${t[st1]}")"
printf '  %-44s %8s  (target >= 1)\n' "OpenCV blur+Canny / ours, 1 thread" "$(ratio "${t[peer.1.opencv_blur_canny]:-0}" "${t[cy1]}")"
printf '  %-44s %8s  (target >= 0.67)\n' "OpenCV blur+Canny / ours, $cores threads" "$(ratio "${t[peer.$cores.opencv_blur_canny]:-0}" "${t[cyN]}")"
printf '  %-44s %8s  (target >= 0.5)\n' "cv2.cvtColor / ours grey" "$(ratio "${t[peer.1.opencv_cvtcolor]:-0}" "${t[gr1]}")"

# Tracing and the whole conversion (the vectorisation benchmarks).
"$bin/cli/rastovec-cli" thin --quiet --method stentiford "$data/a3-1bit.bmp" "$data/a3-thinned.bmp"
ours tr1 trace "$data/a3-thinned.bmp" 1
whole cv_st "$bin/cli/rastovec-cli" convert --quiet --method stentiford "$data/a3-1bit.bmp" "$data/a3.dxf"
whole potrace potrace -b dxf -o "$data/a3-potrace.dxf" "$data/a3-1bit.bmp"
printf '\nVectorisation, A3 1-bit, seconds\n'
printf '  %-44s %8s\n' "tracer alone on the thinned drawing" "${t[tr1]}" \
  "rastovec-cli convert --method stentiford (DXF)" "${t[cv_st]}" "potrace -b dxf" "${t[potrace]}"
printf '  %-44s %8s  (target > 1)\n' "potrace / rastovec-cli convert" "$(ratio "${t[potrace]}" "${t[cv_st]}")"
echo "  (the tracer against one plain read pass over the pixels: out/bench/bench/bench_trace)"

if [ $quick -eq 0 ]; then
  whole a0cv "$bin/cli/rastovec-cli" convert --quiet --method stentiford "$data/a0-1bit.bmp" "$data/a0.dxf"
  printf '\nA0 conversion (14043 x 9933, 1-bit): %s s, peak %s MB (A3: %s s; linear predicts %s s; budget 4096 MB)\n' \
    "${t[a0cv]}" "${t[a0cv.mem]}" "${t[cv_st]}" \
    "$(awk -v a="${t[cv_st]}" 'BEGIN { printf "%.2f", a * 14043 * 9933 / (4961 * 3508) }')"
  ours a0zs thin-zhang-suen "$data/a0-1bit.bmp" 1
  ours a0st thin-stentiford "$data/a0-1bit.bmp" 1
  ours a3zsb thin-zhang-suen "$data/a3-1bit.bmp" 1
  ours a3stb thin-stentiford "$data/a3-1bit.bmp" 1
  whole a0cli_zs "$bin/cli/rastovec-cli" thin --method zhang-suen --threads 1 "$data/a0-1bit.bmp" "$data/out-a0-zs.bmp"
  whole a0cli_st "$bin/cli/rastovec-cli" thin --method stentiford --threads 1 "$data/a0-1bit.bmp" "$data/out-a0-st.bmp"
  px3=$((4961 * 3508)); px0=$((14043 * 9933))
  pic_mb=$(( $(stat -c %s "$data/a0-1bit.bmp") / 1048576 ))
  budget=$(awk -v p="$pic_mb" -v n="$px0" 'BEGIN { printf "%.0f", (p + 2 * n / 1048576) * 1.1 }')
  printf '\nA0 300 dpi (14043 x 9933, 1-bit), one thread\n'
  printf '  %-44s %8s  (A3 1-bit %s; linear scale predicts %s)\n' "Zhang-Suen, ours" "${t[a0zs]}" "${t[a3zsb]}" \
    "$(awk -v a="${t[a3zsb]}" -v f="$px0" -v g="$px3" 'BEGIN { printf "%.3f", a * f / g }')"
  printf '  %-44s %8s  (A3 1-bit %s; linear scale predicts %s)\n' "Stentiford, ours" "${t[a0st]}" "${t[a3stb]}" \
    "$(awk -v a="${t[a3stb]}" -v f="$px0" -v g="$px3" 'BEGIN { printf "%.3f", a * f / g }')"
  printf '  %-44s %8s s, peak %s MB (budget %s MB)\n' "rastovec-cli thin zhang-suen" "${t[a0cli_zs]}" "${t[a0cli_zs.mem]}" "$budget"
  printf '  %-44s %8s s, peak %s MB (budget %s MB)\n' "rastovec-cli thin stentiford" "${t[a0cli_st]}" "${t[a0cli_st.mem]}" "$budget"
fi
