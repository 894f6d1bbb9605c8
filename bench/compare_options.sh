#!/usr/bin/env bash
# Times rastovec-cli convert of the A3 drawing (and with --a0 the A0 ones) with and without the
# tracing options that cost extra work (--fit-arcs, --line-widths, the lines' network, the
# layers, all of them at once),
# alternating them run by run so that both see the same machine, and
# prints the best wall time and the largest resident memory of each with the ratio with / without.
#   bench/compare_options.sh BUILD [ROUNDS] [--a0]
# BUILD is a folder configured with -DRASTOVEC_BENCH=ON and built (bench/make_drawing,
# cli/rastovec-cli). ROUNDS (default 5) alternating runs of each row. Needs GNU time
# (/usr/bin/time) for the memory column.
set -euo pipefail
build=$1
rounds=${2:-5}
a0=${3:-}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/bench/make_drawing" "$data/a3.bmp" --size a3 --depth 24 --seed 1 >/dev/null
"$build/bench/make_drawing" "$data/a3-1bit.bmp" --size a3 --depth 1 --seed 1 >/dev/null
[ "$a0" != --a0 ] || "$build/bench/make_drawing" "$data/a0-1bit.bmp" --size a0 --depth 1 --seed 2 >/dev/null
[ "$a0" != --a0 ] || "$build/bench/make_drawing" "$data/a0.bmp" --size a0 --depth 24 --seed 1 >/dev/null

run() {  # run ARGS...: "seconds kilobytes" of one run
  /usr/bin/time -f '%e %M' -o "$data/time" "$build/cli/rastovec-cli" "$@" >/dev/null 2>&1
  cat "$data/time"
}
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
larger() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a > b) ? a : b }'; }

printf 'machine: %s cores, load %s\n' "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %8s %8s %6s %9s %9s %6s\n' "best of $rounds" "without" "with" ratio "KB w/o" "KB with" ratio
row() {  # row LABEL OPTION PICTURE [BASE]: convert with BASE alone and with BASE and OPTION
  local label=$1 option=$2 picture=$3 base=${4:-}
  local tb="" ta="" mb="" ma="" t m
  for _ in $(seq "$rounds"); do
    # shellcheck disable=SC2086
    read -r t m < <(run convert --quiet $base "$picture" "$data/out.dxf")
    tb=$(smaller "$t" "$tb"); mb=$(larger "$m" "$mb")
    # shellcheck disable=SC2086
    read -r t m < <(run convert --quiet $base $option "$picture" "$data/out.dxf")
    ta=$(smaller "$t" "$ta"); ma=$(larger "$m" "$ma")
  done
  printf '%-44s %8s %8s %6s %9s %9s %6s\n' "$label" "$tb" "$ta" \
    "$(awk -v a="$ta" -v b="$tb" 'BEGIN { printf "%.3f", a / b }')" "$mb" "$ma" \
    "$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.3f", a / b }')"
}
row "convert A3 24-bit to DXF, --fit-arcs 1" "--fit-arcs 1" "$data/a3.bmp"
row "convert A3 1-bit to DXF, --fit-arcs 1" "--fit-arcs 1" "$data/a3-1bit.bmp"
row "convert A3 24-bit to DXF, --fit-arcs 0.5" "--fit-arcs 0.5" "$data/a3.bmp"
network="--clean-junctions --prune-spurs 1.5 --join-angle 30 --bridge-gaps 10"
row "convert A3 24-bit to DXF, the lines' network" "$network" "$data/a3.bmp"
row "convert A3 24-bit to DXF, --layers-by-colour" "--layers-by-colour" "$data/a3.bmp"
row "convert A3 24-bit to DXF, --layers-by-width" "--layers-by-width 2,4,8" "$data/a3.bmp"
every="--line-widths --fit-arcs 1 $network --layers-by-colour --layers-by-width 2,4,8"
row "convert A3 24-bit to DXF, every option" "$every" "$data/a3.bmp"
row "convert A3 1-bit to DXF, every option" "$every" "$data/a3-1bit.bmp"
[ "$a0" != --a0 ] || row "convert A0 1-bit to DXF, every option" "$every" "$data/a0-1bit.bmp"
[ "$a0" != --a0 ] || row "convert A0 24-bit to DXF, every option" "$every" "$data/a0.bmp"
# What the layers add to a run that measures widths and fits arcs already.
[ "$a0" != --a0 ] || row "A0, both layers beside --line-widths --fit-arcs" "--layers-by-colour --layers-by-width 2,4,8" "$data/a0.bmp" \
  "--line-widths --fit-arcs 1"
