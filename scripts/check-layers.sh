#!/usr/bin/env bash
# Layer check: fails, naming the file and line, when a source file includes a header from a
# layer above its own.
#
#   check-layers.sh ROOT LAYERS [MANIFEST]
#
# ROOT is the source tree; LAYERS the layer table (scripts/layers.txt: a layer's folder, then
# the layers it builds on directly, lowest layer first). Every .h and .cpp file in a layer's
# folder belongs to that layer. MANIFEST, written by the build, lists test sources as lines
# "LAYER PATH": a test program's files belong to the layer it declares, and so does every test
# header they reach (through "tests/..." includes or headers beside them).
#
# A file of layer L may include "X/..." only when X is L or lies below L; "tests/..." only from
# a test source. Includes of other forms (<...>, headers beside the file) are not layer
# crossings. Exit status 0 when every include is allowed, 1 after listing every one that is
# not, 2 for bad usage.
set -uo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: check-layers.sh ROOT LAYERS [MANIFEST]" >&2
  exit 2
fi
root=${1%/}
table=$2
manifest=${3:-}

declare -A below=()   # layer -> " a b c " (every layer under it)
declare -A known=()
while read -r layer deps; do
  [[ -z $layer || $layer == \#* ]] && continue
  closure=" "
  for dep in $deps; do
    if [[ -z ${known[$dep]:-} ]]; then
      echo "$table: layer $layer builds on $dep, which is not listed below it" >&2
      exit 2
    fi
    closure+="$dep ${below[$dep]} "
  done
  known[$layer]=1
  below[$layer]=$(tr ' ' '\n' <<<"$closure" | sed '/^$/d' | sort -u | tr '\n' ' ')
  below[$layer]=" ${below[$layer]}"
done <"$table"

failures=0
declare -A checked=()  # "layer|file" already checked

# check_file LAYER FILE IS_TEST: checks the includes of FILE as a file of LAYER; a test file's
# test headers are checked in turn with the same layer.
check_file() {
  local layer=$1 file=$2 is_test=$3
  local key="$layer|$file"
  [[ -n ${checked[$key]:-} ]] && return
  checked[$key]=1
  local rel=${file#"$root"/}
  local line text target top
  while IFS=: read -r line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
    top=${target%%/*}
    if [[ $target != */* ]]; then
      # A header beside the file: the same layer's own code, or a test folder's helper.
      [[ $is_test == 1 && -f $(dirname "$file")/$target ]] && check_file "$layer" "$(dirname "$file")/$target" 1
      continue
    fi
    if [[ $top == tests ]]; then
      if [[ $is_test != 1 ]]; then
        echo "$rel:$line: error: \"$target\" is a test header; layer $layer code may not include it"
        failures=$((failures + 1))
      elif [[ -f $root/$target ]]; then
        check_file "$layer" "$root/$target" 1
      fi
      continue
    fi
    [[ -z ${known[$top]:-} ]] && continue
    if [[ $top != "$layer" && ${below[$layer]} != *" $top "* ]]; then
      echo "$rel:$line: error: layer $layer includes \"$target\" from layer $top above it (it may use:${below[$layer]% })"
      failures=$((failures + 1))
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
}

for layer in "${!known[@]}"; do
  [[ -d $root/$layer ]] || continue
  while IFS= read -r -d '' file; do
    check_file "$layer" "$file" 0
  done < <(find "$root/$layer" \( -name '*.h' -o -name '*.cpp' \) -print0)
done

if [[ -n $manifest ]]; then
  while read -r layer file; do
    [[ -z $layer ]] && continue
    if [[ -z ${known[$layer]:-} ]]; then
      echo "$manifest: $file declares layer $layer, which the table does not list"
      failures=$((failures + 1))
      continue
    fi
    [[ $file == /* ]] || file=$root/$file
    check_file "$layer" "$file" 1
  done <"$manifest"
fi

if ((failures)); then
  echo "check-layers: $failures include(s) reach a layer above their own"
  exit 1
fi
exit 0
