#!/usr/bin/env bash
# Times the A3 engine figures and whole rastovec-cli commands of two builds of the benchmarks
# side by side, alternating them run by run so that both see the same machine, and prints the
# best time of each with the ratio after / before.
#   bench/compare_builds.sh BEFORE_BUILD AFTER_BUILD [ROUNDS]
# Each build is a folder configured with -DRASTOVEC_BENCH=ON and built (bench/time_ops,
# bench/make_drawing, cli/rastovec-cli). ROUNDS (default 5) alternating runs of each figure.
set -euo pipefail
before=$1
after=$2
rounds=${3:-5}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cores=$(nproc)
"$after/bench/make_drawing" "$data/a3.bmp" --size a3 --depth 24 --seed 1 >/dev/null
"$after/bench/make_drawing" "$data/a3-1bit.bmp" --size a3 --depth 1 --seed 1 >/dev/null
"$after/cli/rastovec-cli" thin --quiet --method stentiford "$data/a3.bmp" "$data/a3-thin.bmp"

best() {  # best A B: the smaller of two numbers (A when B is empty)
  if [ -z "$2" ]; then echo "$1"; else awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? a : b }'; fi
}
wall() {  # wall COMMAND...: wall seconds of one run
  local s e
  s=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f", e - s }'
}
engine() {  # engine BUILD OP PICTURE THREADS
  local out
  out=$("$1/bench/time_ops" "$2" "$3" --threads "$4" --repeat 1)
  echo "${out##* }"
}

printf 'machine: %s cores, load %s\n' "$cores" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-52s %9s %9s %7s\n' "A3, best of $rounds, seconds" before after ratio
figure() {  # figure LABEL KIND ARGS...: one row
  local label=$1 kind=$2; shift 2
  local b="" a="" t
  for _ in $(seq "$rounds"); do
    for side in before after; do
      local build=$before
      [ $side = after ] && build=$after
      if [ "$kind" = engine ]; then t=$(engine "$build" "$@")
      else t=$(wall "$build/cli/rastovec-cli" "$@"); fi
      if [ $side = before ]; then b=$(best "$t" "$b"); else a=$(best "$t" "$a"); fi
    done
  done
  printf '%-52s %9s %9s %7s\n' "$label" "$b" "$a" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
}
for threads in 1 "$cores"; do
  figure "grey, $threads threads" engine grey "$data/a3.bmp" "$threads"
  figure "thin Zhang-Suen, $threads threads" engine thin-zhang-suen "$data/a3.bmp" "$threads"
  figure "thin Stentiford, $threads threads" engine thin-stentiford "$data/a3.bmp" "$threads"
  figure "Canny, $threads threads" engine canny "$data/a3.bmp" "$threads"
  figure "trace (thinned A3), $threads threads" engine trace "$data/a3-thin.bmp" "$threads"
  figure "write DXF (thinned A3), $threads threads" engine write-dxf "$data/a3-thin.bmp" "$threads"
done
figure "rastovec-cli convert A3 24-bit to DXF" cli convert --quiet "$data/a3.bmp" "$data/out.dxf"
figure "rastovec-cli convert A3 1-bit to DXF" cli convert --quiet "$data/a3-1bit.bmp" "$data/out1.dxf"
figure "rastovec-cli thin zhang-suen A3" cli thin --quiet --method zhang-suen "$data/a3.bmp" "$data/out-zs.bmp"
figure "rastovec-cli canny A3" cli canny --quiet "$data/a3.bmp" "$data/out-cy.bmp"
