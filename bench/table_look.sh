#!/usr/bin/env bash
# The cost of the check's look at a damaged table, apart from the look for other holders
# (see table_look_bench.cpp); it grows with the size of the company directory.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
out=$here/out
mkdir -p "$out"
cd "$out"
"$build/bench/table_look_bench" table_look 100 1000 5000
