#!/usr/bin/env bash
# Loader dispatch check: fails, naming the library and the function, when a library of this
# build holds a function the dynamic loader chooses the body of (an IFUNC symbol, such as GCC's
# target_clones make). The loader runs its resolver before the program's own start, before a
# sanitizer's run-time is ready: a ThreadSanitizer build then crashes before main. Kernels that
# depend on the processor are chosen on first use instead.
#
#   check-loader-dispatch.sh LIBRARY...
#
# Exit status 0 when no library holds such a function, 1 after listing every one, 2 for bad
# usage or a library that cannot be read.
set -uo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: check-loader-dispatch.sh LIBRARY..." >&2
  exit 2
fi
command -v readelf >/dev/null || { echo "check-loader-dispatch.sh: readelf is needed (binutils)" >&2; exit 2; }
status=0
for library in "$@"; do
  if ! symbols=$(readelf -sW "$library" 2>&1); then
    echo "check-loader-dispatch.sh: cannot read $library: $symbols" >&2
    exit 2
  fi
  while read -r name; do
    [[ -n $name ]] || continue
    echo "$library: error: $(c++filt "$name" 2>/dev/null || echo "$name") is chosen by the loader (IFUNC)"
    status=1
  done < <(awk '$4 == "IFUNC" { print $8 }' <<<"$symbols" | sort -u)
done
exit $status
