#!/usr/bin/env bash
# Runs every libFuzzer target of tests/fuzz for a while, outside CI: builds out/fuzz with clang
# (every library instrumented, ASan and UBSan), seeds each target from the repository's files of
# its format, fuzzes all targets at the same time on the cores given, keeps each target's grown
# corpus under out/fuzz/corpus, and prints per target its coverage counters, the executions,
# the coverage (cov, ft) and the findings (crash-*, leak-*, timeout-*, oom-* files) with their
# paths.
#
#   tests/fuzz/run-fuzzers.sh [--minutes M] [--cores N] [--targets fuzz_a,fuzz_b] [--no-build] [--plan]
#
# M (default 10) is the wall time of the whole run; all N cores (default: all) are shared out
# among the targets, one libFuzzer fork-mode run each, the shares differing by one at most (each
# target one at least); --plan prints each target's share and stops. Exit 0 when every target
# ran and found nothing, 1 when any target has findings, 2 when a target did not build or start.
set -u -o pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$repo/out/fuzz"
minutes=10
cores=$(nproc)
only=""
do_build=1
plan_only=0
max_len=262144  # above the ARC reader's 64 KiB buffer, so lines across a refill are reached

usage() { sed -n '9,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=${2:?}; shift 2 ;;
    --cores) cores=${2:?}; shift 2 ;;
    --targets) only=${2:?}; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --plan) plan_only=1; shift ;;
    -h|--help) usage ;;
    *) echo "run-fuzzers.sh: unknown argument '$1'" >&2; usage ;;
  esac
done
case "$minutes" in ''|*[!0-9.]*) echo "run-fuzzers.sh: --minutes takes a number" >&2; exit 2 ;; esac
case "$cores" in ''|*[!0-9]*|0) echo "run-fuzzers.sh: --cores takes a whole number above 0" >&2; exit 2 ;; esac
seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60); print (s < 1 ? 1 : s) }')

# The targets: every harness tests/fuzz/fuzz_*.cpp (or those --targets names).
targets=()
for src in "$repo"/tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  if [ -z "$only" ] || [[ ",$only," == *",$name,"* ]]; then targets+=("$name"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzzers.sh: no fuzz target matches '${only}'" >&2
  exit 2
fi

# Each target's share of the cores: the whole shares first, then one more each for the first
# targets until every core is given out (6 cores, 5 targets: 2 1 1 1 1); one at least.
declare -A share
base=$(( cores / ${#targets[@]} ))
extra=$(( cores % ${#targets[@]} ))
for i in "${!targets[@]}"; do
  n=$(( base + (i < extra ? 1 : 0) ))
  share[${targets[$i]}]=$(( n < 1 ? 1 : n ))
done
if [ "$plan_only" = 1 ]; then
  for name in "${targets[@]}"; do echo "$name ${share[$name]}"; done
  exit 0
fi

if [ "$do_build" = 1 ]; then
  echo "== building $build (clang, libFuzzer, ASan+UBSan)"
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DRASTOVEC_FUZZ=ON -DRASTOVEC_TESTS=OFF \
        -DRASTOVEC_DESKTOP=OFF -DRASTOVEC_BENCH=OFF >"$build.configure.log" 2>&1 \
    || { echo "run-fuzzers.sh: configuring failed, see $build.configure.log" >&2; exit 2; }
  cmake --build "$build" -j "$(( cores < 4 ? cores : 4 ))" >"$build.build.log" 2>&1 \
    || { echo "run-fuzzers.sh: the build failed, see $build.build.log" >&2; tail -20 "$build.build.log" >&2; exit 2; }
fi

stamp=$(date +%Y%m%d-%H%M%S)
run="$build/runs/$stamp-$$"
mkdir -p "$run"

# Seeds of one target, made afresh each run under out/fuzz/seeds/TARGET: the repository's files
# of the target's format (fuzz_FORMAT_read), found by extension under tests/ and samples/; for
# ARC also the start (120 lines) of the ARC files rastovec-cli writes for the sample drawing and
# small BMP Suite pictures: small seeds keep the runs fast, and the fuzzer grows them as it needs.
# fuzz_picture_read takes the BMP, PNG and TIFF files, each after the two bytes that choose its
# budget (the largest, 128 MiB, and a file that can seek).
make_seeds() {
  local name=$1 dir="$build/seeds/$1" format prefix=""
  format=${name#fuzz_}
  format=${format%_read}
  rm -rf "$dir"
  mkdir -p "$dir"
  local patterns=(-iname "*.$format")
  [ "$format" = tiff ] && patterns+=(-o -iname "*.tif")
  if [ "$format" = picture ]; then
    patterns=(-iname "*.bmp" -o -iname "*.png" -o -iname "*.tif" -o -iname "*.tiff")
    prefix='\x0f\xff'
  fi
  find "$repo/tests" "$repo/samples" -type f \( "${patterns[@]}" \) -print0 |
    while IFS= read -r -d '' f; do
      { printf '%b' "$prefix"; cat "$f"; } >"$dir/$(printf '%s' "${f#"$repo"/}" | tr '/' '_')"
    done
  if [ "$format" = arc ] && [ -x "$build/cli/rastovec-cli" ]; then
    local pic
    for pic in "$repo/samples/drawing.bmp" "$repo"/tests/data/bmpsuite/g/pal1*.bmp "$repo"/tests/data/bmpsuite/g/pal8.bmp; do
      [ -f "$pic" ] || continue
      "$build/cli/rastovec-cli" convert --quiet "$pic" "$dir/whole.arc" >/dev/null 2>&1 &&
        head -n 120 "$dir/whole.arc" >"$dir/cli_$(basename "$pic" .bmp).arc"
      rm -f "$dir/whole.arc"
    done
  fi
  find "$dir" -type f | wc -l
}

declare -A pids seeds_made
status=0
for name in "${targets[@]}"; do
  bin="$build/tests/fuzz/$name"
  mkdir -p "$build/corpus/$name" "$run/findings/$name"
  seeds_made[$name]=$(make_seeds "$name")
  if [ ! -x "$bin" ]; then
    echo "run-fuzzers.sh: $name was not built ($bin missing)" >"$run/$name.log"
    continue
  fi
  # The grown corpus comes first: libFuzzer adds what it finds there. UBSan's report halts the
  # run it occurs in; fork mode records it as a crash and goes on, as for every other finding.
  # Each target runs in a session of its own, so stopping it reaches its workers too, and keeps
  # its temporary files under the run's folder.
  mkdir -p "$run/tmp/$name"
  ( cd "$run/findings/$name" &&
    TMPDIR="$run/tmp/$name" \
    ASAN_OPTIONS="quarantine_size_mb=64:detect_leaks=1:${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" \
    exec setsid "$bin" -fork="${share[$name]}" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
         -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=1024 \
         -malloc_limit_mb=256 -print_final_stats=1 -artifact_prefix="$run/findings/$name/" \
         "$build/corpus/$name" "$build/seeds/$name" ) >"$run/$name.log" 2>&1 &
  pids[$name]=$!
done

shares=""
for name in "${targets[@]}"; do shares+=" $name:${share[$name]}"; done
echo "== fuzzing for $seconds s on $cores core(s),$shares; logs in $run"
# Ctrl-C (or SIGTERM) ends the runs early, workers included, and still gives the summary.
interrupted=0
stop_runs() {
  local target
  interrupted=1
  for target in "${!pids[@]}"; do kill -TERM -- "-${pids[$target]}" 2>/dev/null; done
}
trap stop_runs INT TERM
declare -A rcs
for name in "${targets[@]}"; do
  if [ -n "${pids[$name]:-}" ]; then
    # A trapped signal interrupts wait; wait again until the run has ended.
    while :; do
      wait "${pids[$name]}"
      rcs[$name]=$?
      kill -0 "${pids[$name]}" 2>/dev/null || break
    done
  else
    rcs[$name]=127
  fi
done
rm -rf "$run/tmp"

echo
# counters: the coverage counters the target was built with (every library instrumented).
printf '%-16s %6s %8s %14s %8s %8s %8s  %s\n' target seeds counters executions cov ft corpus findings
for name in "${targets[@]}"; do
  log="$run/$name.log"
  stats=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -1)
  corpus=$(find "$build/corpus/$name" -type f | wc -l)
  mapfile -t found < <(find "$run/findings/$name" -maxdepth 1 -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  if [ -z "$stats" ]; then
    # No progress line at all: the target never ran (missing, refused its options, or died
    # before its first input).
    printf '%-16s %6s %8s %14s %8s %8s %8s  %s\n' "$name" "${seeds_made[$name]}" - - - - "$corpus" \
      "FAILED TO START (exit ${rcs[$name]}), see $log"
    tail -5 "$log" | sed 's/^/    /'
    status=2
    continue
  fi
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$stats")
  counters=$(sed -nE 's/^INFO: Loaded [0-9]+ modules? +\(([0-9]+) inline 8-bit counters\).*/\1/p' "$log" | head -1)
  # Coverage of the whole grown corpus, from one pass over it (fork mode's own running figure
  # mixes features into its first coverage count).
  inited=$(cd "$run" && "$build/tests/fuzz/$name" -runs=0 -max_len="$max_len" "$build/corpus/$name" 2>&1 |
           grep -E '^#[0-9]+[[:space:]]+INITED' | tail -1)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$inited")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$inited")
  printf '%-16s %6s %8s %14s %8s %8s %8s  %s\n' "$name" "${seeds_made[$name]}" "${counters:--}" "$execs" "$cov" "$ft" \
    "$corpus" "${#found[@]}"
  for f in "${found[@]}"; do echo "    $f"; done
  if [ "${rcs[$name]}" -ne 0 ] && [ "$interrupted" = 1 ]; then
    echo "    stopped early"
  elif [ "${rcs[$name]}" -ne 0 ]; then
    echo "    libFuzzer ended with exit ${rcs[$name]}, see $log"
    [ "$status" -lt 2 ] && status=2
  fi
  [ "${#found[@]}" -gt 0 ] && [ "$status" -lt 1 ] && status=1
done
exit "$status"
