#!/usr/bin/env bash
# Test of the layer check on a tiny fake tree: a clean tree passes; an upward include in a
# layer's own file, and one reached from a test through a shared test header, each fail with
# the file and line named; a layer table that builds on an unlisted layer is refused.
#
#   test-check-layers.sh CHECK-LAYERS.SH
set -uo pipefail
check=${1:?usage: test-check-layers.sh CHECK-LAYERS.SH}
source "$(dirname "$0")/../tests/support/scratch_dir.sh"
make_scratch_dir tree
source "$(dirname "$0")/../tests/support/expect.sh"

mkdir -p "$tree"/{low,mid,high,tests/support,tests/mid}
printf 'low\nmid low\nhigh mid\n' >"$tree/layers.txt"
printf '// low\n#pragma once\n#include <vector>\n' >"$tree/low/a.h"
printf '// mid\n#include "mid/b.h"\n#include "low/a.h"\n' >"$tree/mid/b.cpp"
printf '// mid\n#pragma once\n#include "low/a.h"\n' >"$tree/mid/b.h"
printf '// high\n#include "mid/b.h"\n#include "low/a.h"\n' >"$tree/high/c.cpp"
printf '// helper\n#pragma once\n#include "low/a.h"\n' >"$tree/tests/support/helper.h"
printf '// test\n#include "tests/support/helper.h"\n#include "local.h"\n' >"$tree/tests/mid/b_test.cpp"
printf '// local\n#pragma once\n#include "mid/b.h"\n' >"$tree/tests/mid/local.h"
printf 'mid tests/mid/b_test.cpp\n' >"$tree/manifest.txt"

expect "clean tree passes" 0 "" "$check" "$tree" "$tree/layers.txt" "$tree/manifest.txt"

# An upward include in a layer's own file, on line 3.
printf '// low\n#pragma once\n#include "mid/b.h"\n' >"$tree/low/a.h"
expect "upward include in a layer file" 1 'low/a.h:3: error: layer low includes "mid/b.h" from layer mid' \
  "$check" "$tree" "$tree/layers.txt"
printf '// low\n#pragma once\n#include <vector>\n' >"$tree/low/a.h"

# A test of layer mid reaching layer high through the shared helper, on line 4 of the helper.
printf '// helper\n#pragma once\n#include "low/a.h"\n#include "high/c.h"\n' >"$tree/tests/support/helper.h"
expect "upward include reached from a test" 1 'tests/support/helper.h:4: error: layer mid includes "high/c.h"' \
  "$check" "$tree" "$tree/layers.txt" "$tree/manifest.txt"
printf '// helper\n#pragma once\n#include "low/a.h"\n' >"$tree/tests/support/helper.h"

# A header beside a test is checked with the test's layer too.
printf '// local\n#pragma once\n#include "high/c.h"\n' >"$tree/tests/mid/local.h"
expect "upward include in a test's own header" 1 'tests/mid/local.h:3: error' \
  "$check" "$tree" "$tree/layers.txt" "$tree/manifest.txt"
printf '// local\n#pragma once\n#include "mid/b.h"\n' >"$tree/tests/mid/local.h"

# Library code may not include test headers.
printf '// mid\n#include "tests/support/helper.h"\n' >"$tree/mid/d.cpp"
expect "library code including a test header" 1 'mid/d.cpp:2: error: "tests/support/helper.h" is a test header' \
  "$check" "$tree" "$tree/layers.txt"
rm "$tree/mid/d.cpp"

# A table whose layer builds on one not listed below it.
printf 'low\nmid low top\n' >"$tree/bad-layers.txt"
expect "table with an unknown lower layer" 2 "builds on top" "$check" "$tree" "$tree/bad-layers.txt"

expect "clean tree passes again" 0 "" "$check" "$tree" "$tree/layers.txt" "$tree/manifest.txt"
exit $failed
