#!/usr/bin/env bash
# Test of the loader dispatch check on two tiny objects made here: one whose kernel is chosen
# on first use passes, one built with target_clones fails with the function's name. The second
# needs a compiler that makes IFUNC symbols for this machine (GCC or clang on x86-64); without
# one only the first half runs.
#
#   test-check-loader-dispatch.sh CHECK-LOADER-DISPATCH.SH [C++ COMPILER]
set -uo pipefail
check=${1:?usage: test-check-loader-dispatch.sh CHECK-LOADER-DISPATCH.SH [C++ COMPILER]}
cxx=${2:-c++}
source "$(dirname "$0")/../tests/support/scratch_dir.sh"
make_scratch_dir work
source "$(dirname "$0")/../tests/support/expect.sh"

printf '%s\n' 'int Plain(int x) { return x + 1; }' \
  '__attribute__((target("avx2"))) int Wide(int x) { return x + 2; }' \
  'int Pick(int x) { static const bool wide = __builtin_cpu_supports("avx2"); return wide ? Wide(x) : Plain(x); }' \
  >"$work/lazy.cpp"
if "$cxx" -c -O2 "$work/lazy.cpp" -o "$work/lazy.o" 2>"$work/lazy.log"; then
  expect "a kernel chosen on first use passes" 0 "" "$check" "$work/lazy.o"
else
  echo "FAIL cannot compile the first object:"; cat "$work/lazy.log"; failed=1
fi

printf '%s\n' '__attribute__((target_clones("avx2", "default"))) int Cloned(int x) { return x * 3; }' \
  'int Call(int x) { return Cloned(x); }' >"$work/cloned.cpp"
if "$cxx" -c -O2 "$work/cloned.cpp" -o "$work/cloned.o" 2>/dev/null && readelf -sW "$work/cloned.o" | grep -q IFUNC; then
  expect "target_clones fails, naming the function" 1 "Cloned(int) is chosen by the loader" "$check" "$work/lazy.o" "$work/cloned.o"
else
  echo "skip target_clones: $cxx makes no IFUNC symbol here"
fi

expect "no library is bad usage" 2 "usage" "$check"
expect "an unreadable library is an error" 2 "cannot read" "$check" "$work/none.a"
exit $failed
