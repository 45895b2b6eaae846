#!/usr/bin/env bash
# The cost of the check's look, apart from the look for other holders (see
# table_look_bench.cpp): damaged tables in company directories that grow, a company of 5,000
# small healthy tables with memo files, and one healthy table of 1 GB (TABLE_LOOK_BENCH_BYTES
# overrides) with its memo file. Each run twice, the second from the page cache.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
bytes=${TABLE_LOOK_BENCH_BYTES:-1000000000}
out=$here/out
mkdir -p "$out"
cd "$out"
bench=$build/bench/table_look_bench
"$bench" table_look damaged 100 1000 5000
for run in 1 2; do "$bench" table_look healthy 5000; done
for run in 1 2; do "$bench" table_look large "$bytes"; done
