#!/usr/bin/env bash
# The conversion of one damaged table (40 fields, four names twice) of 10 MB and 1 GB on
# the real disk, side by side with what it must at least do: copy the file twice with a
# flush to disk (dd bs=1M conv=fsync, twice). Peak memory for both sizes. Then the scan of
# a company directory of 10,000 clean tables. Data under bench/out/, deleted afterwards.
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

for bytes in 10000000 1000000000; do
  work=w$bytes
  "$bench" make "$work" "$bytes"
  table=$work/firma1/GRANDE.DBF
  sync
  start=$(ms)
  dd if="$table" of="$out/dd1" bs=1M conv=fsync status=none
  dd if="$table" of="$out/dd2" bs=1M conv=fsync status=none
  dd_ms=$(( $(ms) - start ))
  rm -f "$out/dd1" "$out/dd2"
  sync
  start=$(ms)
  "$bench" convert "$work"
  convert_ms=$(( $(ms) - start ))
  [[ -f $work/firma1/ok/GRANDE.DBF ]] || { echo "the table was not converted" >&2; exit 1; }
  echo "$bytes bytes: conversion $convert_ms ms, dd twice $dd_ms ms," \
       "ratio $(awk -v a="$convert_ms" -v b="$dd_ms" 'BEGIN { printf "%.2f", a / b }')"
  rm -rf "$work"
done

"$bench" scan scan 10000
