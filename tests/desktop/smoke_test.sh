#!/usr/bin/env bash
# Smoke test of the real program: starts PROGRAM on SAMPLE under a virtual X server (black
# root window) with a real window manager (openbox, when it is installed), waits for a window
# of the program to be mapped, takes a screenshot with GRAB and checks that it shows more than
# a uniform screen; under the window manager the main window must be maximised, as the
# program shows it. Exit status 77 (skipped) without xvfb-run; the whole run is bounded to 60
# seconds.
#   smoke_test.sh PROGRAM GRAB SAMPLE WORKDIR
set -uo pipefail
if [[ ${1:-} == --inner ]]; then
  inner_run=1; shift
fi
if [[ $# -ne 4 ]]; then
  echo "usage: smoke_test.sh PROGRAM GRAB SAMPLE WORKDIR" >&2
  exit 2
fi
program=$1 grab=$2 sample=$3 work=$4
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed; skipped"
  exit 77
fi
[[ -n ${inner_run:-} ]] || { rm -rf "$work" && mkdir -p "$work"; } || exit 1
# Qt's runtime folder is a scratch folder of the run's own (removed on exit), not a
# runtime-USER folder left in the temporary folder.
if [[ -z ${inner_run:-} ]]; then
  source "$(dirname "$0")/../support/scratch_dir.sh"
  make_scratch_dir runtime_dir
  export XDG_RUNTIME_DIR=$runtime_dir
fi
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# In a sanitizer build: libxkbcommon-x11, which the X11 platform plugin calls at start-up,
# strndup()s a counted, unterminated name; reading at most n bytes is correct, but the strict
# string check takes it for an overflow. Everything else stays checked.
if [[ -n ${ASAN_OPTIONS:-} ]]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

# Runs inside the X server: the program in the background, then the checks.
inner() {
  local program=$1 grab=$2 sample=$3 work=$4
  local wm=""
  if command -v openbox >/dev/null && command -v xprop >/dev/null; then
    openbox >"$work/openbox.log" 2>&1 &
    wm=$!
    # The window manager is up once the root window names its check window.
    for _ in $(seq 1 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
  "$program" "$sample" >"$work/program.log" 2>&1 &
  local pid=$!
  local shown=0
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"; echo "the program ended early with status $?"; cat "$work/program.log"; return 1
    fi
    if command -v xwininfo >/dev/null; then
      # A mapped window of the program (its class is "rastovec"), larger than a tool tip.
      if xwininfo -root -tree 2>/dev/null | grep -i '("rastovec"' | grep -Eq '[0-9]{3,}x[0-9]{3,}'; then
        shown=1; break
      fi
    elif "$grab" "$work/screen.png" 2>/dev/null | grep -Eq 'colours ([3-9]|[1-9][0-9]+)$'; then
      shown=1; break
    fi
    sleep 0.3
  done
  if [[ $shown -ne 1 ]]; then
    echo "no window of the program appeared within 30 s"; kill "$pid"; cat "$work/program.log"; return 1
  fi
  sleep 1  # the first paint
  local report
  report=$("$grab" "$work/screen.png") || { kill "$pid"; return 1; }
  echo "screenshot $work/screen.png: $report"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program ended while its window was on the screen"; cat "$work/program.log"; return 1
  fi
  local maximised=1 windows
  windows=$(xwininfo -root -tree 2>/dev/null | grep -i '("rastovec"')
  if [[ -n $wm ]]; then
    # The main window is the one whose title begins with the program's name.
    maximised=0
    local id
    for id in $(grep '"Rasto' <<<"$windows" | grep -Eo '^ *0x[0-9a-f]+'); do
      xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_MAXIMIZED_HORZ' && maximised=1
    done
  fi
  kill "$pid"; wait "$pid" 2>/dev/null
  [[ -n $wm ]] && kill "$wm" 2>/dev/null
  if [[ $maximised -ne 1 ]]; then
    echo "under the window manager the main window is not maximised; the program's windows:"; echo "$windows"; return 1
  fi
  local colours=${report##* }
  if [[ ! -s $work/screen.png || $colours -lt 3 ]]; then
    echo "the screen shows no picture ($colours colours)"; return 1
  fi
  return 0
}
if [[ -n ${inner_run:-} ]]; then
  inner "$program" "$grab" "$sample" "$work"
  exit
fi
timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24 -br" bash "$0" --inner "$program" "$grab" "$sample" "$work"
status=$?
if [[ $status -eq 124 ]]; then
  echo "the smoke test did not finish within 60 s"
fi
exit $status
