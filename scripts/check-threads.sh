#!/usr/bin/env bash
# Thread check: fails, naming the file and line, when source code outside core/ starts a thread
# of its own (std::thread, std::jthread, std::async, pthread_create). Work on threads goes
# through the core's pool (core/thread_pool.h); tests may start threads to drive what they test.
#
#   check-threads.sh ROOT
#
# Every .h and .cpp file under ROOT outside core/, tests/ and the build folders (out/, build*/)
# is read; comments are read too, so a comment names the pool, not a thread type.
# std::thread::id, std::thread::hardware_concurrency and std::this_thread start nothing and are
# allowed. Exit status 0 when no file starts a thread, 1 after listing every line that does, 2
# for bad usage.
set -uo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: check-threads.sh ROOT" >&2
  exit 2
fi
root=${1%/}
[[ -d $root ]] || { echo "check-threads.sh: no folder $root" >&2; exit 2; }

found=$(cd "$root" && grep -rnE --include='*.h' --include='*.cpp' \
  'std::j?thread([^:_a-zA-Z0-9]|$)|std::async[^_a-zA-Z0-9]|pthread_create' . \
  | grep -vE '^\./(core|tests|out|build[^/]*)/' | sed 's|^\./||')
if [[ -n $found ]]; then
  while IFS= read -r line; do
    echo "${line%%:*}:$(cut -d: -f2 <<<"$line"): error: a thread started outside the core's pool"
  done <<<"$found"
  exit 1
fi
exit 0
