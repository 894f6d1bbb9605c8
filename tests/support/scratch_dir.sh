# Test helper for shell test scripts, the counterpart of scratch_dir.h: sourced, it gives
#   make_scratch_dir VAR
# which makes a fresh folder with a unique name under TMPDIR (/tmp when unset), stores its path
# in VAR and removes it, with everything in it, when the script exits. Test scripts write
# nowhere else.
_scratch_dirs=()
_remove_scratch_dirs() {
  local dir
  for dir in "${_scratch_dirs[@]}"; do
    chmod -R u+rwx "$dir" 2>/dev/null
    rm -rf "$dir"
  done
}
trap _remove_scratch_dirs EXIT

make_scratch_dir() {  # make_scratch_dir VAR
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/rastovec-test-XXXXXX") || { echo "cannot make a scratch folder" >&2; exit 2; }
  _scratch_dirs+=("$dir")
  printf -v "$1" '%s' "$dir"
}
