#!/usr/bin/env bash
# Test of run-fuzzers.sh's share of the cores (its --plan, which builds and runs nothing): every
# core given goes to a target, the shares differ by one at most, and each target has a core
# even when there are fewer cores than targets.
#
#   test-run-fuzzers.sh RUN-FUZZERS.SH
set -uo pipefail
script=${1:?usage: test-run-fuzzers.sh RUN-FUZZERS.SH}
source "$(dirname "$0")/../support/expect.sh"

# The plan's shares for these arguments, as "target cores" lines.
plan() { bash "$script" --plan "$@"; }

# plan_ok WHAT CORES-WANTED-IN-ALL ARGS...: the plan uses exactly that many cores, each target
# at least one, and no two targets' shares differ by more than one.
plan_ok() {
  local what=$1 total=$2
  shift 2
  local out
  if ! out=$(plan "$@" 2>&1); then
    echo "FAIL $what: the plan failed:"
    echo "$out"
    failed=1
    return
  fi
  local sum min max n
  read -r sum min max n < <(awk '{ s += $2; if (NR == 1 || $2 < lo) lo = $2; if ($2 > hi) hi = $2 } END { print s + 0, lo + 0, hi + 0, NR }' <<<"$out")
  if [[ $n -eq 0 || $sum -ne $total || $min -lt 1 || $((max - min)) -gt 1 ]]; then
    echo "FAIL $what: $n targets, $sum cores in all (wanted $total), shares $min to $max:"
    echo "$out"
    failed=1
  else
    echo "ok   $what ($n targets: $(tr '\n' ' ' <<<"$out"))"
  fi
}

targets=$(ls "$(dirname "$script")"/fuzz_*.cpp | wc -l)
plan_ok "six cores among all the targets" 6 --cores 6
plan_ok "seven cores among all the targets" 7 --cores 7
plan_ok "as many cores as targets" "$targets" --cores "$targets"
plan_ok "five cores between two targets" 5 --cores 5 --targets fuzz_bmp_read,fuzz_png_read
plan_ok "fifteen cores among three targets" 15 --cores 15 --targets fuzz_bmp_read,fuzz_png_read,fuzz_tiff_read
# Fewer cores than targets: each still runs, on one core.
plan_ok "one core, every target still runs" "$targets" --cores 1
expect "no target matched" 2 "no fuzz target matches" bash "$script" --plan --targets fuzz_none
exit $failed
