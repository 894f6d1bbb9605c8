# Test helper for shell test scripts: sourced, it gives
#   expect WHAT WANTED-STATUS WANTED-TEXT COMMAND...
# which runs the command, prints "ok   WHAT" when it exits with WANTED-STATUS and its output
# holds WANTED-TEXT (empty: anything), else "FAIL WHAT" with the output, and then sets
# failed=1. A script ends with `exit $failed`.
failed=0

expect() {  # expect WHAT WANTED-STATUS WANTED-TEXT (empty: none) COMMAND...
  local what=$1 status=$2 text=$3
  shift 3
  local out rc
  out=$("$@" 2>&1)
  rc=$?
  if [[ $rc != "$status" ]]; then
    echo "FAIL $what: exit $rc, wanted $status; output:"
    echo "$out"
    failed=1
  elif [[ -n $text && $out != *"$text"* ]]; then
    echo "FAIL $what: output lacks '$text'; output:"
    echo "$out"
    failed=1
  else
    echo "ok   $what"
  fi
}
