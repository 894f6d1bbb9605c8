#!/usr/bin/env bash
# Test of the thread check on a tiny fake tree: a tree whose only threads are in core/ and
# tests/, and whose other files only ask std::thread for the core count or an id, passes; a
# std::thread, a std::jthread and a std::async outside them each fail with the file and line.
#
#   test-check-threads.sh CHECK-THREADS.SH
set -uo pipefail
check=${1:?usage: test-check-threads.sh CHECK-THREADS.SH}
source "$(dirname "$0")/../tests/support/scratch_dir.sh"
make_scratch_dir tree
source "$(dirname "$0")/../tests/support/expect.sh"

mkdir -p "$tree"/{core,skeleton,tests/core,out/build}
printf '// pool\n#include <thread>\nvoid Start() { std::thread([] {}).detach(); }\n' >"$tree/core/pool.cpp"
printf '// test\n#include <thread>\nvoid Drive() { std::thread t([] {}); t.join(); }\n' >"$tree/tests/core/pool_test.cpp"
printf '// generated\nstd::thread made;\n' >"$tree/out/build/made.cpp"
printf '// engine\n#include <thread>\nunsigned n = std::thread::hardware_concurrency();\nstd::thread::id me = std::this_thread::get_id();\n' \
  >"$tree/skeleton/engine.cpp"

expect "threads only in the core and the tests pass" 0 "" "$check" "$tree"

for start in 'std::thread|std::thread worker([] {});' 'std::jthread|std::jthread worker([] {});' \
  'std::async|auto f = std::async([] {});'; do
  printf '// engine\n#include <thread>\nunsigned n = std::thread::hardware_concurrency();\n%s\n' "${start#*|}" >"$tree/skeleton/own.h"
  expect "${start%%|*} outside the core" 1 "skeleton/own.h:4: error: a thread started outside the core's pool" "$check" "$tree"
done
rm "$tree/skeleton/own.h"

expect "no folder is bad usage" 2 "" "$check" "$tree/none"
exit $failed
