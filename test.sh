#!/usr/bin/env bash
# Builds and runs the whole test suite with CTest, then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs what it needs. Exits non-zero on any
# failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh $(cat scripts/build-packages.txt)
# Third-party readers the vector file tests check our files against (rsvg-convert renders the
# SVG files), and ImageMagick, which reads the PNG and TIFF files the picture writer makes;
# skipped when absent.
scripts/ensure-packages.sh --optional python3-ezdxf gdal-bin librsvg2-bin locales imagemagick
# SANE's scanner library with its test backend (a virtual scanner), which the scanner tests
# drive; skipped when absent.
scripts/ensure-packages.sh --optional libsane1 sane-utils
# Dask's scheduler and workers, which the Python module's cluster test starts on this machine,
# and shapely for Lines.to_shapely; those tests are skipped when absent.
scripts/ensure-packages.sh --optional python3-distributed python3-shapely
# A virtual X server and a window manager for the desktop program's smoke test (xwininfo and
# xprop see its windows), and the freedesktop validator for its desktop entry; both tests are
# skipped when these are absent.
scripts/ensure-packages.sh --optional xvfb xauth x11-utils openbox desktop-file-utils
# A comma-decimal locale, so the number writers are tested against it.
if command -v localedef >/dev/null && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || true
fi

jobs=$(nproc)
run_suite() {  # run_suite DIR CMAKE-ARGS...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900
}

echo "== Release build and tests"
run_suite out/release -DCMAKE_BUILD_TYPE=Release -DRASTOVEC_TESTS=ON

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan-system.supp
run_suite out/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRASTOVEC_SANITIZE=ON -DRASTOVEC_TESTS=ON
