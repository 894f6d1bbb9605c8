#!/usr/bin/env bash
# Installs with apt-get whichever of the named Debian packages are missing. Idempotent: when
# everything is there it only checks. Needs root (or sudo) only when something is missing.
#   scripts/ensure-packages.sh [--optional] PACKAGE...
# With --optional a failed install is reported and ignored (for tools that only widen tests).
set -euo pipefail
optional=0
if [ "${1:-}" = "--optional" ]; then optional=1; shift; fi
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if ! { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }; then
  if [ $optional -eq 1 ]; then
    echo "Could not install ${missing[*]}; the tests that need them will be skipped." >&2
    exit 0
  fi
  echo "Could not install ${missing[*]}." >&2
  exit 1
fi
