#!/usr/bin/env bash
# Times our engines and whole rastovec-cli commands against the peer tools on the same
# generated drawings, in one run, and prints the figures, their ratios and the target of each.
#   bench/compare_peers.sh [--quick]     (--quick: skip the A0 runs and OpenCV's slow thinning)
# Installs the peers from Debian (python3-opencv, python3-skimage, potrace) when missing.
# A command that fails (non-zero exit, no figure) is never shown as a time: its row says FAILED,
# every ratio built on it says FAILED, and the script names it at the end and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
[ "${1:-}" = "--quick" ] && quick=1

scripts/ensure-packages.sh $(cat scripts/build-packages.txt) python3-opencv python3-skimage potrace time
cmake -S . -B out/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRASTOVEC_BENCH=ON >/dev/null
cmake --build out/bench -j "$(nproc)" >/dev/null

bin=out/bench
cli=$bin/cli/rastovec-cli
data=out/bench/data
mkdir -p "$data"
cores=$(nproc)
[ -f "$data/a3.bmp" ] || "$bin/bench/make_drawing" "$data/a3.bmp" --size a3 --depth 24 --seed 1
[ -f "$data/a3-1bit.bmp" ] || "$bin/bench/make_drawing" "$data/a3-1bit.bmp" --size a3 --depth 1 --seed 1
[ -f "$data/a3-grey.bmp" ] || "$bin/bench/make_drawing" "$data/a3-grey.bmp" --size a3 --depth 8 --seed 1
[ $quick -eq 1 ] || [ -f "$data/a0-1bit.bmp" ] || "$bin/bench/make_drawing" "$data/a0-1bit.bmp" --size a0 --depth 1 --seed 2

declare -A t
failed=()
is_number() { [[ ${1:-} =~ ^[0-9]+([.][0-9]+)?$ ]]; }
fail() {  # fail KEY WHAT: the figure under KEY is a failure, WHAT names the command
  t[$1]=FAILED
  failed+=("$2")
}
ours() {  # ours KEY OP PICTURE THREADS: the best of three runs of one engine
  local out
  if out=$("$bin/bench/time_ops" "$2" "$3" --threads "$4" --repeat 3) && is_number "${out##* }"; then
    t[$1]=${out##* }
  else
    fail "$1" "time_ops $2 $(basename "$3") --threads $4"
  fi
}
whole() {  # whole KEY COMMAND...: the best wall seconds of three runs of one command, and its peak memory (MB)
  local out run secs mem best="" peak=0
  for run in 1 2 3; do
    if /usr/bin/time -o "$data/time.txt" -f "%e %M" "${@:2}" >/dev/null 2>"$data/stderr.txt"; then
      out=$(tail -1 "$data/time.txt")
      secs=${out%% *}
      mem=$(( ${out##* } / 1024 ))
      [ -z "$best" ] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }' && best=$secs
      [ "$mem" -gt "$peak" ] && peak=$mem
    else
      fail "$1" "$(basename "$2") ${*:3} ($(head -1 "$data/time.txt"))"
      t[$1.mem]=FAILED
      sed 's/^/    | /' "$data/stderr.txt" | tail -5 >&2
      return
    fi
  done
  t[$1]=$best
  t[$1.mem]=$peak
}
peer() {  # peer THREADS PICTURE SKIP REPEAT: runs peers.py and files its lines under peer.THREADS.*
  local out name secs
  if ! out=$(/usr/bin/python3 bench/peers.py "$2" --threads "$1" --repeat "$4" --skip "$3"); then
    failed+=("peers.py $(basename "$2") --threads $1")
    t[peer.$1.failed]=1
  fi
  while read -r name secs; do t[peer.$1.$name]=${secs%% *}; done <<<"$out"
}
val() {  # val KEY: the figure, or what stands in its place (FAILED when its peers.py run failed)
  local threads=${1#peer.}
  threads=${threads%%.*}
  if [ -n "${t[$1]:-}" ]; then echo "${t[$1]}"
  elif [[ $1 == peer.* ]] && [ -n "${t[peer.$threads.failed]:-}" ]; then echo FAILED
  else echo skipped
  fi
}
ratio() {  # ratio A B: A / B, FAILED when either failed, n/a when either is missing
  if [ "$1" = FAILED ] || [ "$2" = FAILED ]; then echo FAILED
  elif is_number "$1" && is_number "$2"; then awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'
  else echo n/a
  fi
}
verdict() {  # verdict VALUE OP LIMIT: "met" or "missed" for a numeric value
  is_number "$1" || return 0
  awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN { ok = (op == ">=") ? v >= l : v <= l; printf "%s", ok ? ": met" : ": missed" }'
}
row() {  # row LABEL VALUE: a figure
  printf '  %-52s %8s\n' "$1" "$2"
}
target() {  # target LABEL VALUE OP LIMIT: a ratio beside its target
  printf '  %-52s %8s  (target %s %s%s)\n' "$1" "$2" "$3" "$4" "$(verdict "$2" "$3" "$4")"
}
plain() {  # plain LABEL VALUE: a ratio that has no target
  printf '  %-52s %8s  (no target)\n' "$1" "$2"
}

echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GB", $2/1048576}' /proc/meminfo), load $(cut -d' ' -f1-3 /proc/loadavg)"

for op in zs:thin-zhang-suen st:thin-stentiford cy:canny gr:grey ng:negative ds:despeckle fh:fill-holes se:snap-edges; do
  ours "${op%%:*}1" "${op#*:}" "$data/a3.bmp" 1
  ours "${op%%:*}N" "${op#*:}" "$data/a3.bmp" "$cores"
done
skip=""
[ $quick -eq 1 ] && skip="opencv_thin_zhangsuen,opencv_thin_guohall"
peer 1 "$data/a3.bmp" "$skip" 1
# scikit-image has no threads: its one-thread figure stands for all cores as well.
peer "$cores" "$data/a3.bmp" "opencv_thin_zhangsuen,opencv_thin_guohall,skimage_skeletonize,skimage_remove_small_objects,skimage_remove_small_holes" 3
# OpenCV's Zhang-Suen thinning takes tens of seconds a run: once is enough.
[ $quick -eq 1 ] || peer "$cores" "$data/a3.bmp" "opencv_thin_guohall,skimage_skeletonize,opencv_blur_canny,opencv_cvtcolor,opencv_bitwise_not,skimage_remove_small_objects,skimage_remove_small_holes,opencv_sobel_threshold,opencv_warpaffine" 1
# Simple edges on the grey drawing, as the peer's Sobel works on grey values (its grey picture
# comes untimed from the 24-bit one); on the 24-bit drawing our figure includes the grey values.
ours ed1 edges "$data/a3-grey.bmp" 1
ours edN edges "$data/a3-grey.bmp" "$cores"
ours ec1 edges "$data/a3.bmp" 1
ours dk1 deskew "$data/a3.bmp" 1
ours dkN deskew "$data/a3.bmp" "$cores"
ours tu1 turn "$data/a3.bmp" 1
ours tuN turn "$data/a3.bmp" "$cores"
ours tb1 thin-best "$data/a3.bmp" 1
ours tbN thin-best "$data/a3.bmp" "$cores"
whole cli_zs "$cli" thin --method zhang-suen --threads 1 "$data/a3.bmp" "$data/out-zs.bmp"
whole cli_st "$cli" thin --method stentiford --threads 1 "$data/a3.bmp" "$data/out-st.bmp"
whole cli_cy "$cli" canny --threads 1 "$data/a3.bmp" "$data/out-cy.bmp"

N="$cores threads"
printf '\nA3 300 dpi (4961 x 3508, 24-bit), seconds, one thread unless marked\n'
row "Zhang-Suen, ours" "$(val zs1)"; row "Zhang-Suen, ours, $N" "$(val zsN)"
row "Stentiford, ours" "$(val st1)"; row "Stentiford, ours, $N" "$(val stN)"
row "Canny sigma 4, ours" "$(val cy1)"; row "Canny sigma 4, ours, $N" "$(val cyN)"
row "grey scale, ours" "$(val gr1)"; row "grey scale, ours, $N" "$(val grN)"
row "cv2.ximgproc.thinning ZHANGSUEN" "$(val peer.1.opencv_thin_zhangsuen)"
row "cv2.ximgproc.thinning ZHANGSUEN, $N" "$(val "peer.$cores.opencv_thin_zhangsuen")"
row "cv2.ximgproc.thinning GUOHALL" "$(val peer.1.opencv_thin_guohall)"
row "skimage skeletonize (no threads)" "$(val peer.1.skimage_skeletonize)"
row "cv2.GaussianBlur + cv2.Canny" "$(val peer.1.opencv_blur_canny)"
row "cv2.GaussianBlur + cv2.Canny, $N" "$(val "peer.$cores.opencv_blur_canny")"
row "cv2.cvtColor" "$(val peer.1.opencv_cvtcolor)"
row "cv2.cvtColor, $N" "$(val "peer.$cores.opencv_cvtcolor")"
row "negative, ours" "$(val ng1)"; row "negative, ours, $N" "$(val ngN)"
row "despeckle 4, ours" "$(val ds1)"; row "despeckle 4, ours, $N" "$(val dsN)"
row "fill holes 16, ours" "$(val fh1)"; row "fill holes 16, ours, $N" "$(val fhN)"
row "snap edges, ours" "$(val se1)"; row "snap edges, ours, $N" "$(val seN)"
row "cv2.bitwise_not" "$(val peer.1.opencv_bitwise_not)"
row "cv2.bitwise_not, $N" "$(val "peer.$cores.opencv_bitwise_not")"
row "skimage remove_small_objects (no threads)" "$(val peer.1.skimage_remove_small_objects)"
row "skimage remove_small_holes (no threads)" "$(val peer.1.skimage_remove_small_holes)"
row "simple edges, ours (8-bit grey drawing)" "$(val ed1)"; row "simple edges, ours, $N" "$(val edN)"
row "simple edges, ours (24-bit, grey values included)" "$(val ec1)"
row "cv2.Sobel x, y + |gx|+|gy| + threshold" "$(val peer.1.opencv_sobel_threshold)"
row "cv2.Sobel x, y + |gx|+|gy| + threshold, $N" "$(val "peer.$cores.opencv_sobel_threshold")"
row "deskew (measure and turn back), ours" "$(val dk1)"; row "deskew, ours, $N" "$(val dkN)"
row "deskew --angle 2.5 (turning alone), ours" "$(val tu1)"; row "deskew --angle 2.5, ours, $N" "$(val tuN)"
row "cv2.warpAffine 2.5 degrees, bilinear" "$(val peer.1.opencv_warpaffine)"
row "cv2.warpAffine 2.5 degrees, bilinear, $N" "$(val "peer.$cores.opencv_warpaffine")"
row "thinning best combination, ours" "$(val tb1)"; row "thinning best combination, ours, $N" "$(val tbN)"
row "rastovec-cli thin zhang-suen (whole command)" "$(val cli_zs)"
row "rastovec-cli thin stentiford (whole command)" "$(val cli_st)"
row "rastovec-cli canny (whole command)" "$(val cli_cy)"

printf '\nRatios, one thread (peer time / our time; above 1 means we are faster)\n'
target "OpenCV Zhang-Suen / ours" "$(ratio "$(val peer.1.opencv_thin_zhangsuen)" "$(val zs1)")" ">=" 30
target "skimage / ours Zhang-Suen" "$(ratio "$(val peer.1.skimage_skeletonize)" "$(val zs1)")" ">=" 3
target "skimage / ours Stentiford" "$(ratio "$(val peer.1.skimage_skeletonize)" "$(val st1)")" ">=" 2
target "OpenCV blur+Canny / ours" "$(ratio "$(val peer.1.opencv_blur_canny)" "$(val cy1)")" ">=" 2
target "cv2.cvtColor / ours grey" "$(ratio "$(val peer.1.opencv_cvtcolor)" "$(val gr1)")" ">=" 1
target "cv2.bitwise_not / ours negative" "$(ratio "$(val peer.1.opencv_bitwise_not)" "$(val ng1)")" ">=" 1
target "skimage remove_small_objects / ours despeckle" "$(ratio "$(val peer.1.skimage_remove_small_objects)" "$(val ds1)")" ">=" 1
target "skimage remove_small_holes / ours fill holes" "$(ratio "$(val peer.1.skimage_remove_small_holes)" "$(val fh1)")" ">=" 1
target "cv2.Sobel + threshold / ours simple edges" "$(ratio "$(val peer.1.opencv_sobel_threshold)" "$(val ed1)")" ">=" 1
plain "cv2.warpAffine / ours deskew turning" "$(ratio "$(val peer.1.opencv_warpaffine)" "$(val tu1)")"
printf '\nRatios, all cores against all cores (%s)\n' "$N"
plain "OpenCV Zhang-Suen / ours Zhang-Suen" "$(ratio "$(val "peer.$cores.opencv_thin_zhangsuen")" "$(val zsN)")"
plain "skimage / ours Zhang-Suen" "$(ratio "$(val peer.1.skimage_skeletonize)" "$(val zsN)")"
plain "skimage / ours Stentiford" "$(ratio "$(val peer.1.skimage_skeletonize)" "$(val stN)")"
target "OpenCV blur+Canny / ours" "$(ratio "$(val "peer.$cores.opencv_blur_canny")" "$(val cyN)")" ">=" 1.2
plain "cv2.cvtColor / ours grey" "$(ratio "$(val "peer.$cores.opencv_cvtcolor")" "$(val grN)")"
target "cv2.bitwise_not / ours negative" "$(ratio "$(val "peer.$cores.opencv_bitwise_not")" "$(val ngN)")" ">=" 1
target "skimage remove_small_objects / ours despeckle" "$(ratio "$(val peer.1.skimage_remove_small_objects)" "$(val dsN)")" ">=" 1
target "skimage remove_small_holes / ours fill holes" "$(ratio "$(val peer.1.skimage_remove_small_holes)" "$(val fhN)")" ">=" 1
target "cv2.Sobel + threshold / ours simple edges" "$(ratio "$(val "peer.$cores.opencv_sobel_threshold")" "$(val edN)")" ">=" 1
plain "cv2.warpAffine / ours deskew turning" "$(ratio "$(val "peer.$cores.opencv_warpaffine")" "$(val tuN)")"
printf '\nThread scaling (ours, one thread / %s)\n' "$N"
target "Zhang-Suen" "$(ratio "$(val zs1)" "$(val zsN)")" ">=" 3
target "Stentiford" "$(ratio "$(val st1)" "$(val stN)")" ">=" 2
plain "Canny sigma 4" "$(ratio "$(val cy1)" "$(val cyN)")"
plain "grey scale" "$(ratio "$(val gr1)" "$(val grN)")"
plain "negative" "$(ratio "$(val ng1)" "$(val ngN)")"
plain "despeckle" "$(ratio "$(val ds1)" "$(val dsN)")"
plain "fill holes" "$(ratio "$(val fh1)" "$(val fhN)")"
plain "snap edges" "$(ratio "$(val se1)" "$(val seN)")"

# Tracing and the whole conversion (the vectorisation benchmarks), default threads.
whole a3thin "$cli" thin --quiet --method stentiford "$data/a3-1bit.bmp" "$data/a3-thinned.bmp"
if [ "${t[a3thin]}" = FAILED ]; then t[tr1]=FAILED; t[pr1]=FAILED; t[prN]=FAILED; else
  ours tr1 trace "$data/a3-thinned.bmp" 1
  ours pr1 prune "$data/a3-thinned.bmp" 1
  ours prN prune "$data/a3-thinned.bmp" "$cores"
fi
whole cv_st "$cli" convert --quiet --method stentiford "$data/a3-1bit.bmp" "$data/a3.dxf"
whole cv_lw "$cli" convert --quiet --method stentiford --line-widths "$data/a3-1bit.bmp" "$data/a3-widths.dxf"
whole cv_st24 "$cli" convert --quiet --method stentiford "$data/a3.bmp" "$data/a3-24.dxf"
whole cv_lw24 "$cli" convert --quiet --method stentiford --line-widths "$data/a3.bmp" "$data/a3-24-widths.dxf"
whole potrace potrace -b dxf -o "$data/a3-potrace.dxf" "$data/a3-1bit.bmp"
printf '\nVectorisation, A3 1-bit, seconds (default threads)\n'
row "tracer alone on the thinned drawing, one thread" "$(val tr1)"
row "prune 10 on the thinned drawing, one thread" "$(val pr1)"
row "prune 10 on the thinned drawing, $N" "$(val prN)"
row "rastovec-cli convert --method stentiford (DXF)" "$(val cv_st)"
row "potrace -b dxf" "$(val potrace)"
target "potrace / rastovec-cli convert" "$(ratio "$(val potrace)" "$(val cv_st)")" ">=" 3
row "rastovec-cli convert --line-widths (DXF)" "$(val cv_lw)"
target "convert --line-widths / convert, time" "$(ratio "$(val cv_lw)" "$(val cv_st)")" "<=" 1.3
target "convert --line-widths / convert, peak memory" "$(ratio "$(val cv_lw.mem)" "$(val cv_st.mem)")" "<=" 1.3
target "the same, A3 24-bit, time" "$(ratio "$(val cv_lw24)" "$(val cv_st24)")" "<=" 1.3
target "the same, A3 24-bit, peak memory" "$(ratio "$(val cv_lw24.mem)" "$(val cv_st24.mem)")" "<=" 1.3
echo "  (the tracer against one plain read pass over the pixels: out/bench/bench/bench_trace)"

if [ $quick -eq 0 ]; then
  whole a0cv "$cli" convert --quiet --method stentiford "$data/a0-1bit.bmp" "$data/a0.dxf"
  whole a0potrace potrace -b dxf -o "$data/a0-potrace.dxf" "$data/a0-1bit.bmp"
  printf '\nA0 conversion (14043 x 9933, 1-bit), default threads\n'
  row "rastovec-cli convert --method stentiford (DXF), s" "$(val a0cv)"
  row "  linear scale from A3 predicts, s" \
    "$(is_number "$(val cv_st)" && awk -v a="${t[cv_st]}" 'BEGIN { printf "%.2f", a * 14043 * 9933 / (4961 * 3508) }' || echo n/a)"
  row "potrace -b dxf, s" "$(val a0potrace)"
  target "potrace / rastovec-cli convert" "$(ratio "$(val a0potrace)" "$(val a0cv)")" ">=" 4
  target "rastovec-cli convert peak memory, MB" "$(val a0cv.mem)" "<=" 250
  row "potrace peak memory, MB" "$(val a0potrace.mem)"
  # Editing at scale: every polyline of the A0 drawing straightened, then smoothed, by the
  # batch tool's own options; the editing time is the command's time beyond the conversion.
  # A run that does not finish within ten minutes counts as failed.
  whole a0straight timeout 600 "$cli" convert --quiet --method stentiford --straighten "$data/a0-1bit.bmp" "$data/a0-straight.dxf"
  whole a0spline timeout 600 "$cli" convert --quiet --method stentiford --spline "$data/a0-1bit.bmp" "$data/a0-spline.dxf"
  edit_time() {  # edit_time KEY: the command's time less the plain conversion's
    if [ "$(val "$1")" = FAILED ] || [ "$(val a0cv)" = FAILED ]; then echo FAILED
    else awk -v a="${t[$1]}" -v b="${t[a0cv]}" 'BEGIN { d = a - b; if (d < 0) d = 0; printf "%.2f", d }'; fi
  }
  printf '\nEditing at scale, A0 drawing (%s polylines)\n' \
    "$([ -f "$data/a0.dxf" ] && grep -c '^POLYLINE' "$data/a0.dxf" || echo n/a)"
  row "convert --straighten, s" "$(val a0straight)"
  row "convert --spline, s" "$(val a0spline)"
  target "straightening every polyline / conversion" "$(ratio "$(edit_time a0straight)" "$(val a0cv)")" "<=" 1
  target "smoothing every polyline / conversion" "$(ratio "$(edit_time a0spline)" "$(val a0cv)")" "<=" 1

  ours a0zs thin-zhang-suen "$data/a0-1bit.bmp" 1
  ours a0st thin-stentiford "$data/a0-1bit.bmp" 1
  ours a3zsb thin-zhang-suen "$data/a3-1bit.bmp" 1
  ours a3stb thin-stentiford "$data/a3-1bit.bmp" 1
  whole a0cli_zs "$cli" thin --method zhang-suen --threads 1 "$data/a0-1bit.bmp" "$data/out-a0-zs.bmp"
  whole a0cli_st "$cli" thin --method stentiford --threads 1 "$data/a0-1bit.bmp" "$data/out-a0-st.bmp"
  px3=$((4961 * 3508)); px0=$((14043 * 9933))
  linear() {  # linear KEY: the A3 time under KEY scaled by the pixel count to A0
    is_number "$(val "$1")" && awk -v a="${t[$1]}" -v f="$px0" -v g="$px3" 'BEGIN { printf "%.3f", a * f / g }' || val "$1"
  }
  pic_mb=$(( $(stat -c %s "$data/a0-1bit.bmp") / 1048576 ))
  budget=$(awk -v p="$pic_mb" -v n="$px0" 'BEGIN { printf "%.0f", (p + 2 * n / 1048576) * 1.1 }')
  printf '\nA0 300 dpi (14043 x 9933, 1-bit), one thread\n'
  printf '  %-52s %8s  (A3 1-bit %s; linear scale predicts %s)\n' "Zhang-Suen, ours" "$(val a0zs)" "$(val a3zsb)" "$(linear a3zsb)"
  printf '  %-52s %8s  (A3 1-bit %s; linear scale predicts %s)\n' "Stentiford, ours" "$(val a0st)" "$(val a3stb)" "$(linear a3stb)"
  target "Zhang-Suen A0 / linear prediction" "$(ratio "$(val a0zs)" "$(linear a3zsb)")" "<=" 1.15
  target "Stentiford A0 / linear prediction" "$(ratio "$(val a0st)" "$(linear a3stb)")" "<=" 1.15
  printf '  %-52s %8s s, peak %s MB (budget %s MB)\n' "rastovec-cli thin zhang-suen" "$(val a0cli_zs)" "$(val a0cli_zs.mem)" "$budget"
  printf '  %-52s %8s s, peak %s MB (budget %s MB)\n' "rastovec-cli thin stentiford" "$(val a0cli_st)" "$(val a0cli_st.mem)" "$budget"

  # The generated A0 drawing has thicker strokes than the A3 one; a sheet of A3 copies side by
  # side has the A3 drawing's content at the A0 size, so its thinning time against the A3
  # drawing's measures how the cost grows with the picture alone.
  [ -f "$data/a0-tiled-1bit.bmp" ] || "$bin/bench/make_drawing" "$data/a0-tiled-1bit.bmp" --tile-of "$data/a3-1bit.bmp" --size a0
  ours a0tzs thin-zhang-suen "$data/a0-tiled-1bit.bmp" 1
  ours a0tst thin-stentiford "$data/a0-tiled-1bit.bmp" 1
  ours a0tzsN thin-zhang-suen "$data/a0-tiled-1bit.bmp" "$cores"
  ours a0tstN thin-stentiford "$data/a0-tiled-1bit.bmp" "$cores"
  ours a3zsbN thin-zhang-suen "$data/a3-1bit.bmp" "$cores"
  ours a3stbN thin-stentiford "$data/a3-1bit.bmp" "$cores"
  printf '\nA0 sheet tiled from the A3 1-bit drawing (14043 x 9933)\n'
  printf '  %-52s %8s  (linear scale from A3 predicts %s)\n' "Zhang-Suen, ours, one thread" "$(val a0tzs)" "$(linear a3zsb)"
  printf '  %-52s %8s  (linear scale from A3 predicts %s)\n' "Stentiford, ours, one thread" "$(val a0tst)" "$(linear a3stb)"
  printf '  %-52s %8s  (linear scale from A3 predicts %s)\n' "Zhang-Suen, ours, $N" "$(val a0tzsN)" "$(linear a3zsbN)"
  printf '  %-52s %8s  (linear scale from A3 predicts %s)\n' "Stentiford, ours, $N" "$(val a0tstN)" "$(linear a3stbN)"
  target "tiled A0 Zhang-Suen / linear, one thread" "$(ratio "$(val a0tzs)" "$(linear a3zsb)")" "<=" 1.1
  target "tiled A0 Stentiford / linear, one thread" "$(ratio "$(val a0tst)" "$(linear a3stb)")" "<=" 1.1
  target "tiled A0 Zhang-Suen / linear, $N" "$(ratio "$(val a0tzsN)" "$(linear a3zsbN)")" "<=" 1.1
  target "tiled A0 Stentiford / linear, $N" "$(ratio "$(val a0tstN)" "$(linear a3stbN)")" "<=" 1.1
fi

printf '\nload at the end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
if [ ${#failed[@]} -gt 0 ]; then
  printf '\nFAILED commands (their rows say FAILED, not a time):\n' >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
