#!/usr/bin/env bash
# The conversion of one damaged table (40 fields, four names twice, the realistic case of
# rebuild_bench make: one record in 100 with copies that disagree, so divergencias.csv gets
# rows) of 10 MB and 100 MB on the real disk, side by side with what it must at least do:
# copy the file twice with a flush to disk (dd bs=1M conv=fsync, twice). Peak memory for
# every size. Then the scan of a company directory of 10,000 clean tables. The 1 GB
# tables, the memo file and the file systems made for the run are conversion_fs.sh's.
# Data under bench/out/, deleted afterwards. REBUILD_BENCH_SIZES overrides the table sizes
# (bytes, blank separated); REBUILD_BENCH_MEMO a memo file's size for a further run (1 GB
# table; 0, the default, leaves it out).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
bench=$build/bench/rebuild_bench
out=$here/out/rebuild
rm -rf "$out"
mkdir -p "$out"
trap 'rm -rf "$out"' EXIT
cd "$out"

ms() { date +%s%3N; }

# Copies each file given twice, durably; prints the milliseconds taken.
durable_copies() {
  local start
  sync
  start=$(ms)
  for file in "$@"; do
    dd if="$file" of="$out/dd1" bs=1M conv=fsync status=none
    dd if="$file" of="$out/dd2" bs=1M conv=fsync status=none
    rm -f "$out/dd1" "$out/dd2"
  done
  echo $(($(ms) - start))
}

# Converts work dir $1 after the baseline over its files; prints the figures.
measure() {
  local work=$1 label=$2 dd_ms convert_ms
  shift 2
  dd_ms=$(durable_copies "$@")
  sync
  local start
  start=$(ms)
  "$bench" convert "$work"
  convert_ms=$(($(ms) - start))
  [[ -f $work/firma1/ok/GRANDE.DBF ]] || { echo "the table was not converted" >&2; exit 1; }
  echo "$label: conversion $convert_ms ms, durable copies $dd_ms ms," \
    "ratio $(awk -v a="$convert_ms" -v b="$dd_ms" 'BEGIN { printf "%.2f", a / b }')"
  rm -rf "$work"
}

for bytes in ${REBUILD_BENCH_SIZES:-10000000 100000000}; do
  work=w$bytes
  "$bench" make "$work" "$bytes"
  measure "$work" "$bytes bytes" "$work/firma1/GRANDE.DBF"
done

memo=${REBUILD_BENCH_MEMO:-0}
if ((memo > 0)); then
  work=wmemo
  "$bench" make-memo "$work" 1000000000 "$memo"
  measure "$work" "1000000000 bytes + $memo bytes of memos" "$work/firma1/GRANDE.DBF" \
    "$work/firma1/GRANDE.DBT"
fi

"$bench" scan scan 10000
