#!/usr/bin/env bash
# The mending of a count that is wrong on a table of 1 GB (HEADER_MEND_BENCH_BYTES overrides)
# on the real disk, the two ways after the same verified backup: a patched copy beside the
# table (its bytes copied the file system's cheapest way, the count set, the tail cut, the end
# byte put, read back) put in place by one rename (what --repair does), and patched in place
# under the table's lock (the count written, the tail cut, the file synced). Also the open of
# that table, which counts its whole records. Data under bench/out/, deleted afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
bench=$build/bench/header_mend_bench
out=$here/out/header_mend
bytes=${HEADER_MEND_BENCH_BYTES:-1000000000}
rm -rf "$out"
mkdir -p "$out"
trap 'rm -rf "$out"' EXIT
cd "$out"
for way in repair patch; do
  "$bench" make "$way" "$bytes"
  sync
  "$bench" "$way" "$way"
  rm -rf "$way"
done
